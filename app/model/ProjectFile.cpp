#include "app/model/ProjectFile.h"

#include <cstdint>
#include <optional>
#include <unordered_set>

#include "app/core/model/ObjectFactory.h"
#include "app/model/Project.h"
#include "platform/base/Exceptions.h"
#include "platform/io/FileIO.h"
#include "platform/text/StringList.h"

namespace qm {

RecordForm projectFormForName(const QString &fileName) {
  const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  if (dot < 0 || dot < slash) return RecordForm::Full;
  // Only ASCII letters fold; a character past Latin-1 reads as "?" and never matches.
  const QByteArray ext = QStringView(fileName).mid(dot + 1).toLatin1();
  return sameText(std::string_view(ext.constData(), size_t(ext.size())), "tqm") ? RecordForm::Old : RecordForm::Full;
}

std::vector<uint8_t> TProject::saveToBytes(RecordForm form) const { return *saveToBytesWithin(form, SIZE_MAX); }

std::optional<std::vector<uint8_t>> TProject::saveToBytesWithin(RecordForm form, size_t maxBytes) const {
  ByteWriter out;
  writeStreamString(out, kProjectSignature, form);
  if (form == RecordForm::Full) {
    std::string text;
    for (const std::string &g : groups_) text += g + "\r\n";
    writeStreamString(out, text, form);
  }
  out.u32(static_cast<uint32_t>(objects_.size()));
  for (const auto &obj : objects_) {
    if (out.size() > maxBytes) return std::nullopt;
    out.i32(obj->kindCode());
    obj->saveToStream(out, form);
  }
  if (out.size() > maxBytes) return std::nullopt;
  return out.take();
}

void TProject::loadFromBytes(std::span<const uint8_t> bytes, RecordForm form) {
  ByteReader in(bytes);
  loadFrom(in, form);
}

void TProject::loadFrom(ByteReader &in, RecordForm form) {
  std::string signature;
  try {
    signature = readStreamString(in, form);
  } catch (const EReadError &) {
    // A file too short for its signature is not a project file at all.
    throw EFormatError();
  }
  if (signature == kOldProjectSignature) form = RecordForm::Old;
  else if (signature != kProjectSignature) throw EFormatError();
  if (form == RecordForm::Full) {
    // A name listed twice is one folder, as adding a folder keeps it.
    std::unordered_set<std::string> seen;
    for (std::string &g : splitLines(readStreamString(in, form)))
      if (seen.insert(g).second) groups_.push_back(std::move(g));
  }
  const uint32_t count = in.u32();
  // Each record is at least a kind code long, so a false count ends at the data's end.
  for (uint32_t i = 0; i < count; ++i) {
    std::unique_ptr<TqmObject> obj = createObject(in.i32());
    // Records carry no length: an unknown kind cannot be skipped.
    if (!obj) throw EFormatError();
    obj->loadFromStream(in, form);
    objects_.push_back(std::move(obj));
  }
  modified_ = false;
}

void TProject::loadFromFile(const QString &name) {
  fileName_ = name;
  // The pictures keep their bytes in the file's buffer instead of copies.
  const SharedBytes bytes = readWholeFileShared(name, qint64(maxFileBytes_));
  ByteReader in(bytes.span(), bytes.data);
  loadFrom(in, projectFormForName(name));
}

void TProject::saveToFile(const QString &name) {
  const std::optional<std::vector<uint8_t>> bytes = saveToBytesWithin(projectFormForName(name), maxFileBytes_);
  if (!bytes) throw EProjectTooLarge(name, qint64(maxFileBytes_));
  saveFileAtomic(name, *bytes);
  fileName_ = name;
  modified_ = false;
}

}  // namespace qm
