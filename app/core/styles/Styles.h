#pragma once
// The list of named text styles and the styles file that holds it, and the
// component that carries such a list in a layout.
//
// The file lies in the program's folder (a file name is relative to it): a
// 14-byte signature (the byte 13 and "QM STYLES 1.0"), a signed 32-bit count
// and that many 444-byte style records. A file with another start reads as an
// empty list, and so does a file that does not exist: the Styles Editor is
// the only way to create one.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/containers/ModuleBox.h"
#include "app/core/model/StyleRecord.h"

class QIODevice;

namespace qm {

class StyleList {
 public:
  static constexpr const char *kDefaultFileName = "quartzmint.qms";

  // Program folder + fileName.
  static QString pathOf(const QString &fileName);

  // Replaces the list by the file's records, in file order. A file that
  // exists but cannot be opened raises EFOpenError "Cannot open file <path>"
  // and leaves the list empty.
  void loadFromFile(const QString &fileName);
  // Atomic: raises EFCreateError "Cannot create file <path>" and keeps the
  // older file when it cannot be written.
  void saveToFile(const QString &fileName) const;

  // Reads only the records the data holds, however large its count; a last
  // partial record is completed with zeros.
  void loadFromDevice(QIODevice &in);
  // The file's bytes; every record's reserved bytes (144 to 443) are zero.
  std::vector<uint8_t> saveToBytes() const;

  int count() const { return static_cast<int>(records_.size()); }
  // Valid until the list changes. Raises EListError
  // "List index out of bounds (<index>)".
  const StyleRecord &getStyle(int index) const;
  // The index of the first style named exactly `name`, or -1.
  int indexOf(std::string_view name) const;

  // False, changing nothing, when a style is named exactly `name` (uncut).
  // Otherwise appends a record with the name cut to 80 bytes and the font
  // name to 50, and sorts the list by byte order of the names.
  bool add(std::string_view name, std::string_view fontName, int32_t size, uint32_t color, bool bold, bool italic,
           bool underline);
  // Removes the first style named exactly `name`; no match changes nothing.
  void deleteStyle(std::string_view name);

  // The style names in list order.
  std::vector<std::string> names() const;

 private:
  std::vector<StyleRecord> records_;
};

// The style list as a non-visual component of a layout ("stlNormal" of the
// style chooser and the Styles Editor); its own layout holds only its design
// place and size.
class TStyles : public TModuleBox, public StyleList {
  Q_OBJECT
  // The style names in list order, as the user reads them.
  Q_PROPERTY(QStringList Names READ readNames)

 public:
  using TModuleBox::TModuleBox;

  QStringList readNames() const;
};

}  // namespace qm
