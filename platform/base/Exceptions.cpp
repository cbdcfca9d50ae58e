#include "platform/base/Exceptions.h"

namespace qm {

Exception::Exception(QString message) : message_(std::move(message)), utf8_(message_.toStdString()) {}

}  // namespace qm
