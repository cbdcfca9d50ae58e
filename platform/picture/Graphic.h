#pragma once
// The base of every picture kind (bitmaps, JPEG pictures, the GIF codec's
// picture): stream reading and writing, size, drawing. The picture-format
// registry (PictureFormats.h) creates graphics of this kind by extension.
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/io/ByteStream.h"

class QPainter;
class QRect;

namespace qm {

class TGraphic {
 public:
  virtual ~TGraphic() = default;

  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual bool isEmpty() const = 0;

  // Reading raises the kind's exceptions and leaves the graphic unchanged
  // on failure.
  virtual void loadFromStream(ByteReader &in) = 0;
  virtual void saveToStream(ByteWriter &out) const = 0;
  // Draws the whole picture scaled into `rect`.
  virtual void draw(QPainter &painter, const QRect &rect) const = 0;

  std::vector<uint8_t> saveToBytes() const;
  // Whole file through loadFromStream; EFOpenError when it cannot be read.
  void loadFromFile(const QString &fileName);
  // Atomic save of saveToStream's bytes; EFCreateError when it cannot be written.
  void saveToFile(const QString &fileName) const;

 protected:
  TGraphic() = default;
  TGraphic(const TGraphic &) = default;
  TGraphic &operator=(const TGraphic &) = default;
};

}  // namespace qm
