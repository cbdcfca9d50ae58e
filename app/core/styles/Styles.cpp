/*
 * Keeps the named styles as a vector of raw records, sorted by name after each add. The file holds
 * an 18-byte header, made of the signature and then a 32-bit count, followed by whole 444-byte
 * records. Loading stops quietly at a bad header or at the end of the data. Saving writes each
 * record with a zeroed tail. Files are found in the program's folder.
 */
#include "app/core/styles/Styles.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>

#include "platform/io/ByteStream.h"
#include "platform/base/Exceptions.h"
#include "platform/io/FileIO.h"
#include "platform/base/ProgramFolder.h"
#include "platform/text/Ansi.h"
#include "platform/ui/ClassRegistry.h"

namespace qm {

namespace {

constexpr std::array<uint8_t, 14> kSignature = {13, 'Q', 'M', ' ', 'S', 'T', 'Y', 'L', 'E', 'S', ' ', '1', '.', '0'};
// Bytes 144 to 443 follow the record's last field and are written as zeros.
constexpr size_t kReservedAt = 144;

// Reads up to n bytes; fewer only at the end of the data.
qint64 readUpTo(QIODevice &in, uint8_t *dst, qint64 n) {
  qint64 got = 0;
  while (got < n) {
    // A device may return fewer bytes than asked, so reading repeats until n bytes arrive or the
    // data ends; a negative result raises EReadError.
    const qint64 r = in.read(reinterpret_cast<char *>(dst) + got, n - got);
    if (r < 0) throw EReadError();
    if (r == 0) break;
    got += r;
  }
  return got;
}

}  // namespace

QString StyleList::pathOf(const QString &fileName) { return programFolder() + fileName; }

void StyleList::loadFromFile(const QString &fileName) {
  records_.clear();
  const QString path = pathOf(fileName);
  // A missing file gives an empty list, not an error; a file that exists but will not open raises
  // with its path.
  if (!QFileInfo::exists(path)) return;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw EFOpenError(path);
  loadFromDevice(f);
}

void StyleList::loadFromDevice(QIODevice &in) {
  records_.clear();
  std::array<uint8_t, 18> head{};
  // A short header or a foreign signature leaves the list empty without raising.
  if (readUpTo(in, head.data(), 18) != 18) return;
  if (!std::equal(kSignature.begin(), kSignature.end(), head.begin())) return;
  ByteReader countBytes(std::span<const uint8_t>(head).subspan(14));
  const int32_t count = countBytes.i32();
  // Records are read one by one, so a count far beyond the data ends at the
  // data's end without ever being allocated for.
  std::vector<StyleRecord> loaded;
  for (int32_t i = 0; i < count; ++i) {
    StyleRecord r;
    const qint64 got = readUpTo(in, r.bytes().data(), StyleRecord::kSize);
    // A record cut short is kept with its missing bytes zero, because StyleRecord starts zeroed.
    // For example, 300 bytes left make one record whose bytes 300 to 443 are 0, and then reading
    // stops. A negative count reads nothing.
    if (got == 0) break;
    loaded.push_back(r);
    if (got < qint64(StyleRecord::kSize)) break;
  }
  // records_ was cleared first, so a read that raises leaves the list empty rather than half
  // filled.
  records_ = std::move(loaded);
}

std::vector<uint8_t> StyleList::saveToBytes() const {
  ByteWriter out;
  // Byte by byte: GCC 12 at -O3 takes a range insert into the new, empty
  // writer for an overflow (-Wstringop-overflow).
  for (const uint8_t b : kSignature) out.u8(b);
  out.i32(count());
  // Each record is a copy, so zeroing its tail leaves the list in memory as it was.
  for (StyleRecord r : records_) {
    std::fill(r.bytes().begin() + kReservedAt, r.bytes().end(), 0);
    r.write(out);
  }
  return out.take();
}

void StyleList::saveToFile(const QString &fileName) const { saveFileAtomic(pathOf(fileName), saveToBytes()); }

const StyleRecord &StyleList::getStyle(int index) const {
  if (index < 0 || index >= count()) throw EListError(index);
  return records_[static_cast<size_t>(index)];
}

int StyleList::indexOf(std::string_view name) const {
  for (size_t i = 0; i < records_.size(); ++i)
    if (records_[i].name() == name) return static_cast<int>(i);
  return -1;
}

bool StyleList::add(std::string_view name, std::string_view fontName, int32_t size, uint32_t color, bool bold,
                    bool italic, bool underline) {
  // Names must be unique; a duplicate is refused and the list does not change.
  if (indexOf(name) >= 0) return false;
  StyleRecord r;
  r.setName(name);
  r.setFontName(fontName);
  r.setSize(size);
  r.setColor(color);
  r.setBold(bold);
  r.setItalic(italic);
  r.setUnderline(underline);
  records_.push_back(r);
  // std::string compares bytes as unsigned and puts a prefix first.
  std::stable_sort(records_.begin(), records_.end(),
                   [](const StyleRecord &a, const StyleRecord &b) { return a.name() < b.name(); });
  return true;
}

void StyleList::deleteStyle(std::string_view name) {
  const int i = indexOf(name);
  // An unknown name is ignored, and only the first match is removed.
  if (i >= 0) records_.erase(records_.begin() + i);
}

QM_REGISTER_MODULE_BOX(TStyles);

QStringList TStyles::readNames() const {
  QStringList out;
  for (const std::string &name : names()) out << fromAnsi(name);
  return out;
}

std::vector<std::string> StyleList::names() const {
  std::vector<std::string> out;
  out.reserve(records_.size());
  for (const StyleRecord &r : records_) out.push_back(r.name());
  return out;
}

}  // namespace qm
