/*
 * Turns a bitmap into a GIF, JPEG or BMP file, either as bytes in memory or written straight to a
 * named file. Both paths share the same two conversion helpers, so the bytes returned for a format
 * match what that format's file writer saves.
 */
#include "app/export/ImageWriters.h"

#include <memory>

#include "gif/GIFPicture.h"
#include "platform/picture/Bitmap.h"
#include "platform/picture/Jpeg.h"

namespace qm {

QString imageFileExtension(ImageFileFormat format) {
  switch (format) {
    case ImageFileFormat::JPEG: return QStringLiteral(".jpg");
    case ImageFileFormat::GIF: return QStringLiteral(".gif");
    case ImageFileFormat::BMP: break;
  }
  // BMP and any value outside the enum both end here, so every format yields some extension.
  return QStringLiteral(".bmp");
}

namespace {

TJPEGImage jpegOf(const TBitmap &bitmap) {
  TJPEGImage jpeg;
  jpeg.assign(bitmap);
  return jpeg;
}

std::unique_ptr<gif::TGIFPicture> gifOf(TBitmap &bitmap) {
  auto picture = std::make_unique<gif::TGIFPicture>();
  // The bitmap is taken non-const because the GIF codec may reduce it while copying.
  picture->copyFrom(bitmap);
  return picture;
}

}  // namespace

std::vector<uint8_t> imageFileBytes(TBitmap &bitmap, ImageFileFormat format) {
  switch (format) {
    case ImageFileFormat::JPEG: return jpegOf(bitmap).saveToBytes();
    case ImageFileFormat::GIF: return gifOf(bitmap)->saveToBytes();
    case ImageFileFormat::BMP: break;
  }
  return bitmap.saveToBytes();
}

void SaveAsBMPFile(const TBitmap &bitmap, const QString &fileName) { bitmap.saveToFile(fileName); }

void SaveAsJPEGFile(const TBitmap &bitmap, const QString &fileName) { jpegOf(bitmap).saveToFile(fileName); }

void SaveAsGIFFile(TBitmap &bitmap, const QString &fileName) { gifOf(bitmap)->saveToFile(fileName); }

void SaveAsImageFile(TBitmap &bitmap, const QString &fileName, ImageFileFormat format) {
  switch (format) {
    case ImageFileFormat::BMP: SaveAsBMPFile(bitmap, fileName); break;
    case ImageFileFormat::JPEG: SaveAsJPEGFile(bitmap, fileName); break;
    // A value outside the enum matches no case and writes nothing.
    case ImageFileFormat::GIF: SaveAsGIFFile(bitmap, fileName); break;
  }
}

}  // namespace qm
