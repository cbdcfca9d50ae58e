#include "platform/base/Exceptions.h"

#include <QLocale>

namespace qm {

Exception::Exception(QString message) : message_(std::move(message)), utf8_(message_.toStdString()) {}

EProjectTooLarge::EProjectTooLarge(const QString &fileName, qint64 maxBytes)
    : EStreamError(QStringLiteral("Cannot save %1: a project file may hold at most %2 bytes")
                       .arg(fileName, QLocale(QLocale::English).toString(maxBytes))) {}

}  // namespace qm
