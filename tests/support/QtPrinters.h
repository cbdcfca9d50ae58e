/*
 * Gives GoogleTest PrintTo overloads for QString, QStringList and QRect, declared inside Qt's
 * namespace so that argument-dependent lookup finds them when a failing assertion prints these
 * values.
 */
#pragma once
// Readable failure output for Qt values in GoogleTest.
#include <QRect>
#include <QString>
#include <QStringList>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) {
  *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']';
}
inline void PrintTo(const QRect &r, std::ostream *os) {
  *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ')';
}
QT_END_NAMESPACE
