#pragma once
// The screen's cursor table: numbered cursors that controls refer to by
// number (the viewer's 1 and 2, the program's 11, the kit's 14000 and 14001).
#include <QCursor>

namespace qm {

void setScreenCursor(int number, const QCursor &cursor);
// The arrow for a number that holds no cursor.
QCursor screenCursor(int number);
bool hasScreenCursor(int number);

}  // namespace qm
