#pragma once
// Styles files built byte by byte for tests, and a fixture whose program
// folder is a fresh temporary folder (QUARTZMINT_HOME).
#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qm::test {

using Bytes = std::vector<uint8_t>;

// One 444-byte style record with its fields at their offsets; every other
// byte zero.
Bytes recordBytes(const std::string &name, const std::string &font, int32_t size, uint32_t color, uint8_t bold,
                  uint8_t italic, uint8_t underline);

// The signature, the count (the number of records unless given) and the
// records' bytes.
Bytes stylesFile(const std::vector<Bytes> &records, std::optional<int32_t> count = std::nullopt);

class ProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Files relative to the program folder.
  void writeFile(const QString &name, const Bytes &bytes);
  Bytes readFile(const QString &name);

  QTemporaryDir home;

 private:
  QByteArray savedHome_;
  bool hadHome_ = false;
};

}  // namespace qm::test
