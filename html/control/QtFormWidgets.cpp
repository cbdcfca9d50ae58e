/*
 * Builds Qt widgets behind the FormWidget interface for the document's form controls. Each
 * QtFormWidget keeps an outer widget, which is placed, sized and shown, and an inner widget, which
 * takes the focus and holds the value; the two are the same except for radio buttons, whose button
 * sits in a coloured panel. Value methods choose their behaviour by casting the inner widget, so a
 * call that does not fit the kind does nothing or returns an empty result. Focus and Return keys
 * arrive through an event filter on the inner widget, and clicks through signals; each is passed
 * to the handlers given to setEvents. qtFormWidgetFrame measures frame sizes with a throwaway
 * probe, and qtWidgetOf and qtFocusWidgetOf expose the two widgets.
 */
#include "html/control/QtFormWidgets.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextDocument>

#include "html/control/QtViewerHost.h"
#include "platform/picture/Color.h"
#include "platform/text/Ansi.h"
#include "platform/ui/ErrorHandler.h"

namespace qm {

namespace {

// Side of a page's check box; radio buttons use it too, at 13 wide and 14 tall.
constexpr int kCheckSize = 13;

// A check box that is its indicator alone, drawn to the whole widget: a
// style's own indicator may be larger than the box of a page (13 x 13)
// and would lose its right and bottom edges.
class PageCheckBox final : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  // Draws only the check indicator, stretched over the whole rect, with no label and no focus
  // frame.
  void paintEvent(QPaintEvent *) override {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect = rect();
    painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, option);
  }
  // Every point of the widget counts as a hit, matching the drawn box.
  bool hitButton(const QPoint &at) const override { return rect().contains(at); }
};

class QtFormWidget final : public QObject, public FormWidget {
 public:
  // Each kind's widget is created with surface as its Qt parent, starts hidden until placed, takes
  // the focus by both Tab and click, and gets this object as its event filter.
  QtFormWidget(FormWidgetKind kind, QWidget *surface) : kind_(kind) {
    switch (kind) {
      case FormWidgetKind::Edit:
      case FormWidgetKind::Password: {
        auto *edit = new QLineEdit(surface);
        if (kind == FormWidgetKind::Password) {
          edit->setEchoMode(QLineEdit::Password);
          // The mask character of the platform's edits is "*".
          edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
        }
        outer_ = inner_ = edit;
        break;
      }
      case FormWidgetKind::Button: {
        auto *button = new QPushButton(surface);
        // autoDefault off keeps the button from becoming a default button that Return would press.
        button->setAutoDefault(false);
        outer_ = inner_ = button;
        connect(button, &QPushButton::clicked, this, [this] { report(events_.clicked); });
        break;
      }
      case FormWidgetKind::CheckBox: {
        auto *box = new PageCheckBox(surface);
        outer_ = inner_ = box;
        connect(box, &QCheckBox::clicked, this, [this] { report(events_.clicked); });
        break;
      }
      case FormWidgetKind::RadioButton: {
        // A borderless panel of its own colour holds the button; the page
        // gives it the colour it stands on.
        auto *panel = new QWidget(surface);
        panel->setAutoFillBackground(true);
        QPalette p = panel->palette();
        p.setColor(QPalette::Window, widgetColor(systemColor(kColorBtnFace)));
        panel->setPalette(p);
        auto *radio = new QRadioButton(panel);
        // The style shades the indicator from its window colour: it keeps
        // its own, whatever the panel's.
        radio->setPalette(p);
        // Without auto-exclusivity Qt never unchecks any other button on its own.
        radio->setAutoExclusive(false);
        radio->setGeometry(0, 0, kCheckSize, kCheckSize + 1);
        outer_ = panel;
        inner_ = radio;
        connect(radio, &QRadioButton::clicked, this, [this, radio](bool checked) {
          // A click on the checked button keeps it checked.
          if (!checked) radio->setChecked(true);
          report(events_.clicked);
        });
        break;
      }
      case FormWidgetKind::ListBox: {
        auto *list = new QListWidget(surface);
        outer_ = inner_ = list;
        break;
      }
      case FormWidgetKind::ComboBox: {
        auto *combo = new QComboBox(surface);
        // Not editable: the combo only offers its items to choose from.
        combo->setEditable(false);
        outer_ = inner_ = combo;
        break;
      }
      case FormWidgetKind::Memo: {
        auto *memo = new QPlainTextEdit(surface);
        // Tab moves on to the next control, as in the platform's memos.
        memo->setTabChangesFocus(true);
        outer_ = inner_ = memo;
        break;
      }
    }
    outer_->hide();
    inner_->setFocusPolicy(Qt::StrongFocus);
    inner_->installEventFilter(this);
  }

  // A FocusOut sent while the widget is destroyed finds the handlers already cleared. Deleting the
  // outer widget also deletes the inner one, which is either the same widget or its child. The
  // QPointer is null if the surface has already deleted them, and deleting null does nothing.
  ~QtFormWidget() override {
    // No event reaches the control object while the widget goes.
    events_ = {};
    if (inner_) inner_->removeEventFilter(this);
    delete outer_.data();
  }

  QWidget *outer() const { return outer_; }
  QWidget *inner() const { return inner_; }

  void setEvents(FormWidgetEvents events) override { events_ = std::move(events); }
  QSize size() const override { return outer_ ? outer_->size() : QSize(); }
  void resize(QSize s) override {
    if (!outer_) return;
    outer_->resize(s);
    // The radio button grows with its panel, so it takes clicks over the whole size the page
    // gives.
    if (kind_ == FormWidgetKind::RadioButton) inner_->resize(s);
  }
  // The frame and the scroll bars that always show.
  QSize frame() const {
    // Only QFrames have a frame here: a line edit, push button or combo box gets a default QSize.
    // With frameWidth 2 and a vertical bar of extent 16 that is always on, the result is 20 x 4.
    auto *frame = qobject_cast<QFrame *>(outer_.data());
    if (!frame) return {};
    QSize around(2 * frame->frameWidth(), 2 * frame->frameWidth());
    if (auto *area = qobject_cast<QAbstractScrollArea *>(frame)) {
      const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
      if (area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) around.rwidth() += bar;
      if (area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) around.rheight() += bar;
    }
    return around;
  }
  void move(QPoint topLeft) override {
    if (outer_) outer_->move(topLeft);
  }
  QPoint pos() const override { return outer_ ? outer_->pos() : QPoint(); }
  void setVisible(bool visible) override {
    if (outer_) outer_->setVisible(visible);
  }
  // Shown as far as the widget itself goes, whether or not the page is.
  bool isVisible() const override { return outer_ && !outer_->isHidden(); }
  bool hasFocus() const override { return inner_ && inner_->hasFocus(); }
  void setFont(const ViewerFont &font) override {
    if (outer_) outer_->setFont(qtFont(font));
  }

  std::vector<std::string> lines() const override {
    // Edits and buttons give one line, and a memo gives its lines; other kinds give none. An empty
    // memo gives no lines at all, not one empty line.
    if (auto *edit = qobject_cast<QLineEdit *>(inner_.data())) return {toAnsi(edit->text())};
    if (auto *button = qobject_cast<QPushButton *>(inner_.data())) return {toAnsi(button->text())};
    if (auto *memo = qobject_cast<QPlainTextEdit *>(inner_.data())) {
      // The raw text keeps no-break spaces, which the plain text turns into
      // blanks; its lines part at paragraph and line separators.
      QString text = memo->document()->toRawText();
      // With both separators made one, a single split handles them.
      text.replace(QChar::LineSeparator, QChar::ParagraphSeparator);
      std::vector<std::string> out;
      if (text.isEmpty()) return out;
      for (const QString &line : text.split(QChar::ParagraphSeparator)) out.push_back(toAnsi(line));
      return out;
    }
    return {};
  }
  // Edits and buttons take the first line only, or an empty text when there are none; a memo gets
  // all lines joined by "\n".
  void setLines(const std::vector<std::string> &lines) override {
    QStringList texts;
    for (const std::string &line : lines) texts << fromAnsi(line);
    if (auto *edit = qobject_cast<QLineEdit *>(inner_.data())) edit->setText(texts.value(0));
    if (auto *button = qobject_cast<QPushButton *>(inner_.data())) button->setText(texts.value(0));
    if (auto *memo = qobject_cast<QPlainTextEdit *>(inner_.data())) memo->setPlainText(texts.join(QLatin1Char('\n')));
  }
  void setMemoStyle(bool wordWrap, bool horizontalBar, bool verticalBar) override {
    auto *memo = qobject_cast<QPlainTextEdit *>(inner_.data());
    if (!memo) return;
    // Bars are either always on or always off, never shown as needed, which is what frame()
    // measures.
    memo->setLineWrapMode(wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(horizontalBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    memo->setVerticalScrollBarPolicy(verticalBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  }
  void setMaxLength(int length) override {
    // A length of zero or below sets 32767, QLineEdit's default limit.
    if (auto *edit = qobject_cast<QLineEdit *>(inner_.data())) edit->setMaxLength(length > 0 ? length : 32767);
  }

  bool checked() const override {
    // Any QAbstractButton answers; a push button is not checkable here, so it reads false.
    auto *button = qobject_cast<QAbstractButton *>(inner_.data());
    return button && button->isChecked();
  }
  void setChecked(bool checked) override {
    if (auto *button = qobject_cast<QAbstractButton *>(inner_.data())) button->setChecked(checked);
  }
  void setPanelColour(TColor colour) override {
    // Only radio panels take the colour of the page beneath them.
    if (kind_ != FormWidgetKind::RadioButton || !outer_) return;
    const QColor wanted = widgetColor(colour);
    QPalette p = outer_->palette();
    // Every paint places the widget again: only a new colour repaints.
    if (p.color(QPalette::Window) == wanted) return;
    p.setColor(QPalette::Window, wanted);
    outer_->setPalette(p);
    outer_->update();
  }

  // Replaces all items. A combo starts with no current item (index -1), so nothing is chosen until
  // setSelected or setItemIndex picks one.
  void setItems(const std::vector<std::string> &items, bool multiSelect) override {
    QStringList texts;
    for (const std::string &item : items) texts << fromAnsi(item);
    if (auto *list = qobject_cast<QListWidget *>(inner_.data())) {
      list->clear();
      list->setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
      list->addItems(texts);
    } else if (auto *combo = qobject_cast<QComboBox *>(inner_.data())) {
      combo->clear();
      combo->addItems(texts);
      combo->setCurrentIndex(-1);
    }
  }
  int itemCount() const override {
    if (auto *list = qobject_cast<QListWidget *>(inner_.data())) return list->count();
    if (auto *combo = qobject_cast<QComboBox *>(inner_.data())) return combo->count();
    return 0;
  }
  bool isSelected(int index) const override {
    if (auto *list = qobject_cast<QListWidget *>(inner_.data())) {
      const QListWidgetItem *item = list->item(index);
      return item && item->isSelected();
    }
    // A combo's only selected item is its current index.
    if (auto *combo = qobject_cast<QComboBox *>(inner_.data())) return index >= 0 && combo->currentIndex() == index;
    return false;
  }
  void setSelected(int index, bool selected) override {
    if (auto *list = qobject_cast<QListWidget *>(inner_.data())) {
      if (QListWidgetItem *item = list->item(index)) item->setSelected(selected);
    } else if (auto *combo = qobject_cast<QComboBox *>(inner_.data())) {
      // Deselecting on a combo is ignored.
      if (selected) combo->setCurrentIndex(index);
    }
  }
  int itemIndex() const override {
    // For a list this is the current row, which is the focus item and may differ from the
    // selection.
    if (auto *list = qobject_cast<QListWidget *>(inner_.data())) return list->currentRow();
    if (auto *combo = qobject_cast<QComboBox *>(inner_.data())) return combo->currentIndex();
    return -1;
  }
  void setItemIndex(int index) override {
    if (auto *list = qobject_cast<QListWidget *>(inner_.data())) {
      if (index < 0 || index >= list->count()) return;
      // With multiple selection the current item is only the focus.
      if (list->selectionMode() == QAbstractItemView::ExtendedSelection)
        list->setCurrentRow(index, QItemSelectionModel::NoUpdate);
      else list->setCurrentRow(index);
    } else if (auto *combo = qobject_cast<QComboBox *>(inner_.data())) {
      if (index >= 0 && index < combo->count()) combo->setCurrentIndex(index);
    }
  }
  void setTopIndex(int index) override {
    // An index outside the list gives a null item and nothing scrolls.
    if (auto *list = qobject_cast<QListWidget *>(inner_.data()))
      if (QListWidgetItem *item = list->item(index)) list->scrollToItem(item, QAbstractItemView::PositionAtTop);
  }
  void setTabAfter(FormWidget &previous) override {
    auto *before = dynamic_cast<QtFormWidget *>(&previous);
    // Sets Qt's Tab chain between the two inner widgets; a previous widget of another FormWidget
    // type is ignored.
    if (before && before->inner_ && inner_) QWidget::setTabOrder(before->inner_, inner_);
  }

 protected:
  // Observes only and never consumes: every event goes on through QObject::eventFilter.
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == inner_) {
      // The control is entered and left only as the focus moves between
      // widgets: while another window or a popup has the keyboard, the
      // focus stays with it.
      const bool moved = [event] {
        if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut) return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
      }();
      if (event->type() == QEvent::FocusIn) {
        if (moved) report(events_.entered);
      } else if (event->type() == QEvent::FocusOut) {
        if (moved) report(events_.exited);
      } else if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit *>(inner_.data())) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) report(events_.returnPressed);
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  // The handler may clear the document and with it this widget: it runs on
  // a copy.
  static void report(const std::function<void()> &handler) {
    if (!handler) return;
    // The copy keeps the callable alive even if events_ is replaced or destroyed while it runs.
    const std::function<void()> call = handler;
    guarded(call);
  }

  FormWidgetKind kind_;
  // QPointer turns null when Qt deletes the widget together with its surface; methods test or cast
  // these pointers, so later calls on them do nothing.
  QPointer<QWidget> outer_;
  QPointer<QWidget> inner_;
  FormWidgetEvents events_;
};

}  // namespace

// The caller owns the returned object; its widget also has surface as its Qt parent.
std::unique_ptr<FormWidget> makeQtFormWidget(FormWidgetKind kind, QWidget *surface) {
  return std::make_unique<QtFormWidget>(kind, surface);
}

QSize qtFormWidgetFrame(FormWidgetKind kind, bool horizontalBar, bool verticalBar) {
  // The probe is a parentless, never-shown widget that is destroyed on return. setMemoStyle
  // affects only memos, so other kinds measure their frame as created.
  QtFormWidget probe(kind, nullptr);
  probe.setMemoStyle(false, horizontalBar, verticalBar);
  return probe.frame();
}

// Returns null for a FormWidget that is not a QtFormWidget; qtFocusWidgetOf below does the same
// for the inner widget.
QWidget *qtWidgetOf(FormWidget &widget) {
  auto *qt = dynamic_cast<QtFormWidget *>(&widget);
  return qt ? qt->outer() : nullptr;
}

QWidget *qtFocusWidgetOf(FormWidget &widget) {
  auto *qt = dynamic_cast<QtFormWidget *>(&widget);
  return qt ? qt->inner() : nullptr;
}

}  // namespace qm
