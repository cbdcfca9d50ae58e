#pragma once
// HTML forms: a form with its controls, the control objects that INPUT,
// SELECT and TEXTAREA become, and a section's list of controls by text
// position. Each control owns its widget, a handle the host creates (none
// in a host without widgets) when the control first comes into sight or
// something needs it; until then the control object holds the state the
// widget would show. The object keeps its own size, so layout never needs
// the widget.
#include <QSize>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "html/geometry/LazyVector.h"
#include "html/host/ViewerHost.h"
#include "html/markup/Attributes.h"

namespace qm {

class DumpWriter;
class TSectionList;
class TCell;
class TFormControlObj;

class ThtmlForm {
 public:
  // Reads METHOD (cut to 4 characters), ACTION, TARGET and ENCTYPE.
  ThtmlForm(TSectionList *document, const TAttributeList &attributes);

  TSectionList *Document;
  std::string Method = "Get";
  std::string Action, Target, EncType;

  TFormControlObj &addControl(std::unique_ptr<TFormControlObj> control);
  const std::vector<std::unique_ptr<TFormControlObj>> &controls() const { return controls_; }
  // Drops a control whose section was discarded.
  void removeControl(const TFormControlObj *control);
  int nonHiddenCount() const { return nonHidden_; }
  void resetControls();
  // Every control's texts in order, then the extra text.
  FormSubmission submission(const std::string *extra) const;
  // Hands the submission to the host, which delivers it from the event
  // queue (or drops it when nobody listens).
  void submitTheForm(const std::string *extra) const;

 private:
  std::vector<std::unique_ptr<TFormControlObj>> controls_;
  int nonHidden_ = 0;
};

class TFormControlObj {
 public:
  TFormControlObj(TSectionList *document, ThtmlForm &form, int pos, const TAttributeList &attributes);
  virtual ~TFormControlObj();
  TFormControlObj(const TFormControlObj &) = delete;
  TFormControlObj &operator=(const TFormControlObj &) = delete;

  int YValue = 0;  // document y of its line, set by layout
  int Pos;         // of the placeholder in the section's text
  TSectionList *Document;
  ThtmlForm *Form;
  std::string Value, Name;
  bool IsCheckable = false;
  QSize Size;          // outer size on the surface
  bool Shown = false;  // placed by the last paint

  // The widget, made now when the control shows one and has none yet: a
  // page of thousands of controls pays only for those that come into sight
  // or take part in the keyboard's round.
  FormWidget *widget();
  FormWidget *existingWidget() const { return widget_.get(); }
  bool showsWidget() const { return widgetKind().has_value(); }

  // Slots in the order of the control interface.
  virtual FormWidget *control() { return widget(); }
  virtual void reset() {}
  // The submission text for an index; false past the last one.
  virtual bool submission(int index, std::string &text) const;
  virtual void setSize() {}

  virtual bool hidden() const { return false; }
  // Its widget was placed where a paint drew the control: it takes on what
  // it shows of the page round it.
  virtual void placed(FormWidget & /*widget*/) {}
  // The widget took the keyboard focus: into view, and every control not
  // shown parked off the surface so that the focus can move on to it.
  void entered();
  // It lost the focus: the document hides the controls parked off the
  // surface, unless the focus went on to one of its controls.
  void exited();
  // Single-line controls stand on the baseline, multi-line ones on the
  // line's bottom.
  virtual bool baselineAligned() const { return true; }
  int width() const { return Size.width(); }
  int height() const { return Size.height(); }
  // The dump's line of the control: its kind, name and value, what its
  // kind adds, and its size after layout.
  void dump(DumpWriter &out, int depth) const;

 protected:
  virtual std::string dumpKind() const = 0;
  virtual std::string dumpDetails() const { return {}; }
  virtual std::optional<FormWidgetKind> widgetKind() const { return std::nullopt; }
  // What the new widget reports to the object; entering and leaving are
  // bound for all.
  virtual FormWidgetEvents widgetEvents() { return {}; }
  // Hands the object's state to its new widget.
  virtual void fillWidget(FormWidget & /*widget*/) {}
  // The outer size for a client area, with the frame the host's widgets add.
  QSize framedSize(QSize client, bool horizontalBar, bool verticalBar) const;
  // Raises the object click event; false when its handler cleared the
  // document, and with it this control: the click then goes no further.
  bool raiseObjectClick(const std::string &onClick);

 private:
  // Widgets come in any order; the keyboard still meets them in the order
  // of the document.
  void takeTabPlace();
  // The controls the focus can go on to from this one (Tab, Shift+Tab and
  // round the ends) get their widgets.
  void makeNeighbourWidgets();

  std::unique_ptr<FormWidget> widget_;
  bool widgetAsked_ = false;
};

class THiddenFormControlObj : public TFormControlObj {
 public:
  using TFormControlObj::TFormControlObj;
  bool submission(int index, std::string &text) const override;
  bool hidden() const override { return true; }

 protected:
  std::string dumpKind() const override { return "hidden"; }
};

class TEditFormControlObj : public TFormControlObj {
 public:
  TEditFormControlObj(TSectionList *document, ThtmlForm &form, int pos, const TAttributeList &attributes,
                      bool password);
  bool Password;
  int MaxLength = 0;
  bool HasMaxLength = false;
  int Chars = 20;  // width in characters
  void reset() override;
  bool submission(int index, std::string &text) const override;
  void setSize() override;
  // Enter submits the form when it is the form's only visible control.
  void returnPressed();
  // What the edit holds: its widget's text, or VALUE cut to what it takes.
  std::string currentText() const;

 protected:
  std::string dumpKind() const override { return Password ? "password" : "edit"; }
  std::optional<FormWidgetKind> widgetKind() const override;
  FormWidgetEvents widgetEvents() override;
  void fillWidget(FormWidget &widget) override;
};

class TButtonFormControlObj : public TFormControlObj {
 public:
  TButtonFormControlObj(TSectionList *document, ThtmlForm &form, int pos, const TAttributeList &attributes,
                        const std::string &type);
  std::string Type;  // "submit", "reset" or "button"
  std::string Caption;
  std::string OnClick;
  void setSize() override;
  void clicked();

 protected:
  std::string dumpKind() const override { return Type; }
  std::optional<FormWidgetKind> widgetKind() const override { return FormWidgetKind::Button; }
  FormWidgetEvents widgetEvents() override;
  void fillWidget(FormWidget &widget) override;
};

// Check boxes and radio buttons: NAME=VALUE while checked.
class TCheckableFormControlObj : public TFormControlObj {
 public:
  TCheckableFormControlObj(TSectionList *document, ThtmlForm &form, int pos, const TAttributeList &attributes,
                           FormWidgetKind kind, QSize size);
  bool InitialChecked = false;
  std::string OnClick;
  void reset() override;
  bool submission(int index, std::string &text) const override;
  virtual void clicked();
  bool checked() const;
  void setChecked(bool checked);

 protected:
  std::optional<FormWidgetKind> widgetKind() const override { return kind_; }
  FormWidgetEvents widgetEvents() override;
  void fillWidget(FormWidget &widget) override;

 private:
  FormWidgetKind kind_;
  bool checked_ = false;  // while there is no widget
};

class TCheckBoxFormControlObj : public TCheckableFormControlObj {
 public:
  TCheckBoxFormControlObj(TSectionList *document, ThtmlForm &form, int pos, const TAttributeList &attributes);

 protected:
  std::string dumpKind() const override { return "checkbox"; }
};

class TRadioButtonFormControlObj : public TCheckableFormControlObj {
 public:
  TRadioButtonFormControlObj(TSectionList *document, ThtmlForm &form, int pos, const TAttributeList &attributes,
                             TCell *cell);
  TCell *Cell;  // that holds it, for the colour round the button
  // Unchecks the other radio buttons of the form with the same NAME in any
  // letter case.
  void clicked() override;
  // The cell's BGCOLOR when it has one, else the document's background,
  // resolved: the button's panel shows the page it stands on.
  TColor panelColour() const;
  void placed(FormWidget &widget) override;

 protected:
  std::string dumpKind() const override { return "radio"; }
  void fillWidget(FormWidget &widget) override;
};

class TImageFormControlObj : public TFormControlObj {
 public:
  TImageFormControlObj(TSectionList *document, ThtmlForm &form, int pos, const TAttributeList &attributes);
  int XClick = -1, YClick = -1;
  bool submission(int index, std::string &text) const override;
  // A click at (x, y) inside the image submits the form with the point.
  void imageClick(int x, int y);

 protected:
  std::string dumpKind() const override { return "image"; }
};

// One OPTION of a SELECT, with the VALUE and SELECTED of its own tag.
struct TOptionObj {
  std::string Text;
  std::string Value;
  bool HasValue = false;
  bool Selected = false;
};

class TListBoxFormControlObj : public TFormControlObj {
 public:
  TListBoxFormControlObj(TSectionList *document, ThtmlForm &form, int pos, const TAttributeList &attributes)
      : TListBoxFormControlObj(document, form, pos, attributes, false) {}
  bool Combo;
  bool Multiple = false;
  int Rows = 0;  // SIZE, 0 when absent or below 1
  int WidthFactor = 3;
  std::vector<TOptionObj> Options;
  void addOption(TOptionObj option);
  void reset() override;
  bool submission(int index, std::string &text) const override;
  void setSize() override;
  bool baselineAligned() const override { return Combo; }

 protected:
  TListBoxFormControlObj(TSectionList *document, ThtmlForm &form, int pos, const TAttributeList &attributes,
                         bool combo);
  std::optional<FormWidgetKind> widgetKind() const override;
  void fillWidget(FormWidget &widget) override;
  std::string dumpKind() const override { return Combo ? "combo" : "listbox"; }
  // Each option: [text=value selected].
  std::string dumpDetails() const override;

 private:
  bool multiSelect() const;
  // The option a single choice starts on: the last marked SELECTED, or 0.
  int initialIndex() const;
  // The options and their initial choice into the widget.
  void fillItems(FormWidget &widget) const;
  bool filled_ = false;  // the options were handed over by a reset
};

// SELECT of one row: a drop-down list.
class TComboFormControlObj final : public TListBoxFormControlObj {
 public:
  TComboFormControlObj(TSectionList *document, ThtmlForm &form, int pos, const TAttributeList &attributes)
      : TListBoxFormControlObj(document, form, pos, attributes, true) {}
};

// TEXTAREA: a memo of ROWS x COLS characters whose lines are submitted one
// pair each.
class TTextAreaFormControlObj : public TFormControlObj {
 public:
  static constexpr int kMaxRowsCols = 1000;

  TTextAreaFormControlObj(TSectionList *document, ThtmlForm &form, int pos, const TAttributeList &attributes);
  int Rows = 5, Cols = 30;
  bool Wrap = false;
  std::vector<std::string> InitialLines;

  void reset() override;
  bool submission(int index, std::string &text) const override;
  void setSize() override;
  bool baselineAligned() const override { return false; }

 protected:
  std::optional<FormWidgetKind> widgetKind() const override { return FormWidgetKind::Memo; }
  void fillWidget(FormWidget &widget) override;
  std::string dumpKind() const override { return "textarea"; }
  // ROWSxCOLS and each initial line after "|".
  std::string dumpDetails() const override;

 private:
  std::vector<std::string> currentLines() const;
};

// A section's controls by text position, not owned.
class TFormControlList {
 public:
  void add(TFormControlObj *control) { items_.push_back(control); }
  size_t count() const { return items_.items().size(); }
  TFormControlObj *operator[](size_t i) const { return items_.items().at(i); }
  // The control at a text position, or null.
  TFormControlObj *at(int pos) const;
  // The position of the first control at or after pos, or kNoObject.
  int nextAt(int pos) const;
  auto begin() const { return items_.items().begin(); }
  auto end() const { return items_.items().end(); }

 private:
  LazyVector<TFormControlObj *> items_;
};

}  // namespace qm
