#pragma once
// What a viewer document asks of the control that shows it. Layout and hit
// tests measure text only through TextMeasurer, drawing paints only through
// ViewerCanvas, and everything else (pictures, form widgets, repaints,
// errors) goes through ViewerHost. The Qt control implements these; tests
// use a headless host with fixed metrics.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "html/images/PictureLoading.h"
#include "platform/picture/Color.h"

namespace qm {

class TGraphic;
class TBitmap;
class TFormControlObj;

// A font as text is measured and drawn.
struct ViewerFont {
  std::string name;
  int size = 12;      // points; drawn at size * 96 / 72 pixels
  uint8_t style = 0;  // bold 1, italic 2, underline 4, strike-out 8
  int charset = 0;

  friend bool operator==(const ViewerFont &, const ViewerFont &) = default;
};

struct FontMetrics {
  int ascent = 0;
  int descent = 0;
  int height = 0;      // ascent + descent
  int lineHeight = 0;  // height plus the external leading
  int overhang = 0;
};

// A font's metrics and the advance of every byte, so that the width of any
// text is the sum of its bytes' advances.
struct FontMeasure {
  FontMetrics metrics;
  std::array<int, 256> advance{};

  int width(std::string_view text) const {
    int w = 0;
    for (char c : text) w += advance[static_cast<unsigned char>(c)];
    return w;
  }
};

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // The reference stays valid as long as the measurer.
  virtual const FontMeasure &measure(const ViewerFont &font) const = 0;
  int width(const ViewerFont &font, std::string_view text) const { return measure(font).width(text); }
};

// The system colours a document resolves before it draws: 0x00BBGGRR by
// system colour index.
struct SystemPalette {
  std::array<TColor, 25> colours{};

  // The classic desktop scheme (button face #C0C0C0, shadow #808080,
  // highlight and window #FFFFFF, window text #000000).
  static SystemPalette classic();
  // Any stored colour as 0x00BBGGRR: a set top bit names a system colour by
  // its low byte (also with the palette-relative flag added); otherwise the
  // top byte is ignored.
  TColor resolve(TColor colour) const {
    if (colour & 0x80000000u) {
      const uint8_t index = uint8_t(colour & 0xFF);
      return index < colours.size() ? colours[index] : 0;
    }
    return colour & 0xFFFFFFu;
  }
};

inline SystemPalette SystemPalette::classic() {
  SystemPalette p;
  for (size_t i = 0; i < p.colours.size(); ++i) p.colours[i] = colorRef(pictureColor(systemColor(uint8_t(i))));
  return p;
}

// What a form widget reports to its control object. The focus enters and
// leaves only as it moves from widget to widget: another window or a popup
// taking the keyboard for a while does neither.
struct FormWidgetEvents {
  std::function<void()> clicked;        // buttons, check boxes, radio buttons
  std::function<void()> entered;        // took the keyboard focus
  std::function<void()> exited;         // lost it
  std::function<void()> returnPressed;  // Enter in an edit
};

// A form control's widget on the viewer's surface, owned by its control
// object. Sizes are outer sizes unless said otherwise. A widget reports no
// event once it is being destroyed.
class FormWidget {
 public:
  virtual ~FormWidget() = default;
  virtual void setEvents(FormWidgetEvents events) = 0;
  virtual QSize size() const = 0;
  virtual void resize(QSize size) = 0;
  virtual void move(QPoint topLeft) = 0;
  virtual QPoint pos() const = 0;
  virtual void setVisible(bool visible) = 0;
  virtual bool isVisible() const = 0;
  virtual bool hasFocus() const = 0;
  virtual void setFont(const ViewerFont &font) = 0;
  // The text: one entry for an edit, one per line for a memo.
  virtual std::vector<std::string> lines() const = 0;
  virtual void setLines(const std::vector<std::string> &lines) = 0;
  // Memo only: word wrap and which scroll bars always show.
  virtual void setMemoStyle(bool wordWrap, bool horizontalBar, bool verticalBar) = 0;
  // Edits: at most this many characters; 0 for no limit.
  virtual void setMaxLength(int length) = 0;
  // Check boxes and radio buttons.
  virtual bool checked() const = 0;
  virtual void setChecked(bool checked) = 0;
  // Radio buttons: the colour (0x00BBGGRR) of the panel the button stands
  // on, so that the page shows round it; the panel is repainted.
  virtual void setPanelColour(TColor colour) = 0;
  // List and combo boxes. The item index is the current item; without
  // multiple selection it is also the one selected (-1 for none).
  virtual void setItems(const std::vector<std::string> &items, bool multiSelect) = 0;
  virtual int itemCount() const = 0;
  virtual bool isSelected(int index) const = 0;
  virtual void setSelected(int index, bool selected) = 0;
  virtual int itemIndex() const = 0;
  virtual void setItemIndex(int index) = 0;
  virtual void setTopIndex(int index) = 0;
  // Comes right after `previous` when the keyboard moves the focus on.
  virtual void setTabAfter(FormWidget &previous) = 0;
};

enum class FormWidgetKind { Edit, Password, Button, CheckBox, RadioButton, ListBox, ComboBox, Memo };

struct FormSubmission {
  std::string action, target, encType, method;
  std::vector<std::string> results;
};

class ViewerCanvas {
 public:
  virtual ~ViewerCanvas() = default;
  // Colours are 0x00BBGGRR; the document resolves system colours first.
  virtual void fillRect(const QRect &r, TColor colour) = 0;
  // Bytes placed at the measurer's advances from x, on the baseline; an
  // opaque background first fills the text's cell (ascent plus descent).
  virtual void drawText(int x, int baseline, std::string_view text, const ViewerFont &font, TColor ink,
                        std::optional<TColor> opaqueBackground) = 0;
  // Stretched nearest-neighbour to the target; white mask pixels stay clear.
  virtual void drawPicture(const TGraphic &picture, const TBitmap *mask, const QRect &target) = 0;
  // One pixel wide; the end pixel is not drawn.
  virtual void line(QPoint from, QPoint to, TColor pen) = 0;
  virtual void pushClip(const QRect &r) = 0;
  virtual void popClip() = 0;
  // Recorded while painting; the host moves the control's widget after the
  // paint, making it first when the control has none yet.
  virtual void placeControl(TFormControlObj &control, QPoint topLeft) = 0;
};

class ViewerHost : public TextMeasurer {
 public:
  virtual const SystemPalette &palette() const = 0;
  // A picture for an image source, through the process-wide image cache;
  // `delayed` when the host will deliver it later.
  virtual ImageFetch fetchImage(const std::string &source, Transparency requested) = 0;
  // A document no longer uses the cached picture of the source.
  virtual void releaseImage(const std::string &source) = 0;
  // Null when the host shows no widgets.
  virtual std::unique_ptr<FormWidget> createFormWidget(FormWidgetKind kind) = 0;
  // What a widget of the kind adds around its client area: its frame and
  // the scroll bars asked to show always. Controls are sized by it before
  // they have a widget; none in a host that shows no widgets.
  virtual QSize formWidgetFrame(FormWidgetKind /*kind*/, bool /*horizontalBar*/, bool /*verticalBar*/) const {
    return {};
  }
  // Repaint after an animation step or a late picture; the rectangle is
  // where the picture was painted, in the paint surface's pixels.
  virtual void invalidate(const QRect &paintedRect) = 0;
  virtual void scrollIntoView(int documentY) = 0;
  // Delivered from the event queue, never from inside the call.
  virtual void submitForm(FormSubmission submission) = 0;
  // Shown after the running layout or parse has ended.
  virtual void showError(const QString &message) = 0;
  // A button, check box or radio button with its ONCLICK text was clicked;
  // called before the click acts.
  virtual void objectClick(TFormControlObj & /*control*/, const std::string & /*onClick*/) {}
};

}  // namespace qm
