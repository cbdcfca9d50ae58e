/*
 * Builds form controls from tag attributes, keeps track of which controls each form owns, and
 * gathers their NAME=value texts for submission. Each control holds its own state until widget()
 * asks the host for a widget. It then fills that widget from the state, binds its events and links
 * it into the tab order among the document's controls; from then on reads and writes go to the
 * widget. A submission walks a form's controls in order and asks each for texts by rising index
 * until it answers false. Sizes come from font measures, so layout works with or without widgets.
 */
#include "html/doc/Forms.h"

#include <algorithm>
#include <charconv>

#include "html/doc/DumpWriter.h"
#include "html/doc/SectionList.h"
#include "html/markup/ColourNames.h"
#include "platform/text/StringList.h"

namespace qm {

namespace {

// METHOD keeps only this many characters, so "postal" is read as "post".
constexpr size_t kMethodChars = 4;
constexpr int kEditWidth = 120, kEditHeight = 20;
constexpr int kCheckSize = 13;
constexpr int kPreFontPoints = 10;
// The most characters an edit holds when MAXLENGTH sets no limit.
constexpr size_t kEditMaxChars = 32767;

// An absent attribute and an empty one both read as the empty string.
std::string textOf(const TAttributeList &attributes, uint8_t which) {
  const TAttribute *a = attributes.find(which);
  return a ? a->Text : std::string();
}

// The font of memos, edits and list boxes.
ViewerFont preFont(const TSectionList &doc) { return {doc.Defaults.DefPreFontName, kPreFontPoints, 0, 0}; }

// The dialog font buttons are drawn in.
ViewerFont dialogFont() { return {"MS Sans Serif", 8, 0, 0}; }

}  // namespace

// ---- ThtmlForm ----------------------------------------------------------

ThtmlForm::ThtmlForm(TSectionList *document, const TAttributeList &attributes) : Document(document) {
  // Without METHOD the default "Get" stays.
  if (const TAttribute *m = attributes.find(MethodSy)) Method = m->Text.substr(0, kMethodChars);
  Action = textOf(attributes, ActionSy);
  Target = textOf(attributes, TargetSy);
  EncType = textOf(attributes, EncTypeSy);
}

TFormControlObj &ThtmlForm::addControl(std::unique_ptr<TFormControlObj> control) {
  // The count is taken from hidden() at the time of adding, and removeControl undoes it with the
  // same test, so hidden() must give the same answer for as long as the control is in the form.
  if (!control->hidden()) ++nonHidden_;
  controls_.push_back(std::move(control));
  return *controls_.back();
}

void ThtmlForm::removeControl(const TFormControlObj *control) {
  // Only the first matching pointer is dropped; a control the form does not hold is ignored.
  for (auto it = controls_.begin(); it != controls_.end(); ++it)
    if (it->get() == control) {
      if (!control->hidden()) --nonHidden_;
      controls_.erase(it);
      return;
    }
}

void ThtmlForm::resetControls() {
  for (const auto &control : controls_) control->reset();
}

// The submission is built at once, so the texts are those the controls hold at the moment of the
// call.
void ThtmlForm::submitTheForm(const std::string *extra) const { Document->host().submitForm(submission(extra)); }

FormSubmission ThtmlForm::submission(const std::string *extra) const {
  // Starts from the form's four attributes with no results yet.
  FormSubmission s{Action, Target, EncType, Method, {}};
  for (const auto &control : controls_) {
    std::string text;
    // Asks index 0, 1, 2 and on until the control answers false; an empty text is skipped without
    // ending the walk, which is how list boxes pass over options that are not chosen.
    for (int i = 0; control->submission(i, text); ++i)
      if (!text.empty()) s.results.push_back(text);
  }
  // The extra text goes last, for example the NAME=caption of the submit button that was pressed.
  if (extra) s.results.push_back(*extra);
  return s;
}

// ---- TFormControlObj ----------------------------------------------------

TFormControlObj::TFormControlObj(TSectionList *document, ThtmlForm &form, int pos, const TAttributeList &attributes)
    : Pos(pos), Document(document), Form(&form) {
  Value = textOf(attributes, ValueSy);
  Name = textOf(attributes, NameSy);
}

// The widget goes first, while the object it reports to is whole.
TFormControlObj::~TFormControlObj() { widget_.reset(); }

// A control with no override submits nothing, because the first ask already answers false.
bool TFormControlObj::submission(int, std::string &) const { return false; }

FormWidget *TFormControlObj::widget() {
  // widgetAsked_ makes this a single attempt: a kind without a widget, or a host that returns
  // none, is not asked again on later calls.
  if (widget_ || widgetAsked_) return widget_.get();
  widgetAsked_ = true;
  const std::optional<FormWidgetKind> kind = widgetKind();
  if (!kind) return nullptr;
  widget_ = Document->host().createFormWidget(*kind);
  if (!widget_) return nullptr;
  // Out of sight until a paint places it.
  widget_->move(QPoint(0, -400));
  // Sized from the object's own Size, which layout has already worked out.
  widget_->resize(Size);
  fillWidget(*widget_);
  FormWidgetEvents events = widgetEvents();
  // Bound after the subclass's events, so entering and leaving always go to these handlers even if
  // a subclass filled them in.
  events.entered = [this] { entered(); };
  events.exited = [this] { exited(); };
  widget_->setEvents(std::move(events));
  // This must run after widget_ is set, because it links widget_ itself into the tab chain.
  takeTabPlace();
  return widget_.get();
}

void TFormControlObj::takeTabPlace() {
  const std::vector<TFormControlObj *> &all = Document->FormControls;
  const auto self = std::find(all.begin(), all.end(), this);
  // A control missing from the document's list gets no place in the tab order.
  if (self == all.end()) return;
  // Walks back to the nearest earlier control that already has a widget and goes after it; with
  // controls A, B and C where only A has a widget, C's new widget is placed after A.
  for (auto it = self; it != all.begin();)
    if (FormWidget *previous = (*--it)->existingWidget()) {
      widget_->setTabAfter(*previous);
      return;
    }
  // The first of the document's widgets: the later ones follow it in order.
  FormWidget *previous = widget_.get();
  // Later widgets are chained again, starting from this one: with B and C existing and A new, B
  // goes after A and then C after B.
  for (auto it = self + 1; it != all.end(); ++it)
    if (FormWidget *next = (*it)->existingWidget()) {
      next->setTabAfter(*previous);
      previous = next;
    }
}

void TFormControlObj::dump(DumpWriter &out, int depth) const {
  // For example "control 12 edit name=q value=x", with " 120x20" added when layout is asked for.
  std::string t = "control " + std::to_string(Pos) + " " + dumpKind() + " name=" + Name;
  if (!Value.empty()) t += " value=" + Value;
  t += dumpDetails();
  if (out.layout()) t += " " + std::to_string(width()) + "x" + std::to_string(height());
  out.line(depth, t);
}

QSize TFormControlObj::framedSize(QSize client, bool horizontalBar, bool verticalBar) const {
  // Dereferences widgetKind(), so only kinds that show a widget may call this; the frame comes
  // from the host even before any widget exists.
  return client + Document->host().formWidgetFrame(*widgetKind(), horizontalBar, verticalBar);
}

bool TFormControlObj::raiseObjectClick(const std::string &onClick) {
  // The handler gets texts that outlive this control.
  const std::string text = onClick;
  // The handle expires if the handler replaces the document's content, and the caller then stops
  // before it touches this control again.
  const std::weak_ptr<const void> life = Document->contentLife();
  Document->host().objectClick(*this, text);
  return !life.expired();
}

void TFormControlObj::entered() {
  // Scrolls to the document y of the control's line.
  Document->host().scrollIntoView(YValue);
  // Widgets for the controls Tab and Shift+Tab can reach must exist before the focus moves on.
  makeNeighbourWidgets();
  for (TFormControlObj *control : Document->FormControls)
    if (!control->Shown && control->widget_) {
      control->widget_->setVisible(true);
      control->widget_->move(QPoint(-4000, control->widget_->pos().y()));
    }
}

// The document decides whether the parked controls go hidden again.
void TFormControlObj::exited() { Document->HideControls(); }

void TFormControlObj::makeNeighbourWidgets() {
  const std::vector<TFormControlObj *> &all = Document->FormControls;
  const auto self = std::find(all.begin(), all.end(), this);
  if (self == all.end()) return;
  const auto shows = [](const TFormControlObj *c) { return c->showsWidget(); };
  // The next control that shows a widget gets one.
  if (auto next = std::find_if(self + 1, all.end(), shows); next != all.end()) (*next)->widget();
  // A reverse iterator made from self starts at the element before self, so this finds the
  // previous control that shows a widget.
  if (auto previous = std::find_if(std::make_reverse_iterator(self), all.rend(), shows); previous != all.rend())
    (*previous)->widget();
  // The first and last controls get widgets too, so the focus can go round from one end of the
  // document to the other.
  if (auto first = std::find_if(all.begin(), all.end(), shows); first != all.end()) (*first)->widget();
  if (auto last = std::find_if(all.rbegin(), all.rend(), shows); last != all.rend()) (*last)->widget();
}

bool THiddenFormControlObj::submission(int index, std::string &text) const {
  // Always one text, even with an empty VALUE: "q=" is still sent.
  if (index != 0) return false;
  text = Name + "=" + Value;
  return true;
}

// ---- Edit ---------------------------------------------------------------

TEditFormControlObj::TEditFormControlObj(TSectionList *document, ThtmlForm &form, int pos,
                                         const TAttributeList &attributes, bool password)
    : TFormControlObj(document, form, pos, attributes), Password(password) {
  // A starting size until setSize measures the font.
  Size = QSize(kEditWidth, kEditHeight);
  if (const TAttribute *m = attributes.find(MaxLengthSy)) {
    // HasMaxLength is set even for 0 or a negative value; fillWidget then passes max(0, MaxLength)
    // to the widget.
    MaxLength = m->Value;
    HasMaxLength = true;
  }
  if (const TAttribute *s = attributes.find(SizeSy)) {
    // A positive number is used as it stands.
    if (s->Value > 0) {
      Chars = s->Value;
    } else if (const size_t cut = s->Text.find_first_of(" ,"); cut != std::string::npos && cut > 0) {
      int n = 0;
      const auto [ptr, ec] = std::from_chars(s->Text.data(), s->Text.data() + cut, n);
      Chars = ec == std::errc() && ptr == s->Text.data() + cut ? n : 20;
    }
  }
  // For example "0,5" gives 0 and ends up as 1; "-5,x" gives -5 and also ends up as 1.
  Chars = std::clamp(Chars, 1, 1000);
}

std::optional<FormWidgetKind> TEditFormControlObj::widgetKind() const {
  return Password ? FormWidgetKind::Password : FormWidgetKind::Edit;
}

FormWidgetEvents TEditFormControlObj::widgetEvents() {
  FormWidgetEvents events;
  events.returnPressed = [this] { returnPressed(); };
  return events;
}

void TEditFormControlObj::fillWidget(FormWidget &widget) {
  widget.setFont(preFont(*Document));
  widget.setLines({Value});
  if (HasMaxLength) widget.setMaxLength(std::max(0, MaxLength));
}

void TEditFormControlObj::returnPressed() {
  // Enter submits only when exactly one control is not hidden: a lone edit with hidden fields
  // submits, but an edit next to a submit button does not.
  if (Form->nonHiddenCount() == 1) Form->submitTheForm(nullptr);
}

void TEditFormControlObj::reset() {
  // Without a widget there is nothing to undo, because the object's Value is what would be shown.
  if (FormWidget *w = existingWidget()) w->setLines({Value});
}

std::string TEditFormControlObj::currentText() const {
  if (const FormWidget *w = existingWidget()) {
    const std::vector<std::string> lines = w->lines();
    // Only the first line counts.
    return lines.empty() ? std::string() : lines.front();
  }
  // Without a widget VALUE is cut to MAXLENGTH when that is above 0, otherwise to 32767
  // characters, so a MAXLENGTH of 0 sets no limit here.
  return Value.substr(0, MaxLength > 0 ? size_t(MaxLength) : kEditMaxChars);
}

bool TEditFormControlObj::submission(int index, std::string &text) const {
  if (index != 0) return false;
  text = Name + "=" + currentText();
  return true;
}

void TEditFormControlObj::setSize() {
  // The width is the width of "A" times Chars plus 5, for example 7 × 20 + 5 = 145; the height
  // keeps its value.
  Size.setWidth(Document->measurer().width(preFont(*Document), "A") * Chars + 5);
  if (FormWidget *w = existingWidget()) w->resize(Size);
}

// ---- Button, check box, radio button, image -----------------------------

TButtonFormControlObj::TButtonFormControlObj(TSectionList *document, ThtmlForm &form, int pos,
                                             const TAttributeList &attributes, const std::string &type)
    : TFormControlObj(document, form, pos, attributes), Type(type) {
  // Uses VALUE when set, otherwise "Submit", "Reset" or, for any other type, "Button".
  Caption = !Value.empty() ? Value : type == "submit" ? "Submit" : type == "reset" ? "Reset" : "Button";
  OnClick = textOf(attributes, OnClickSy);
}

FormWidgetEvents TButtonFormControlObj::widgetEvents() {
  FormWidgetEvents events;
  events.clicked = [this] { clicked(); };
  return events;
}

void TButtonFormControlObj::fillWidget(FormWidget &widget) {
  // The caption in the font the button's size is measured in.
  widget.setFont(dialogFont());
  widget.setLines({Caption});
}

void TButtonFormControlObj::clicked() {
  // Stops when the handler cleared the document, because this object is gone with it.
  if (!raiseObjectClick(OnClick)) return;
  if (Type == "reset") {
    Form->resetControls();
  } else if (Type == "submit") {
    if (Name.empty()) {
      Form->submitTheForm(nullptr);
    } else {
      // A named submit button adds NAME=caption, and the caption is VALUE or "Submit".
      const std::string extra = Name + "=" + Caption;
      Form->submitTheForm(&extra);
    }
  }
}

void TButtonFormControlObj::setSize() {
  const FontMeasure &m = Document->measurer().measure(dialogFont());
  // The caption's width plus 20, and the font height plus 8.
  Size = QSize(m.width(Caption) + 20, m.metrics.height + 8);
  if (FormWidget *w = existingWidget()) w->resize(Size);
}

TCheckableFormControlObj::TCheckableFormControlObj(TSectionList *document, ThtmlForm &form, int pos,
                                                   const TAttributeList &attributes, FormWidgetKind kind, QSize size)
    : TFormControlObj(document, form, pos, attributes), kind_(kind) {
  IsCheckable = true;
  // CHECKED counts by its presence alone, whatever its value.
  InitialChecked = attributes.find(CheckedSy) != nullptr;
  checked_ = InitialChecked;
  OnClick = textOf(attributes, OnClickSy);
  Size = size;
}

FormWidgetEvents TCheckableFormControlObj::widgetEvents() {
  FormWidgetEvents events;
  events.clicked = [this] { clicked(); };
  return events;
}

void TCheckableFormControlObj::fillWidget(FormWidget &widget) { widget.setChecked(checked_); }

bool TCheckableFormControlObj::checked() const {
  const FormWidget *w = existingWidget();
  // Once a widget exists it holds the state, and checked_ is no longer read.
  return w ? w->checked() : checked_;
}

void TCheckableFormControlObj::setChecked(bool checked) {
  // Only one of the two is written, so checked_ falls behind once a widget exists; fillWidget
  // reads it only while the widget is being made.
  if (FormWidget *w = existingWidget()) w->setChecked(checked);
  else checked_ = checked;
}

void TCheckableFormControlObj::reset() { setChecked(InitialChecked); }

bool TCheckableFormControlObj::submission(int index, std::string &text) const {
  // A box that is not checked sends nothing.
  if (index != 0 || !checked()) return false;
  text = Name + "=" + Value;
  return true;
}

void TCheckableFormControlObj::clicked() { raiseObjectClick(OnClick); }

TCheckBoxFormControlObj::TCheckBoxFormControlObj(TSectionList *document, ThtmlForm &form, int pos,
                                                 const TAttributeList &attributes)
    : TCheckableFormControlObj(document, form, pos, attributes, FormWidgetKind::CheckBox,
                               QSize(kCheckSize, kCheckSize)) {
  // A checked box without VALUE sends NAME=On.
  if (Value.empty()) Value = "On";
}

TRadioButtonFormControlObj::TRadioButtonFormControlObj(TSectionList *document, ThtmlForm &form, int pos,
                                                       const TAttributeList &attributes, TCell *cell)
    : TCheckableFormControlObj(document, form, pos, attributes, FormWidgetKind::RadioButton,
                               QSize(kCheckSize, kCheckSize + 1)),
      Cell(cell) {}

// Asked at every placing: a table gives its cells their colours as it is
// laid out, and the document's background may change after the parse.
TColor TRadioButtonFormControlObj::panelColour() const {
  // Both colours are resolved each time the method is called.
  if (Cell && Cell->HasColour) return Document->resolve(Cell->Colour | kPaletteRelative);
  return Document->resolve(Document->BackColour);
}

void TRadioButtonFormControlObj::fillWidget(FormWidget &widget) {
  TCheckableFormControlObj::fillWidget(widget);
  widget.setPanelColour(panelColour());
}

// Takes the colour again at every placing, since the colour under the button may have changed
// since the widget was made.
void TRadioButtonFormControlObj::placed(FormWidget &widget) { widget.setPanelColour(panelColour()); }

void TRadioButtonFormControlObj::clicked() {
  // A radio button without NAME unchecks no others.
  if (!Name.empty())
    for (const auto &control : Form->controls()) {
      auto *radio = dynamic_cast<TRadioButtonFormControlObj *>(control.get());
      // Names are compared in any letter case; this button's own check is left as it is.
      if (radio && radio != this && sameText(radio->Name, Name)) radio->setChecked(false);
    }
  // The click event is raised only after the others have been unchecked.
  TCheckableFormControlObj::clicked();
}

TImageFormControlObj::TImageFormControlObj(TSectionList *document, ThtmlForm &form, int pos,
                                           const TAttributeList &attributes)
    : TFormControlObj(document, form, pos, attributes) {
  // Its image takes the room; its own character takes none.
  Size = QSize(0, 0);
}

bool TImageFormControlObj::submission(int index, std::string &text) const {
  // XClick is 0 or more only while imageClick runs, so the point is sent only with the submission
  // that click starts.
  if (XClick < 0 || index < 0 || index > 1) return false;
  const std::string prefix = Name.empty() ? std::string() : Name + ".";
  // With NAME "go" and a click at (10, 4) the texts are "go.x=10" and "go.y=4"; without a NAME
  // they are "x=10" and "y=4".
  text = index == 0 ? prefix + "x=" + std::to_string(XClick) : prefix + "y=" + std::to_string(YClick);
  return true;
}

void TImageFormControlObj::imageClick(int x, int y) {
  XClick = x;
  YClick = y;
  // The form builds its texts inside this call, before XClick is cleared.
  Form->submitTheForm(nullptr);
  // Cleared so that later submissions of the form by other controls carry no point.
  XClick = -1;
}

// ---- List and combo boxes -----------------------------------------------

TListBoxFormControlObj::TListBoxFormControlObj(TSectionList *document, ThtmlForm &form, int pos,
                                               const TAttributeList &attributes, bool combo)
    : TFormControlObj(document, form, pos, attributes), Combo(combo) {
  // MULTIPLE counts by its presence alone.
  Multiple = attributes.find(MultipleSy) != nullptr;
  // SIZE below 1 counts as absent: a list of no rows would show none of
  // its options, nor let one be picked.
  if (const TAttribute *s = attributes.find(SizeSy); s && s->Value > 0) Rows = std::min(s->Value, 1000);
}

std::optional<FormWidgetKind> TListBoxFormControlObj::widgetKind() const {
  return Combo ? FormWidgetKind::ComboBox : FormWidgetKind::ListBox;
}

void TListBoxFormControlObj::fillWidget(FormWidget &widget) {
  widget.setFont(preFont(*Document));
  // filled_ is set only by reset(), so a widget made before the first reset starts without items,
  // and that reset fills it.
  if (filled_) fillItems(widget);
}

void TListBoxFormControlObj::addOption(TOptionObj option) {
  // The length in bytes of the longest option text, and never less than 3.
  WidthFactor = std::max(WidthFactor, int(option.Text.size()));
  Options.push_back(std::move(option));
}

// A combo box always takes a single choice, even with MULTIPLE.
bool TListBoxFormControlObj::multiSelect() const { return Multiple && !Combo; }

int TListBoxFormControlObj::initialIndex() const {
  int index = 0;
  // The last option marked SELECTED wins; with none marked the index is 0.
  for (size_t i = 0; i < Options.size(); ++i)
    if (Options[i].Selected) index = int(i);
  return index;
}

void TListBoxFormControlObj::reset() {
  filled_ = true;
  if (FormWidget *w = existingWidget()) fillItems(*w);
}

void TListBoxFormControlObj::fillItems(FormWidget &widget) const {
  std::vector<std::string> items;
  items.reserve(Options.size());
  for (const TOptionObj &option : Options) items.push_back(option.Text);
  widget.setItems(items, multiSelect());
  // Every option marked SELECTED is selected; with none marked, item 0 becomes the current item.
  if (multiSelect()) {
    bool any = false;
    for (size_t i = 0; i < Options.size(); ++i)
      if (Options[i].Selected) {
        widget.setSelected(int(i), true);
        any = true;
      }
    if (!any) widget.setItemIndex(0);
  } else {
    widget.setItemIndex(initialIndex());
  }
  // The list starts scrolled to the top.
  widget.setTopIndex(0);
}

bool TListBoxFormControlObj::submission(int index, std::string &text) const {
  const FormWidget *w = existingWidget();
  // Without a widget, options count only after a reset has filled them; before that the count is 0
  // and nothing is sent.
  const int count = w ? w->itemCount() : filled_ ? int(Options.size()) : 0;
  if (index < 0 || index >= count) return false;
  bool chosen = false;
  // A widget answers from what the user picked, otherwise the options' initial marks decide.
  if (w) chosen = multiSelect() ? w->isSelected(index) : w->itemIndex() == index;
  else chosen = multiSelect() ? Options[size_t(index)].Selected : initialIndex() == index;
  // Returns true with an empty text for an option that is not chosen, so the form's walk goes on
  // to the later indexes.
  text.clear();
  if (chosen && size_t(index) < Options.size()) {
    const TOptionObj &option = Options[size_t(index)];
    // For example <option>Red</option> without VALUE sends NAME=Red.
    text = Name + "=" + (option.HasValue ? option.Value : option.Text);
  }
  return true;
}

std::string TListBoxFormControlObj::dumpDetails() const {
  std::string t;
  for (const TOptionObj &o : Options)
    t += " [" + o.Text + (o.HasValue ? "=" + o.Value : "") + (o.Selected ? " selected" : "") + "]";
  return t;
}

void TListBoxFormControlObj::setSize() {
  const FontMeasure &m = Document->measurer().measure(preFont(*Document));
  // The width of "A" in the font stands for one character.
  const int charWidth = m.advance[size_t('A')];
  if (Combo) {
    // A one-line box, as high as a button on its font.
    Size = QSize(charWidth * WidthFactor + 30, m.metrics.height + 8);
  } else {
    // With no SIZE the row count is the number of options kept to 1..8: 12 options give 8 rows,
    // and none gives 1.
    const int rows = Rows > 0 ? Rows : std::clamp(int(Options.size()), 1, 8);
    Size = framedSize(
        QSize(charWidth * WidthFactor + 15, int(std::min<int64_t>(int64_t(m.metrics.height) * rows, 1000000))), false,
        false);
  }
  if (FormWidget *w = existingWidget()) w->resize(Size);
}

// ---- Text area ----------------------------------------------------------

TTextAreaFormControlObj::TTextAreaFormControlObj(TSectionList *document, ThtmlForm &form, int pos,
                                                 const TAttributeList &attributes)
    : TFormControlObj(document, form, pos, attributes) {
  // COLS and ROWS are kept to 1..1000.
  if (const TAttribute *c = attributes.find(ColsSy)) Cols = std::clamp(c->Value, 1, kMaxRowsCols);
  if (const TAttribute *r = attributes.find(RowsSy)) Rows = std::clamp(r->Value, 1, kMaxRowsCols);
  if (const TAttribute *w = attributes.find(WrapSy)) {
    // "soft" or "hard" in any case turns wrapping on; any other value, such as "off", leaves it
    // off.
    if (sameText(w->Text, "soft") || sameText(w->Text, "hard")) Wrap = true;
  }
}

void TTextAreaFormControlObj::fillWidget(FormWidget &widget) {
  widget.setFont(preFont(*Document));
  widget.setMemoStyle(Wrap, !Wrap, true);
  widget.setLines(InitialLines);
}

std::string TTextAreaFormControlObj::dumpDetails() const {
  std::string t = " " + std::to_string(Rows) + "x" + std::to_string(Cols);
  for (const std::string &l : InitialLines) t += " |" + l;
  return t;
}

std::vector<std::string> TTextAreaFormControlObj::currentLines() const {
  if (const FormWidget *w = existingWidget()) return w->lines();
  // As a memo holds them: one text whose line breaks part the lines, and
  // no line at all when that text is empty.
  std::vector<std::string> lines;
  // Each initial text is split at its line breaks: {"a\nb"} gives "a" and "b", and {"a\n"} gives
  // "a" and "".
  for (const std::string &initial : InitialLines) {
    size_t start = 0;
    for (size_t end; (end = initial.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(initial.substr(start, end - start));
    lines.push_back(initial.substr(start));
  }
  // A single empty line becomes no lines, so {""} submits nothing.
  if (lines.size() == 1 && lines.front().empty()) lines.clear();
  return lines;
}

void TTextAreaFormControlObj::reset() {
  if (FormWidget *w = existingWidget()) w->setLines(InitialLines);
}

// One NAME=line text per line; an empty line still gives "q=", which is sent.
bool TTextAreaFormControlObj::submission(int index, std::string &text) const {
  const std::vector<std::string> lines = currentLines();
  if (index < 0 || size_t(index) >= lines.size()) return false;
  text = Name + "=" + lines[size_t(index)];
  return true;
}

void TTextAreaFormControlObj::setSize() {
  const FontMeasure &m = Document->measurer().measure(preFont(*Document));
  // The font height times Rows plus 5, for example 16 × 5 + 5 = 85.
  const int64_t h = int64_t(m.metrics.height) * Rows + 5;
  const int64_t w = int64_t(m.advance[size_t('A')]) * Cols + 5;
  // Framed for a horizontal bar only when not wrapping and for a vertical bar always; both sides
  // are capped at 1,000,000.
  Size = framedSize(QSize(int(std::min<int64_t>(w, 1000000)), int(std::min<int64_t>(h, 1000000))), !Wrap, true);
  if (FormWidget *widget = existingWidget()) widget->resize(Size);
}

// ---- TFormControlList ---------------------------------------------------

TFormControlObj *TFormControlList::at(int pos) const {
  const auto &items = items_.items();
  // The binary search needs the controls added in rising Pos order; when a Pos repeats, the first
  // control with it is found.
  auto it =
      std::lower_bound(items.begin(), items.end(), pos, [](const TFormControlObj *c, int p) { return c->Pos < p; });
  return it != items.end() && (*it)->Pos == pos ? *it : nullptr;
}

int TFormControlList::nextAt(int pos) const {
  const auto &items = items_.items();
  auto it =
      std::lower_bound(items.begin(), items.end(), pos, [](const TFormControlObj *c, int p) { return c->Pos < p; });
  // With controls at 5 and 9, nextAt(6) gives 9 and nextAt(10) gives kNoObject.
  return it == items.end() ? kNoObject : (*it)->Pos;
}

}  // namespace qm
