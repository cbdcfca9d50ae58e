/*
 * Draws a combo box's list rows and its closed field through one overridable DrawItem. A delegate
 * on the popup list sets the painter's pen and brush from each row's selection state and calls
 * DrawItem. In the non-editable style, paintEvent does the same for the current item.
 * GetItemHeight feeds the delegate's size hint, and a font change lays the list out again so its
 * rows take the new height.
 */
#include "widgets/OwnerDrawComboBox.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStylePainter>

#include "platform/ui/ClassRegistry.h"

namespace qm {
namespace {

// Hands the painting of list items to the combo box and gives every row the
// combo box's item height.
class OwnerDrawDelegate : public QAbstractItemDelegate {
 public:
  explicit OwnerDrawDelegate(TOwnerDrawComboBox *box) : QAbstractItemDelegate(box), box_(box) {}

  // The painter is saved and restored around the call, so the pen and brush set here do not carry
  // over to the next row the view paints.
  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette &pal = option.palette;
    painter->save();
    painter->setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setBrush(pal.color(selected ? QPalette::Highlight : QPalette::Base));
    box_->DrawItem(*painter, index.row(), option.rect);
    painter->restore();
  }

  // Every row gets the same height; the width is the one the view offers.
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override {
    return QSize(option.rect.width(), box_->GetItemHeight());
  }

 private:
  TOwnerDrawComboBox *box_;
};

}  // namespace

TOwnerDrawComboBox::TOwnerDrawComboBox(QWidget *parent) : QComboBox(parent) {
  // The delegate's QObject parent is the box, so Qt deletes it with the box.
  setItemDelegate(new OwnerDrawDelegate(this));  // owned by this box
  // A new QComboBox is not editable, so here this call only stores the style.
  setComboStyle(csDropDownList);
}

void TOwnerDrawComboBox::setComboStyle(TOwnerDrawComboStyle style) {
  style_ = style;
  const bool editable = style != csDropDownList;
  // A switch between csDropDown and csSimple keeps the box editable, so it only records the new
  // style.
  if (editable == isEditable()) return;
  setEditable(editable);
  if (editable) {
    // The typed text is never added to the list nor completed.
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
  }
}

// A font 13 pixels high gives 14. A font 5 pixels high gives 9.
int TOwnerDrawComboBox::GetItemHeight() const { return std::max(fontMetrics().height() + 1, 9); }

void TOwnerDrawComboBox::DrawItem(QPainter &painter, int index, const QRect &rect) {
  // The background is filled first, so a selected row shows the highlight behind its text.
  painter.fillRect(rect, painter.brush());
  painter.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, itemText(index));
}

void TOwnerDrawComboBox::ResetItemHeight() {
  // Laying the items out again makes the view ask the delegate's sizeHint for the new height.
  if (view()) view()->doItemsLayout();
  updateGeometry();
}

void TOwnerDrawComboBox::changeEvent(QEvent *event) {
  QComboBox::changeEvent(event);
  if (event->type() == QEvent::FontChange) ResetItemHeight();
}

void TOwnerDrawComboBox::paintEvent(QPaintEvent *event) {
  if (isEditable()) {
    QComboBox::paintEvent(event);
    return;
  }
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // With text and icon cleared, the style draws only the frame and arrow, and DrawItem supplies
  // the content.
  option.currentText.clear();
  option.currentIcon = QIcon();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  // With no current item, only the empty frame shows.
  if (currentIndex() < 0) return;
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  // While the box has focus and its popup is closed, the field is drawn like a selected row.
  const bool focused = hasFocus() && !view()->isVisible();
  const QPalette &pal = palette();
  painter.setPen(pal.color(focused ? QPalette::HighlightedText : QPalette::Text));
  painter.setBrush(pal.color(focused ? QPalette::Highlight : QPalette::Base));
  // The clip keeps DrawItem out of the frame and the arrow.
  painter.setClipRect(field);
  DrawItem(painter, currentIndex(), field);
}

QM_REGISTER_CLASS(TOwnerDrawComboBox);

}  // namespace qm
