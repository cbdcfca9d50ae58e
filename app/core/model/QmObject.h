#pragma once
// The base of every object a project holds: its name, its group and a
// reserved block, and the base part of the object record.
#include <array>
#include <cstdint>
#include <string>

#include "app/core/model/RecordForm.h"
#include "platform/io/ByteStream.h"

namespace qm {

class TBitmap;

// Kind codes written before each record in a project file.
namespace kind {
inline constexpr int32_t Button = 1;
inline constexpr int32_t Label = 2;
inline constexpr int32_t Image = 3;
inline constexpr int32_t Banner = 4;
inline constexpr int32_t Page = 5;
}  // namespace kind

using ReservedBytes = std::array<uint8_t, 1024>;

class TqmObject {
 public:
  virtual ~TqmObject() = default;

  virtual int32_t kindCode() const = 0;

  // The picture the object holds; null for a kind without one (a page).
  virtual TBitmap *picture() { return nullptr; }
  virtual const TBitmap *picture() const { return nullptr; }

  // The whole record in the given form: the base part, then the kind's fields.
  virtual void saveToStream(ByteWriter &out, RecordForm form) const;
  // Reads the same sequence. On failure the object is left half read: read
  // into a fresh object and assign() it when the whole record was read.
  virtual void loadFromStream(ByteReader &in, RecordForm form);

  // Takes every field of `source`, which must be of the same kind
  // (std::bad_cast otherwise).
  virtual void assign(const TqmObject &source) = 0;

  std::string Name;
  std::string Group;
  ReservedBytes Reserved{};

 protected:
  TqmObject() = default;
  TqmObject(const TqmObject &) = default;
  TqmObject &operator=(const TqmObject &) = default;
};

// Text fields of up to 50 bytes: cut on reading and on writing.
inline constexpr size_t kReservedTextMax = 50;

}  // namespace qm
