#pragma once
// The exchange file through which program and plug-in hand over one object:
// its record in the full form and nothing else, with no kind code. Both
// sides read and write it through these two functions.
#include <QString>

namespace qm {

class TqmObject;

// Replaces the file atomically: a failed write leaves the old file as it was.
// Raises "Cannot create file %s" when it cannot be written.
void writeExchangeFile(const QString &path, const TqmObject &object);

// Reads the record into `object`, whose kind says what the record holds.
// Raises "Cannot open file %s", "Stream read error" or "Bitmap image is not
// valid"; on failure `object` is left half read, so read into a fresh object
// and take it over only when this returns.
void readExchangeFile(const QString &path, TqmObject &object);

}  // namespace qm
