#include "platform/ui/ScreenCursors.h"

#include <map>

namespace qm {
namespace {
// Cursors are GUI objects: the table is only touched on the GUI thread.
std::map<int, QCursor> &table() {
  static std::map<int, QCursor> cursors;
  return cursors;
}
}  // namespace

void setScreenCursor(int number, const QCursor &cursor) { table()[number] = cursor; }

QCursor screenCursor(int number) {
  auto it = table().find(number);
  return it == table().end() ? QCursor(Qt::ArrowCursor) : it->second;
}

bool hasScreenCursor(int number) { return table().count(number) != 0; }

}  // namespace qm
