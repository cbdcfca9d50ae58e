#pragma once
// The picture formats known by file extension. Codecs register at start-up
// (the GIF codec as "GIF", "GIF Image") and unregister at exit; bitmaps
// ("BMP") and JPEG pictures ("JPG", "JPEG") are always known. Extensions
// are given without the dot and compare without ASCII case. Codecs also
// name the clipboard formats that carry their stream.
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/picture/Graphic.h"

class QMimeData;

namespace qm {

using GraphicFactory = std::function<std::unique_ptr<TGraphic>()>;

struct PictureFormat {
  std::string extension;  // upper case, no dot
  std::string description;
  GraphicFactory create;
};

class PictureFormats {
 public:
  // A later registration of the same extension replaces the earlier one.
  static void registerFileFormat(std::string_view extension, std::string_view description, GraphicFactory create);
  static void unregisterFileFormat(std::string_view extension);

  static std::optional<PictureFormat> find(std::string_view extension);
  // In order of registration.
  static std::vector<PictureFormat> formats();

  // A new graphic of the kind that the file's extension names, read from the
  // file. Unknown extension: EInvalidGraphic "Unknown picture file extension (.ext)".
  static std::unique_ptr<TGraphic> loadFromFile(const QString &fileName);

  // A clipboard format (a MIME type or a name such as "GIF Image") whose
  // data is a graphic's whole stream. A later registration of the same name
  // replaces the earlier one.
  static void registerClipboardFormat(std::string_view format, GraphicFactory create);
  static void unregisterClipboardFormat(std::string_view format);
  static bool hasClipboardFormat(std::string_view format);
  // A new graphic read from the first registered format that `data` holds;
  // null when it holds none of them.
  static std::unique_ptr<TGraphic> loadFromClipboard(const QMimeData &data);
};

}  // namespace qm
