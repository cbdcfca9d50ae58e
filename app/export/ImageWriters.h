#pragma once
// Writing one picture as a GIF, JPEG or BMP file. Every file is written
// atomically: when a writer fails, an older file of that name stays intact.
#include <QString>
#include <cstdint>
#include <vector>

namespace qm {

class TBitmap;

enum class ImageFileFormat { BMP, JPEG, GIF };

// ".bmp", ".jpg" or ".gif".
QString imageFileExtension(ImageFileFormat format);

// The file's bytes as the writers below save them (GIF reduces `bitmap`).
std::vector<uint8_t> imageFileBytes(TBitmap &bitmap, ImageFileFormat format);

// The bitmap's own BMP bytes.
void SaveAsBMPFile(const TBitmap &bitmap, const QString &fileName);
// libjpeg's defaults: baseline, colour, quality 90.
void SaveAsJPEGFile(const TBitmap &bitmap, const QString &fileName);
// One frame with the codec's default options. The codec reduces the bitmap
// it is handed, so a 16- or 32-bit bitmap is 24-bit afterwards.
void SaveAsGIFFile(TBitmap &bitmap, const QString &fileName);
// One of the three by format.
void SaveAsImageFile(TBitmap &bitmap, const QString &fileName, ImageFileFormat format);

}  // namespace qm
