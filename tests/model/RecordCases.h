/*
 * Holds the expected record bytes for every object kind in both forms. fill gives each field a
 * distinct value, and saved writes the object through saveToStream into a ByteWriter. kRecords
 * pairs each kind and form with a function that returns the bytes that write must produce. The
 * expected bytes are built from the RecordBytes helpers, so a field written out of order or left
 * out shows as a byte mismatch.
 */
#pragma once
// Records of every kind in each form with every field set, and the bytes
// each must be written as, built by hand.
#include <functional>

#include "app/core/model/ObjectFactory.h"
#include "app/core/model/QmBanner.h"
#include "app/core/model/QmButton.h"
#include "app/core/model/QmImage.h"
#include "app/core/model/QmLabel.h"
#include "app/core/model/QmPage.h"
#include "model/RecordBytes.h"

namespace qm::test {

// The writer is local, so each call starts from empty output.
inline Bytes saved(const TqmObject &obj, RecordForm form) {
  ByteWriter w;
  obj.saveToStream(w, form);
  return w.take();
}

// A 1 by 1 bitmap with one red pixel; bmp1x1(255, 0, 0) is the stored form the cases expect for
// it.
inline TBitmap redPixel() {
  TBitmap b(1, 1);
  b.edit().setPixel(0, 0, qRgb(255, 0, 0));
  return b;
}

// Every field set to a value of its own, so a field written out of place shows.
inline void fill(TqmObject &o) {
  o.Name = "Nm";
  o.Group = "Gp";
  // Only the first and last bytes of the reserved block are set, matching block(1024, 0xA1, 0xA2).
  o.Reserved.front() = 0xA1;
  o.Reserved.back() = 0xA2;
  auto common = [](auto &x) {
    x.ReservedText = "rt";
    x.ReservedBlock.front() = 0xB1;
    x.ReservedBlock.back() = 0xB2;
  };
  auto styled = [](auto &x) {
    x.setBitmap(redPixel());
    x.Style.setName("S");
    x.Color = 0x00123456;
    x.ReservedByte = 0x7E;
    x.Caption = "Cap";
  };
  if (auto *b = dynamic_cast<TqmButton *>(&o)) {
    common(*b);
    styled(*b);
    // ReservedValue is written as le32(0xFFFFFFFE), the 32-bit two's complement of -2.
    b->ReservedValue = -2;
  } else if (auto *l = dynamic_cast<TqmLabel *>(&o)) {
    common(*l);
    styled(*l);
  } else if (auto *i = dynamic_cast<TqmImage *>(&o)) {
    common(*i);
    i->setBitmap(redPixel());
  } else if (auto *n = dynamic_cast<TqmBanner *>(&o)) {
    common(*n);
    n->setBitmap(redPixel());
  } else if (auto *p = dynamic_cast<TqmPage *>(&o)) {
    common(*p);
    p->HTML = "<p>\r\n";
  }
}

// A 444-byte style record whose name is "S": length byte 1 at offset 0, the letter at offset 1,
// and all else zero.
inline Bytes styleS() {
  Bytes s(444, 0);
  s[0] = 1;
  s[1] = 'S';
  return s;
}

struct RecordCase {
  const char *what;
  int32_t kind;
  RecordForm form;
  std::function<Bytes()> expected;
};

// The start of every full-form record: name and group with 32-bit lengths, then the reserved block
// with its marked ends.
inline Bytes fullBase() { return cat({str32("Nm"), str32("Gp"), block(1024, 0xA1, 0xA2)}); }
inline Bytes tail() { return block(1024, 0xB1, 0xB2); }

inline const RecordCase kRecords[] = {
    {"button full", kind::Button, RecordForm::Full,
     [] {
       // The button adds le32(0xFFFFFFFE) after the colour, which the label lacks.
       return cat({fullBase(), bmp1x1(255, 0, 0), styleS(), le32(0x00123456), le32(0xFFFFFFFE), str32("rt"),
                   str32("Cap"), Bytes{0x7E}, tail()});
     }},
    {"label full", kind::Label, RecordForm::Full,
     [] {
       return cat(
           {fullBase(), bmp1x1(255, 0, 0), styleS(), le32(0x00123456), str32("rt"), str32("Cap"), Bytes{0x7E}, tail()});
     }},
    {"image full", kind::Image, RecordForm::Full,
     [] {
       return cat({fullBase(), bmp1x1(255, 0, 0), str32("rt"), tail()});
     }},
    {"banner full", kind::Banner, RecordForm::Full,
     [] {
       return cat({fullBase(), bmp1x1(255, 0, 0), str32("rt"), tail()});
     }},
    {"page full", kind::Page, RecordForm::Full,
     // clang-format off
     [] { return cat({fullBase(), str32("rt"), str32("<p>\r\n"), tail()}); }},
    {"button old", kind::Button, RecordForm::Old, [] { return cat({str8("Nm"), bmp1x1(255, 0, 0)}); }},
    {"label old", kind::Label, RecordForm::Old, [] { return cat({str8("Nm"), bmp1x1(255, 0, 0)}); }},
    // clang-format on
    {"image old", kind::Image, RecordForm::Old,
     [] {
       // Old-form images and banners keep name, bitmap, the reserved text with a one-byte length,
       // and the tail. The old buttons and labels above keep only name and bitmap; no old record
       // holds a group.
       return cat({str8("Nm"), bmp1x1(255, 0, 0), str8("rt"), tail()});
     }},
    {"banner old", kind::Banner, RecordForm::Old,
     [] {
       return cat({str8("Nm"), bmp1x1(255, 0, 0), str8("rt"), tail()});
     }},
    {"page old", kind::Page, RecordForm::Old,
     [] {
       return cat({str8("Nm"), str8("rt"), str8("<p>\r\n"), tail()});
     }},
};

}  // namespace qm::test
