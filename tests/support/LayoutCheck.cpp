/*
 * Finds layout problems among a widget's named, shown child widgets: pairs whose geometries
 * intersect, and captions whose estimated size exceeds their widget's size. check gathers the
 * controls among one parent's direct children and compares each pair once. It then descends into
 * every shown non-window child, named or not, appending all messages to one shared vector.
 * layoutProblems starts this at the root.
 */
#include "support/LayoutCheck.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>

namespace qm::test {
namespace {
// A control is a shown, non-window widget with a name that lacks the "qt_" prefix.
bool isControl(const QWidget *w) {
  return !w->isWindow() && !w->isHidden() && !w->objectName().isEmpty() &&
         !w->objectName().startsWith(QLatin1String("qt_"));
}

QString plain(QString text) {
  // Mnemonic ampersands are dropped while "&&" stays one literal "&". For example, "Save && &Quit"
  // becomes "Save & Quit". The \x01 placeholder keeps doubled ampersands from being removed.
  text.replace(QLatin1String("&&"), QLatin1String("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return text;
}

// The room a caption needs inside its control, or an empty size for controls
// without a caption.
QSize captionNeeds(const QWidget *w) {
  const QFontMetrics fm = w->fontMetrics();
  if (auto *l = qobject_cast<const QLabel *>(w)) {
    if (l->text().isEmpty() || l->textFormat() == Qt::RichText) return {};
    // Margin and frame count on both sides, and so does a positive indent; a negative indent adds
    // nothing.
    const int margin = 2 * (l->margin() + l->frameWidth()) + 2 * std::max(l->indent(), 0);
    // A word-wrapped label's width of 0 never fails the check, so only the height needed at its
    // current width is compared.
    if (l->wordWrap()) return {0, l->heightForWidth(l->width())};
    // TextShowMnemonic measures the text as displayed, without its mnemonic ampersands.
    QRect r = fm.boundingRect(QRect(0, 0, 0, 0), Qt::TextShowMnemonic, l->text());
    return {r.width() + margin, r.height() + margin};
  }
  if (auto *b = qobject_cast<const QAbstractButton *>(w)) {
    if (b->text().isEmpty()) return {};
    int width = fm.horizontalAdvance(plain(b->text()));
    if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w)) {
      QStyle *s = w->style();
      width += s->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
               s->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
    } else {
      // Other buttons get a fixed 8 pixels beyond their text.
      width += 8;
    }
    return {width, fm.height()};
  }
  if (auto *g = qobject_cast<const QGroupBox *>(w)) {
    if (g->title().isEmpty()) return {};
    return {fm.horizontalAdvance(plain(g->title())) + 16, fm.height()};
  }
  return {};
}

void check(QWidget *parent, std::vector<QString> &out) {
  std::vector<QWidget *> controls;
  for (QObject *c : parent->children()) {
    auto *w = qobject_cast<QWidget *>(c);
    if (w && isControl(w)) controls.push_back(w);
  }
  for (size_t i = 0; i < controls.size(); ++i) {
    // Starting j at i + 1 compares each pair once and never a control with itself.
    for (size_t j = i + 1; j < controls.size(); ++j) {
      if (controls[i]->geometry().intersects(controls[j]->geometry()))
        out.push_back(QStringLiteral("%1 overlaps %2").arg(controls[i]->objectName(), controls[j]->objectName()));
    }
    QSize need = captionNeeds(controls[i]);
    QSize has = controls[i]->size();
    // Falling short in either dimension is reported.
    if (need.width() > has.width() || need.height() > has.height())
      out.push_back(QStringLiteral("caption of %1 needs %2x%3, has %4x%5")
                        .arg(controls[i]->objectName())
                        .arg(need.width())
                        .arg(need.height())
                        .arg(has.width())
                        .arg(has.height()));
  }
  // Inner widgets of a named control (a scroll area's viewport) are searched
  // too, so the controls they hold are checked.
  for (QObject *c : parent->children()) {
    auto *w = qobject_cast<QWidget *>(c);
    // Named controls are searched too, so the widgets inside them are checked against each other.
    if (w && !w->isWindow() && !w->isHidden()) check(w, out);
  }
}
}  // namespace

std::vector<QString> layoutProblems(QWidget *root) {
  std::vector<QString> out;
  // A null root yields an empty list.
  if (root) check(root, out);
  return out;
}

}  // namespace qm::test
