/*
 * A process-wide registry maps upper-cased file extensions and clipboard format names to factories
 * that create empty graphics; it starts with BMP, JPG and JPEG. Every public call takes the one
 * mutex for its lookup or change only. The two load calls copy the entry they need under the lock,
 * then create and read the graphic after releasing it, so a factory or loader may call back into
 * the registry without deadlocking.
 */
#include "platform/picture/PictureFormats.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <algorithm>
#include <mutex>

#include "platform/base/Exceptions.h"
#include "platform/picture/Bitmap.h"
#include "platform/picture/Jpeg.h"
#include "platform/text/StringList.h"

namespace qm {
namespace {

struct ClipboardFormat {
  std::string name;
  GraphicFactory create;
};

// Both lists keep registration order; a replaced entry keeps its place.
struct Registry {
  std::mutex lock;
  std::vector<PictureFormat> formats;
  std::vector<ClipboardFormat> clipboard;

  Registry() {
    formats.push_back({"BMP", "Bitmaps", [] { return std::make_unique<TBitmap>(); }});
    formats.push_back({"JPG", "JPEG Image File", [] { return std::make_unique<TJPEGImage>(); }});
    formats.push_back({"JPEG", "JPEG Image File", [] { return std::make_unique<TJPEGImage>(); }});
  }
  // Compares exactly, so callers upper-case the extension first; clipboard names below are
  // compared as given, with case.
  auto at(const std::string &ext) {
    return std::find_if(formats.begin(), formats.end(), [&](const PictureFormat &f) { return f.extension == ext; });
  }
  auto clipboardAt(std::string_view name) {
    return std::find_if(clipboard.begin(), clipboard.end(), [&](const ClipboardFormat &f) { return f.name == name; });
  }
};

// Built on the first call; C++ makes that first construction thread-safe.
Registry &registry() {
  static Registry r;
  return r;
}

}  // namespace

void PictureFormats::registerFileFormat(std::string_view extension, std::string_view description,
                                        GraphicFactory create) {
  Registry &r = registry();
  std::lock_guard guard(r.lock);
  // Stored upper-cased so that "jpg", "Jpg" and "JPG" all reach the same entry.
  PictureFormat f{upperCase(extension), std::string(description), std::move(create)};
  auto it = r.at(f.extension);
  // Overwriting in place keeps the first registration's position in formats().
  if (it != r.formats.end()) *it = std::move(f);
  else r.formats.push_back(std::move(f));
}

void PictureFormats::unregisterFileFormat(std::string_view extension) {
  Registry &r = registry();
  std::lock_guard guard(r.lock);
  auto it = r.at(upperCase(extension));
  if (it != r.formats.end()) r.formats.erase(it);
}

std::optional<PictureFormat> PictureFormats::find(std::string_view extension) {
  Registry &r = registry();
  std::lock_guard guard(r.lock);
  auto it = r.at(upperCase(extension));
  if (it == r.formats.end()) return std::nullopt;
  // A copy, so the caller's factory stays usable even if the format is unregistered afterwards.
  return *it;
}

std::vector<PictureFormat> PictureFormats::formats() {
  Registry &r = registry();
  std::lock_guard guard(r.lock);
  return r.formats;
}

std::unique_ptr<TGraphic> PictureFormats::loadFromFile(const QString &fileName) {
  const QString suffix = QFileInfo(fileName).suffix();
  // The suffix after the last dot, in the local file-name encoding; a name without a dot gives an
  // empty suffix, which matches nothing registered here.
  const std::optional<PictureFormat> format = find(QFile::encodeName(suffix).toStdString());
  if (!format || !format->create)
    throw EInvalidGraphic(QStringLiteral("Unknown picture file extension (.%1)").arg(suffix));
  std::unique_ptr<TGraphic> graphic = format->create();
  // If reading throws, the unique_ptr frees the new graphic as the exception leaves.
  graphic->loadFromFile(fileName);
  return graphic;
}

void PictureFormats::registerClipboardFormat(std::string_view format, GraphicFactory create) {
  Registry &r = registry();
  std::lock_guard guard(r.lock);
  auto it = r.clipboardAt(format);
  // Only the factory changes; the name keeps its place in the search order.
  if (it != r.clipboard.end()) it->create = std::move(create);
  else r.clipboard.push_back({std::string(format), std::move(create)});
}

void PictureFormats::unregisterClipboardFormat(std::string_view format) {
  Registry &r = registry();
  std::lock_guard guard(r.lock);
  auto it = r.clipboardAt(format);
  if (it != r.clipboard.end()) r.clipboard.erase(it);
}

bool PictureFormats::hasClipboardFormat(std::string_view format) {
  Registry &r = registry();
  std::lock_guard guard(r.lock);
  return r.clipboardAt(format) != r.clipboard.end();
}

std::unique_ptr<TGraphic> PictureFormats::loadFromClipboard(const QMimeData &data) {
  std::vector<ClipboardFormat> formats;
  {
    Registry &r = registry();
    std::lock_guard guard(r.lock);
    // Copied so that factories and readers run without holding the lock.
    formats = r.clipboard;
  }
  // The first registered format present wins; if its reader throws, the exception propagates and
  // later formats are not tried.
  for (const ClipboardFormat &f : formats) {
    const QString name = QString::fromStdString(f.name);
    if (!f.create || !data.hasFormat(name)) continue;
    const QByteArray bytes = data.data(name);
    // The reader views the bytes of `bytes`, which outlives the whole read.
    ByteReader in(std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())));
    std::unique_ptr<TGraphic> graphic = f.create();
    graphic->loadFromStream(in);
    return graphic;
  }
  return nullptr;
}

}  // namespace qm
