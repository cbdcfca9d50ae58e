#include "app/views/PictureView.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "app/views/AutoSizedText.h"
#include "app/views/SizeText.h"
#include "platform/text/Ansi.h"
#include "platform/ui/Layout.h"

namespace qm {

void TPictureView::showPicture(const QString &prefix, const std::string &name, const TBitmap &bitmap) {
  auto *scroll = layoutChild<QScrollArea>(this, prefix + QLatin1String("Scroll"));
  auto *preview = layoutChild<QLabel>(this, prefix + QLatin1String("Preview"));
  // A new picture starts at the content origin.
  scroll->horizontalScrollBar()->setValue(0);
  scroll->verticalScrollBar()->setValue(0);
  preview->setPixmap(QPixmap::fromImage(bitmap.image()));
  preview->adjustSize();
  setAutoSizedText(layoutChild<QLabel>(this, prefix + QLatin1String("Name")), fromAnsi(name));
  setAutoSizedText(layoutChild<QLabel>(this, prefix + QLatin1String("Size")), sizeText(bitmap));
  centerPicture(prefix);
}

// The scroll box keeps the picture centred where it is smaller than the
// client area and at its scroll position where it is larger; asking for its
// alignment again places it for the current sizes.
void TPictureView::centerPicture(const QString &prefix) {
  auto *scroll = layoutChild<QScrollArea>(this, prefix + QLatin1String("Scroll"));
  scroll->setAlignment(Qt::AlignCenter);
}

}  // namespace qm
