/*
 * fillFiveKinds builds the project through the model's group and object calls, and fiveKindsFull
 * and fiveKindsOld spell out the exact file for the two record forms, so a saved project can be
 * compared byte for byte. The Full form uses four-byte counts and carries the group list, group
 * names, reserved blocks, colours, styles and captions. The Old form uses one-byte counts and
 * keeps only names, pictures and the texts of the later kinds.
 */
#pragma once
// A project holding one object of each kind, two groups and an object in no
// group, with the bytes its file must hold, built by hand.
#include <memory>

#include "app/core/model/QmBanner.h"
#include "app/core/model/QmButton.h"
#include "app/core/model/QmImage.h"
#include "app/core/model/QmLabel.h"
#include "app/core/model/QmPage.h"
#include "app/model/Project.h"
#include "model/RecordBytes.h"

namespace qm::test {

// A distinct colour for each object lets a loaded picture be traced back to its object.
inline TBitmap onePixel(uint8_t r, uint8_t g, uint8_t b) {
  TBitmap bmp(1, 1);
  bmp.edit().setPixel(0, 0, qRgb(r, g, b));
  return bmp;
}

inline void fillFiveKinds(TProject &p) {
  // The group list is stored in this order as CRLF-terminated lines, as the expected bytes show;
  // an empty group name puts an object in no group.
  p.addGroup("Buttons");
  p.addGroup("Misc");
  auto button = std::make_unique<TqmButton>();
  button->Name = "Go";
  button->Caption = "Go!";
  button->Color = 0x80000008;
  button->Style.setName("H");
  button->setBitmap(onePixel(1, 2, 3));
  p.addObject("Buttons", std::move(button));
  auto label = std::make_unique<TqmLabel>();
  label->Name = "Lb";
  label->Caption = "Hi";
  label->setBitmap(onePixel(4, 5, 6));
  p.addObject("Misc", std::move(label));
  auto image = std::make_unique<TqmImage>();
  image->Name = "Im";
  image->setBitmap(onePixel(7, 8, 9));
  p.addObject("", std::move(image));
  auto banner = std::make_unique<TqmBanner>();
  banner->Name = "Bn";
  banner->ReservedText = "r";
  banner->setBitmap(onePixel(10, 11, 12));
  p.addObject("Misc", std::move(banner));
  auto page = std::make_unique<TqmPage>();
  page->Name = "Pg";
  page->HTML = "<html>\r\n</html>";
  p.addObject("", std::move(page));
}

inline Bytes fiveKindsFull() {
  Bytes style(444, 0);
  // The style's name sits at its start as a one-byte count followed by its characters; the rest of
  // the 444 bytes stay zero.
  style[0] = 1;
  style[1] = 'H';
  // Every kind's Full record opens with its name, its group and 1024 zero reserved bytes.
  auto base = [](const char *name, const char *group) { return cat({str32(name), str32(group), zeros(1024)}); };
  // Kind codes 1 to 5 precede the records in the order the objects were added. 0x80000008 appears
  // low byte first as 08 00 00 80, and the label's default colour appears as FF FF FF 00.
  return cat({
      // clang-format off
      str32("QUARTZMINT STORAGE"), str32("Buttons\r\nMisc\r\n"), le32(5),
      le32(1), base("Go", "Buttons"), bmp1x1(1, 2, 3), style, Bytes{0x08, 0, 0, 0x80}, le32(0),
      str32(""), str32("Go!"), Bytes{0}, zeros(1024),
      le32(2), base("Lb", "Misc"), bmp1x1(4, 5, 6), zeros(444), Bytes{0xFF, 0xFF, 0xFF, 0},
      str32(""), str32("Hi"), Bytes{0}, zeros(1024),
      le32(3), base("Im", ""), bmp1x1(7, 8, 9), str32(""), zeros(1024),
      le32(4), base("Bn", "Misc"), bmp1x1(10, 11, 12), str32("r"), zeros(1024),
      le32(5), base("Pg", ""), str32(""), str32("<html>\r\n</html>"), zeros(1024),
  });
}

inline Bytes fiveKindsOld() {
  // Buttons and labels keep only their name and picture here, and no group list is written.
  return cat({
      str8("QUARTZMINT STORAGE"), le32(5),
      le32(1), str8("Go"), bmp1x1(1, 2, 3),
      le32(2), str8("Lb"), bmp1x1(4, 5, 6),
      le32(3), str8("Im"), bmp1x1(7, 8, 9), str8(""), zeros(1024),
      le32(4), str8("Bn"), bmp1x1(10, 11, 12), str8("r"), zeros(1024),
      le32(5), str8("Pg"), str8(""), str8("<html>\r\n</html>"), zeros(1024),
      // clang-format on
  });
}

}  // namespace qm::test
