// A dialog's border as its layout gives it: BorderStyle = bsDialog, with
// BorderIcons = biSystemMenu|biHelp (the system menu alone by default).
#include <QDialog>

#include "platform/ui/DialogBorder.h"
#include "platform/ui/LayoutPrivate.h"

namespace qm::layout {
namespace {

// Kept on the root until the whole layout is read: a derived layout may
// still resize the dialog, and a fixed size would clip that.
const char *const kStyle = "qmBorderStyle";
const char *const kIcons = "qmBorderIcons";

const Qt::WindowFlags kSystemMenu = Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

std::optional<Qt::WindowFlags> iconsFromText(const QString &v) {
  Qt::WindowFlags icons;
  for (const QString &key : v.split(QLatin1Char('|'))) {
    const QString icon = key.trimmed();
    if (icon == QLatin1String("biSystemMenu")) icons |= kSystemMenu;
    else if (icon == QLatin1String("biHelp")) icons |= Qt::WindowContextHelpButtonHint;
    else return std::nullopt;
  }
  return icons;
}

}  // namespace

bool readFormBorder(QObject *root, const LayoutProperty &p, const QString &source) {
  const bool style = p.name == QLatin1String("BorderStyle"), icons = p.name == QLatin1String("BorderIcons");
  if ((!style && !icons) || !qobject_cast<QDialog *>(root)) return false;
  // A class of its own with such a property takes the value itself.
  if (root->metaObject()->indexOfProperty(p.name.toLatin1().constData()) >= 0) return false;
  if (style) {
    if (p.value != QLatin1String("bsDialog"))
      fail(source, p.line, QStringLiteral("invalid value %1 for BorderStyle").arg(p.value));
    root->setProperty(kStyle, true);
    return true;
  }
  const std::optional<Qt::WindowFlags> flags = iconsFromText(p.value);
  if (!flags) fail(source, p.line, QStringLiteral("invalid value %1 for BorderIcons").arg(p.value));
  root->setProperty(kIcons, QVariant::fromValue(uint(flags->toInt())));
  return true;
}

void applyFormBorder(QObject *root) {
  auto *dialog = qobject_cast<QDialog *>(root);
  if (!dialog || !dialog->property(kStyle).toBool()) return;
  const QVariant icons = dialog->property(kIcons);
  SetDialogBorder(dialog, icons.isValid() ? Qt::WindowFlags::fromInt(icons.toUInt()) : kSystemMenu);
  dialog->setFixedSize(dialog->size());
  dialog->setProperty(kStyle, QVariant());
  dialog->setProperty(kIcons, QVariant());
}

}  // namespace qm::layout
