/*
 * Loads saved projects that have been round-tripped, cut at every offset, randomly overwritten,
 * given huge length fields, or filled with pictures that announce far more pixels than they hold.
 * Every damaged load must either succeed or throw one of three named errors, and loadDamaged
 * applies that rule wherever either outcome is allowed.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "model/FiveKindsProject.h"

namespace qm {
namespace {

using namespace qm::test;

const RecordForm kForms[] = {RecordForm::Full, RecordForm::Old};

// Loads damaged bytes; a failure must be one of the reader's named errors.
void loadDamaged(const Bytes &bytes, RecordForm form, const char *what, size_t at) {
  // An exception not derived from Exception escapes this catch and fails the test.
  static const std::set<QString> named = {"Stream read error", "Bitmap image is not valid", "Error file format."};
  TProject p;
  try {
    p.loadFromBytes(bytes, form);
  } catch (const Exception &e) {
    EXPECT_TRUE(named.count(e.message())) << what << " at " << at << ": " << e.what();
  }
}

TEST(FiveKindsProject, SavedLoadedAndSavedAgainGivesTheSameBytes) {
  for (RecordForm form : kForms) {
    TProject p;
    fillFiveKinds(p);
    const Bytes first = p.saveToBytes(form);
    TProject q;
    q.loadFromBytes(first, form);
    ASSERT_EQ(q.objects().size(), 5u);
    EXPECT_EQ(q.objects()[0]->Name, "Go");
    EXPECT_EQ(q.objects()[4]->Name, "Pg");
    if (form == RecordForm::Full) {
      EXPECT_EQ(q.groups(), (std::vector<std::string>{"Buttons", "Misc"}));
      EXPECT_EQ(q.objects()[3]->Group, "Misc");
      const auto &button = dynamic_cast<const TqmButton &>(*q.objects()[0]);
      EXPECT_EQ(button.Color, 0x80000008u);
      EXPECT_EQ(button.Caption, "Go!");
      EXPECT_EQ(button.Style.name(), "H");
    } else {
      // The Old form holds no groups and no button colour, so the defaults come back.
      EXPECT_TRUE(q.groups().empty());
      EXPECT_EQ(q.objects()[3]->Group, "");
      EXPECT_EQ(dynamic_cast<const TqmButton &>(*q.objects()[0]).Color, 0x00FFFFFFu);
    }
    const auto &image = dynamic_cast<const TqmImage &>(*q.objects()[2]);
    EXPECT_EQ(image.Bitmap.width(), 1);
    // The image's 7, 8, 9 pixel shows that pictures stay with their own objects.
    EXPECT_EQ(image.Bitmap.image().pixel(0, 0) & 0xFFFFFF, 0x070809u);
    EXPECT_EQ(q.saveToBytes(form), first);
  }
}

TEST(ProjectFile, PicturesLargerThanTheirDataAreRefusedNotAllocated) {
  // An old-form project of labels, each holding 58 bytes of run-length
  // bitmap that announce 8192 x 8192 pixels and end at once.
  const Bytes rle = cat({text("BM"), le32(60), le32(0), le32(58), le32(40), le32(8192), le32(8192), le16(1), le16(8),
                         le32(1), le32(2), zeros(8), le32(1), le32(0), zeros(4), Bytes{0, 1}});
  Bytes file = cat({str8("QUARTZMINT STORAGE"), le32(40)});
  // Each record is kind code 2, a label, with a short name and the same picture, which keeps all
  // 40 records small.
  for (int i = 0; i < 40; ++i) file = cat({file, le32(2), str8("L" + std::to_string(i)), rle});
  // Each picture claims 8192 x 8192 = 67,108,864 pixels, about 2.5 GiB over 40 records at one byte
  // per pixel, from a file under 3000 bytes.
  ASSERT_LT(file.size(), 3000u);
  TProject p;
  try {
    p.loadFromBytes(file, RecordForm::Old);
    ADD_FAILURE() << "loaded";
  } catch (const Exception &e) {
    EXPECT_EQ(e.message(), "Bitmap image is not valid");
  }
  // A failed load leaves the project with no objects.
  EXPECT_TRUE(p.objects().empty());
}

TEST(FiveKindsProject, CutAtEveryOffsetGivesANamedError) {
  for (RecordForm form : kForms) {
    TProject p;
    fillFiveKinds(p);
    const Bytes whole = p.saveToBytes(form);
    for (size_t cut = 0; cut < whole.size(); ++cut) {
      const Bytes part(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
      TProject q;
      try {
        q.loadFromBytes(part, form);
        ADD_FAILURE() << "loaded when cut at " << cut;
      } catch (const Exception &e) {
        const QString m = e.message();
        EXPECT_TRUE(m == "Stream read error" || m == "Bitmap image is not valid" || m == "Error file format.")
            << cut << ": " << e.what();
      }
    }
  }
}

TEST(FiveKindsProject, RandomDamageGivesANamedErrorOrAProject) {
  // A fixed seed keeps the damage the same on every run.
  std::mt19937 rng(20261212);
  for (RecordForm form : kForms) {
    TProject p;
    fillFiveKinds(p);
    const Bytes whole = p.saveToBytes(form);
    std::uniform_int_distribution<size_t> pos(0, whole.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255), count(1, 8);
    for (size_t round = 0; round < 3000; ++round) {
      Bytes damaged = whole;
      // Between one and eight bytes are overwritten per round, and a position may be hit more than
      // once.
      for (int n = count(rng); n > 0; --n) damaged[pos(rng)] = uint8_t(byte(rng));
      loadDamaged(damaged, form, "random", round);
    }
    // Lengths and counts made huge must not allocate or run past the end.
    for (size_t at = 0; at + 4 <= whole.size(); ++at) {
      Bytes damaged = whole;
      // Writes FF FF FF 7F at each offset in turn, which reads little-endian as 0x7FFFFFFF, the
      // largest positive 32-bit value.
      for (size_t i = 0; i < 4; ++i) damaged[at + i] = i == 3 ? 0x7F : 0xFF;
      loadDamaged(damaged, form, "huge value", at);
    }
  }
}

}  // namespace
}  // namespace qm
