/*
 * Reads the picture file whole within the size bound, turning a thrown exception into empty bytes.
 */
#include "html/images/PictureFile.h"

#include <exception>

namespace qm {

SharedBytes readPictureFile(const QString &fileName) {
  try {
    return readWholeFileShared(fileName, kMaxPictureFileBytes);
  } catch (const std::exception &) {
    return {};
  }
}

}  // namespace qm
