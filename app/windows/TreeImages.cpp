/*
 * Draws the project tree's 16-by-16 node pictures with QPainter and hands out cached icons. There
 * is one icon per pair of normal and selected pictures, and the cache is emptied at application
 * shutdown.
 */
#include "app/windows/TreeImages.h"

#include <QCoreApplication>
#include <QPainter>
#include <map>
#include <utility>

namespace qm {

QPixmap treeImage(int index) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(QColor(0x40, 0x40, 0x40));
  switch (index) {
    case kTreeFolder:
      p.setBrush(QColor(0xFF, 0xE0, 0x80));
      p.drawRect(1, 4, 13, 10);
      p.drawRect(1, 2, 5, 2);
      break;
    case kTreeOpenFolder:
      p.setBrush(QColor(0xFF, 0xE0, 0x80));
      p.drawRect(1, 4, 13, 10);
      p.setBrush(QColor(0xFF, 0xF4, 0xC0));
      p.drawPolygon(QPolygon({QPoint(3, 7), QPoint(15, 7), QPoint(13, 14), QPoint(1, 14)}));
      break;
    case kTreePage:
      p.setBrush(Qt::white);
      p.drawRect(3, 1, 10, 14);
      for (int y = 4; y <= 12; y += 2) p.drawLine(5, y, 11, y);
      break;
    case kTreeSelectedObject:
      p.setBrush(QColor(0xFF, 0xC0, 0x40));
      p.drawRect(2, 3, 12, 10);
      break;
    // Covers kTreeObject and any unknown index.
    default:
      p.setBrush(QColor(0x60, 0x90, 0xE0));
      p.drawRect(2, 3, 12, 10);
      break;
  }
  return pm;
}

QIcon treeIcon(int image, int selectedImage) {
  // Every node of a kind shares one icon; the icons go with the application.
  static std::map<std::pair<int, int>, QIcon> icons;
  static const bool cleared = [] {
    // Registered once; it empties the map when the application shuts down, so no QIcon is
    // destroyed after the application.
    qAddPostRoutine([] { icons.clear(); });
    return true;
  }();
  (void)cleared;
  QIcon &icon = icons[{image, selectedImage}];
  // A new map entry is a null icon; it is drawn once and then reused.
  if (icon.isNull()) {
    icon.addPixmap(treeImage(image), QIcon::Normal);
    icon.addPixmap(treeImage(selectedImage), QIcon::Selected);
  }
  return icon;
}

}  // namespace qm
