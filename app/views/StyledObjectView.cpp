/*
 * Fills the button and label views: each text control named by prefix plus field gets its value
 * and takes its own size, and the preview control gets the bitmap.
 */
#include "app/views/StyledObjectView.h"

#include <QLabel>
#include <QPixmap>

#include "app/views/AutoSizedText.h"
#include "app/views/SizeText.h"
#include "platform/text/Ansi.h"
#include "platform/ui/Layout.h"

namespace qm {

void TStyledObjectView::showObject(const QString &prefix, const QString &previewName, const std::string &name,
                                   const std::string &group, const StyleRecord &style, const std::string &caption,
                                   uint32_t color, const TBitmap &bitmap) {
  setColor(color);
  // Finds each control by prefix and field, so "btn" with "Caption" gives "btnCaption".
  auto text = [&](const char *field, const QString &value) {
    setAutoSizedText(layoutChild<QLabel>(this, prefix + QLatin1String(field)), value);
  };
  text("Name", fromAnsi(name));
  text("Group", fromAnsi(group));
  text("Style", fromAnsi(style.name()));
  text("FontName", fromAnsi(style.fontName()));
  text("FontSize", QString::number(style.size()));
  text("Caption", fromAnsi(caption));
  text("Size", sizeText(bitmap));
  // The preview's name is passed in because "BtnPreview" does not follow the "btn" prefix.
  layoutChild<QLabel>(this, previewName)->setPixmap(QPixmap::fromImage(bitmap.image()));
}

}  // namespace qm
