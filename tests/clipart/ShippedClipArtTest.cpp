#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "platform/io/FileIO.h"
#include "platform/io/FileSearch.h"
#include "platform/picture/Jpeg.h"
#include "support/QtPrinters.h"

namespace qm {
namespace {

// The build's program folder holds the generated backgrounds: each one a
// JPEG of the size its name gives, with an edge unlike its middle.
TEST(ShippedClipArt, EveryFileIsAJpegOfItsNamedSize) {
  const QString folder = QStringLiteral(QM_PROGRAM_DIR "/CLIPART/BUTTONS/");
  const QStringList names = listFiles(folder);
  EXPECT_GE(names.size(), 8);
  const QRegularExpression sized(QStringLiteral("^[a-z]+_[a-z]+_(\\d+)x(\\d+)\\.jpg$"));
  for (const QString &name : names) {
    SCOPED_TRACE(name.toStdString());
    const auto m = sized.match(name);
    ASSERT_TRUE(m.hasMatch());
    const std::vector<uint8_t> bytes = readWholeFile(folder + name);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    const QImage img = decompressJpeg(bytes);
    EXPECT_EQ(img.width(), m.captured(1).toInt());
    EXPECT_EQ(img.height(), m.captured(2).toInt());
    EXPECT_NE(img.pixel(0, 0), img.pixel(img.width() / 2, img.height() / 2)) << "a flat picture";
  }
}

}  // namespace
}  // namespace qm
