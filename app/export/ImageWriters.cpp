#include "app/export/ImageWriters.h"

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
  return QStringLiteral(".bmp");
}

void SaveAsBMPFile(const TBitmap &bitmap, const QString &fileName) { bitmap.saveToFile(fileName); }

void SaveAsJPEGFile(const TBitmap &bitmap, const QString &fileName) {
  TJPEGImage jpeg;
  jpeg.assign(bitmap);
  jpeg.saveToFile(fileName);
}

void SaveAsGIFFile(TBitmap &bitmap, const QString &fileName) {
  gif::TGIFPicture picture;
  picture.copyFrom(bitmap);
  picture.saveToFile(fileName);
}

void SaveAsImageFile(TBitmap &bitmap, const QString &fileName, ImageFileFormat format) {
  switch (format) {
    case ImageFileFormat::BMP: SaveAsBMPFile(bitmap, fileName); break;
    case ImageFileFormat::JPEG: SaveAsJPEGFile(bitmap, fileName); break;
    case ImageFileFormat::GIF: SaveAsGIFFile(bitmap, fileName); break;
  }
}

}  // namespace qm
