#pragma once
// THtmlControl: the scrolling control that shows one HTML document (or one
// image) on its drawing surface, with its own two scroll bars placed by
// fixed formulas, links, anchors and history, selection, keys, mouse and
// autoscroll, and the events a host binds: image requests, hot spots,
// forms, meta refresh and the rest.
//
// Texts the document holds (links, titles, image sources) are 8-bit bytes;
// file names are those bytes as the file system takes them.
#include <QMetaMethod>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "html/control/ControlTimer.h"
#include "html/control/ScrollBarArrangement.h"
#include "html/images/PictureLoading.h"
#include "platform/picture/Color.h"

class QScrollBar;

namespace qm {

class TSectionList;
struct ParseEvents;
class TImageObj;
class TFormControlObj;
class TPaintPanel;
class QtViewerHost;
class ViewerCanvas;

// Where the view stands: the top-level block holding its top and the
// offset of the top within that block.
struct ViewPosition {
  int section = 0;
  int offset = 0;
  friend bool operator==(const ViewPosition &, const ViewPosition &) = default;
};

enum class LoadMode { Html = 0, Image = 2 };

struct HistoryEntry {
  std::string fileName;
  std::string title;
  ViewPosition position;
  LoadMode mode = LoadMode::Html;
};

// What a right click found under the pointer.
struct TRightClickParameters {
  std::string url, target;  // empty when no link is there
  TImageObj *image = nullptr;
  int imageX = 0, imageY = 0;
};

class THtmlControl : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool ViewImages READ viewImages WRITE setViewImages)
  Q_PROPERTY(uint DefBackground READ defBackground WRITE setDefBackground)
  Q_PROPERTY(THTMLBorderStyle BorderStyle READ borderStyle WRITE setBorderStyle)
  Q_PROPERTY(int HistoryMaxCount READ historyMaxCount WRITE setHistoryMaxCount)
  Q_PROPERTY(QString DefFontName READ defFontName WRITE setDefFontName)
  Q_PROPERTY(QString DefPreFontName READ defPreFontName WRITE setDefPreFontName)
  Q_PROPERTY(int DefFontSize READ defFontSize WRITE setDefFontSize)
  Q_PROPERTY(uint DefFontColor READ defFontColor WRITE setDefFontColor)
  Q_PROPERTY(uint DefHotSpotColor READ defHotSpotColor WRITE setDefHotSpotColor)
  Q_PROPERTY(int ImageCacheCount READ imageCacheCount WRITE setImageCacheCount)
  Q_PROPERTY(bool NoSelect READ noSelect WRITE setNoSelect)
  Q_PROPERTY(TScrollStyle ScrollBars READ scrollBars WRITE setScrollBars)
  Q_PROPERTY(int CharSet READ charSet WRITE setCharSet)
  Q_PROPERTY(int MarginHeight READ marginHeight WRITE setMarginHeight)
  Q_PROPERTY(int MarginWidth READ marginWidth WRITE setMarginWidth)
  Q_PROPERTY(QString ServerRoot READ serverRoot WRITE setServerRoot)

 public:
  enum THTMLBorderStyle { htFocused, htNone, htSingle };
  Q_ENUM(THTMLBorderStyle)
  enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
  Q_ENUM(TScrollStyle)

  // The width of both scroll bars, which the layout arithmetic counts on.
  static constexpr int kScrollBarWidth = 16;
  static constexpr int kAutoscrollInterval = 100;
  static constexpr int kAnimationInterval = 50;

  explicit THtmlControl(QWidget *parent = nullptr);
  ~THtmlControl() override;

  // ---- loading
  // Shows the HTML held in lines; no history entry; clears the file name.
  // A parse error propagates after what was parsed is laid out.
  void LoadStrings(const std::vector<std::string> &lines);
  // Load a file (a "#name" suffix scrolls to that anchor), recording the
  // document left behind in the history. A missing file raises
  // EInOutError "Can't locate file: " + name and leaves the shown document.
  void LoadFromFile(const std::string &name);
  void LoadImageFile(const std::string &name);
  // Scrolls to the anchor ("#" optional, any letter case); false when
  // there is none.
  bool PositionTo(const std::string &dest);
  // A link or image name as a file name.
  virtual std::string HTMLExpandFilename(const std::string &name) const;
  virtual void Clear();
  // The process-wide image cache frees every picture no document uses, so
  // that none is found again under a name that now means another picture.
  void purgeImageCache();
  // The selected text to the clipboard.
  void CopyToClipboard() const;
  std::string SelText() const;

  // ---- state
  const std::string &CurrentFile() const { return currentFile_; }
  const std::string &DocumentTitle() const { return title_; }
  const std::string &Base() const { return base_; }
  const std::string &BaseTarget() const { return baseTarget_; }
  LoadMode loadMode() const { return loadMode_; }
  const std::vector<HistoryEntry> &History() const { return history_; }
  bool processing() const { return processing_; }
  const std::string &hotSpotUrl() const { return hotSpotUrl_; }
  const std::string &hotSpotTarget() const { return hotSpotTarget_; }
  int documentWidth() const { return arrangement_.docWidth; }
  int documentHeight() const { return docHeight_; }
  int VScrollBarPosition() const;
  int HScrollBarPosition() const { return hpos_; }
  void setVScrollBarPosition(int top);
  void setHScrollBarPosition(int left);
  int SelStart() const;
  int SelLength() const;
  int caretIndex() const { return caret_; }
  // The view's place in full; the packed form keeps the block index in the
  // high 16 bits and the offset, cut to 16 bits, in the low ones.
  ViewPosition position() const;
  void setPosition(ViewPosition p);
  int GetPackedPosition() const;
  void SetPackedPosition(int packed);
  const ScrollBarArrangement &arrangement() const { return arrangement_; }
  TSectionList &document() { return *doc_; }
  TPaintPanel *paintPanel() const { return panel_; }
  QScrollBar *verticalBar() const { return vbar_; }
  QScrollBar *horizontalBar() const { return hbar_; }
  // The answer to an image request that marks the image as delayed.
  static const HostStream *WaitStream() { return &waitStream(); }
  // The delayed picture of a source, read from the stream as an answer to
  // its request would be: the images and the background waiting for it
  // show it (the error picture when the stream holds none), and the page
  // is laid out again where it stands. False, changing nothing, when
  // nothing waits for the source or the control is loading or laying out.
  bool deliverImage(const std::string &src, const HostStream *stream);

  // ---- properties
  bool viewImages() const { return viewImages_; }
  void setViewImages(bool on);
  uint defBackground() const { return defBackground_; }
  void setDefBackground(uint colour);
  THTMLBorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(THTMLBorderStyle style);
  int historyMaxCount() const { return historyMaxCount_; }
  void setHistoryMaxCount(int count);
  QString defFontName() const;
  void setDefFontName(const QString &name);
  QString defPreFontName() const;
  void setDefPreFontName(const QString &name);
  int defFontSize() const { return defFontSize_; }
  void setDefFontSize(int size);
  uint defFontColor() const { return defFontColor_; }
  void setDefFontColor(uint colour);
  uint defHotSpotColor() const { return defHotSpotColor_; }
  void setDefHotSpotColor(uint colour);
  int imageCacheCount() const { return imageCacheCount_; }
  void setImageCacheCount(int count);
  bool noSelect() const { return noSelect_; }
  void setNoSelect(bool on);
  TScrollStyle scrollBars() const { return scrollBars_; }
  void setScrollBars(TScrollStyle style);
  int charSet() const { return charSet_; }
  void setCharSet(int charset);
  int marginHeight() const { return marginHeight_; }
  void setMarginHeight(int margin);
  int marginWidth() const { return marginWidth_; }
  void setMarginWidth(int margin);
  QString serverRoot() const;
  void setServerRoot(const QString &root);

  // ---- for tests: timers and the pointer
  void setAutoscrollTimer(std::unique_ptr<ControlTimer> timer);
  void setAnimationTimer(std::unique_ptr<ControlTimer> timer);
  // The pointer's position in control coordinates.
  void setCursorSource(std::function<QPoint()> source);
  ControlTimer &autoscrollTimer() const { return *autoscrollTimer_; }
  bool autoscrolling() const { return autoscrolling_; }

  // ---- called by the drawing surface
  virtual void paintDocument(QPainter &painter, const QRect &clip);
  virtual void panelMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint at);
  virtual void panelMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, QPoint at);
  virtual void panelMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint at);
  virtual void panelDoubleClick(QPoint at);
  // Scrolls by a wheel turn (QWheelEvent's angle delta); false when the page
  // cannot move that way, so the turn goes on to what holds the control.
  bool panelWheel(QPoint angleDelta);

 signals:
  void hotSpotCovered(qm::THtmlControl *sender, const std::string &src);
  void hotSpotClick(qm::THtmlControl *sender, const std::string &src, bool &handled);
  // The stream is null on entry; an answer is read from its start and not
  // kept. WaitStream() marks the image as delayed.
  void imageRequest(qm::THtmlControl *sender, const std::string &src, const qm::HostStream *&stream);
  void script(qm::THtmlControl *sender, const std::string &language, const std::string &text);
  // From the event queue after a form was submitted.
  void formSubmit(qm::THtmlControl *sender, const std::string &action, const std::string &target,
                  const std::string &encType, const std::string &method, const std::vector<std::string> &results);
  void historyChange(qm::THtmlControl *sender);
  void processingChanged(qm::THtmlControl *sender, bool processingOn);
  void include(qm::THtmlControl *sender, const std::string &command, const std::vector<std::string> &params,
               std::string &buffer);
  void soundRequest(qm::THtmlControl *sender, const std::string &src, int loop, bool terminate);
  void meta(qm::THtmlControl *sender, const std::string &httpEquiv, const std::string &name,
            const std::string &content);
  void metaRefresh(qm::THtmlControl *sender, int delay, const std::string &url);
  void imageClick(qm::THtmlControl *sender, qm::TImageObj *image, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                  int x, int y);
  void imageOver(qm::THtmlControl *sender, qm::TImageObj *image, Qt::KeyboardModifiers shift, int x, int y);
  void objectClick(qm::THtmlControl *sender, qm::TFormControlObj *control, const std::string &onClick);
  void rightClick(qm::THtmlControl *sender, const qm::TRightClickParameters &parameters);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;

 private:
  friend class QtViewerHost;
  class ProcessingScope;

  // Loading.
  void LoadFile(const std::string &name, LoadMode mode);
  void loadRecorded(const std::string &name, LoadMode mode);
  void setFontName(std::string &field, const std::string &documentName, const QString &name);
  void LoadTextStrings(const std::vector<std::string> &lines);
  ParseEvents parseEvents();
  void startDocument();
  void setDocumentDefaults();
  void applyDefaults();
  void onMeta(const std::string &httpEquiv, const std::string &name, const std::string &content);
  void fireMetaRefresh();
  void setProcessing(bool on);
  bool loadingFromLayout() const;
  // Whether a handler listens to the event.
  template <class Signal>
  bool assigned(Signal signal) const {
    return isSignalConnected(QMetaMethod::fromSignal(signal));
  }

  // Layout and scrolling.
  void layOut();
  void layOutKeepingPosition();
  void arrangeBars();
  int panelWidth() const;
  int panelHeight() const;
  int maxTop() const;
  void scrollVertically(int top);
  void scrollHorizontally(int left);
  void verticalAction(int action);
  void horizontalAction(int action);
  void scrollControlIntoView(int documentY);
  static int wheelPixels(int angle, int smallChange, int &carry);

  // Links and history.
  void followLink();
  void addHistory(const std::string &oldName, const std::string &oldTitle, LoadMode oldMode, ViewPosition oldPosition);

  // Mouse and selection.
  QPoint documentPoint(QPoint panelPoint) const;
  int indexAt(QPoint panelPoint, bool *inText = nullptr) const;
  void extendSelection(QPoint panelPoint);
  void autoscrollStep();
  void stopAutoscroll();

  // Painting, placing form widgets after the paint or a scroll, animation.
  void paintBackground(QPainter &painter, const QRect &clip);
  void drawDocument(ViewerCanvas &canvas, const QRect &clip);
  void placeControls();
  void applyPlacements();
  void animationStep();
  void updateAnimationTimer();

  std::unique_ptr<QtViewerHost> host_;
  std::unique_ptr<TSectionList> doc_;
  TPaintPanel *panel_ = nullptr;
  QScrollBar *vbar_ = nullptr;
  QScrollBar *hbar_ = nullptr;
  std::unique_ptr<ControlTimer> autoscrollTimer_;
  std::unique_ptr<ControlTimer> animationTimer_;
  std::function<QPoint()> cursorSource_;

  std::vector<HistoryEntry> history_;
  std::string title_, base_, baseTarget_;
  std::string hotSpotUrl_, hotSpotTarget_;
  std::string currentFile_;
  std::string defFontName_ = "Times New Roman", defPreFontName_ = "Courier New";
  std::string serverRoot_;
  std::string refreshUrl_;
  LoadMode loadMode_ = LoadMode::Html;
  int refreshDelay_ = 0;
  int docWidth_ = 0, docHeight_ = 0;
  int layoutWidth_ = 0;
  int lastLayoutWidth_ = -1;
  int hpos_ = 0;
  // Wheel turns too small for a whole pixel yet, in eighths of a degree.
  int wheelCarryX_ = 0, wheelCarryY_ = 0;
  int caret_ = 0;
  int selAnchor_ = -1;
  ScrollBarArrangement arrangement_;

  bool inLayout_ = false;
  bool processing_ = false;
  bool selecting_ = false;
  bool linkClickPending_ = false;
  bool autoscrolling_ = false;
  bool linkJustFollowed_ = false;
  bool linkFollowedBeforePress_ = false;

  // A paint's form widget placements, applied from the event queue.
  struct Placement {
    TFormControlObj *control;
    QPoint topLeft;
  };
  std::vector<Placement> placements_;
  bool placementsQueued_ = false;

  bool viewImages_ = false;
  uint defBackground_ = 0x8000000F;
  THTMLBorderStyle borderStyle_ = htFocused;
  int historyMaxCount_ = 0;
  int defFontSize_ = 12;
  uint defFontColor_ = 0x80000008;
  uint defHotSpotColor_ = 0x00FF0000;
  int imageCacheCount_ = 5;
  bool noSelect_ = false;
  TScrollStyle scrollBars_ = ssBoth;
  int charSet_ = 1;
  int marginHeight_ = 5;
  int marginWidth_ = 10;
};

}  // namespace qm
