/*
 * Builds styles files for tests byte by byte, with length-prefixed texts and little-endian numbers
 * at fixed offsets, and gives each fixture test a fresh program folder by pointing QUARTZMINT_HOME
 * at a temporary folder and restoring the variable afterwards.
 */
#include "support/StylesFiles.h"

#include <QFile>

namespace qm::test {

namespace {

// A length byte, then the characters: "Head" puts 4 at `at` and the letters in the four bytes
// after it; the text must fit before the next field.
void putText(Bytes &rec, size_t at, const std::string &text) {
  rec[at] = static_cast<uint8_t>(text.size());
  std::copy(text.begin(), text.end(), rec.begin() + static_cast<std::ptrdiff_t>(at + 1));
}

// Low byte first: 0x01020304 is written as 04 03 02 01.
void putU32(Bytes &out, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

Bytes recordBytes(const std::string &name, const std::string &font, int32_t size, uint32_t color, uint8_t bold,
                  uint8_t italic, uint8_t underline) {
  Bytes rec(444, 0);
  putText(rec, 0, name);
  putText(rec, 81, font);
  // A negative size keeps its two's-complement bits: -9 is written as F7 FF FF FF.
  putU32(rec, 132, static_cast<uint32_t>(size));
  putU32(rec, 136, color);
  rec[140] = bold;
  rec[141] = italic;
  rec[142] = underline;
  return rec;
}

Bytes stylesFile(const std::vector<Bytes> &records, std::optional<int32_t> count) {
  // The 13-character signature after its length byte fills offsets 0 to 13; the four zeros take
  // the count.
  Bytes out = {13, 'Q', 'M', ' ', 'S', 'T', 'Y', 'L', 'E', 'S', ' ', '1', '.', '0', 0, 0, 0, 0};
  putU32(out, 14, static_cast<uint32_t>(count.value_or(static_cast<int32_t>(records.size()))));
  for (const Bytes &r : records) out.insert(out.end(), r.begin(), r.end());
  return out;
}

void ProgramFolderTest::SetUp() {
  ASSERT_TRUE(home.isValid());
  hadHome_ = qEnvironmentVariableIsSet("QUARTZMINT_HOME");
  savedHome_ = qgetenv("QUARTZMINT_HOME");
  qputenv("QUARTZMINT_HOME", QFile::encodeName(home.path()));
}

void ProgramFolderTest::TearDown() {
  if (hadHome_) qputenv("QUARTZMINT_HOME", savedHome_);
  else qunsetenv("QUARTZMINT_HOME");
}

void ProgramFolderTest::writeFile(const QString &name, const Bytes &bytes) {
  QFile f(home.filePath(name));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(reinterpret_cast<const char *>(bytes.data()), static_cast<qint64>(bytes.size())),
            static_cast<qint64>(bytes.size()));
}

Bytes ProgramFolderTest::readFile(const QString &name) {
  QFile f(home.filePath(name));
  if (!f.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "cannot read " << name.toStdString();
    // Reported but not fatal: the test goes on with empty bytes.
    return {};
  }
  const QByteArray all = f.readAll();
  return Bytes(all.begin(), all.end());
}

}  // namespace qm::test
