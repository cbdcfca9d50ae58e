#pragma once
// The pictures of the project tree's nodes, by image index: 0 the root and a
// folder, 1 an open (selected) folder, 2 an object, 3 a page, 4 a selected
// object.
#include <QIcon>
#include <QPixmap>

namespace qm {

enum TreeImage { kTreeFolder = 0, kTreeOpenFolder = 1, kTreeObject = 2, kTreePage = 3, kTreeSelectedObject = 4 };

QPixmap treeImage(int index);
// The icon showing `image` normally and `selectedImage` when selected.
QIcon treeIcon(int image, int selectedImage);

}  // namespace qm
