#pragma once
// Projects of pictures of noise, which compress as badly as a photo, as the
// benchmarks save, open and publish them.
#include <QImage>
#include <memory>
#include <random>
#include <string>

#include "app/model/Project.h"
#include "platform/picture/Bitmap.h"

namespace qm::bench {

// Adds `count` objects of w x h ("Picture 0", ...), spread over `folders`
// new folders (none: all in no folder); the same pixels every run.
template <class Object>
void addNoisyPictures(TProject &project, int count, int w, int h, PixelFormat format, int folders = 0) {
  for (int f = 0; f < folders; ++f) project.addGroup("Folder " + std::to_string(f));
  QImage img(w, h, QImage::Format_RGB32);
  std::mt19937 rng(3);
  for (int i = 0; i < count; ++i) {
    for (int y = 0; y < h; ++y) {
      auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
      for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | (uint32_t(rng()) & 0xFFFFFF);
    }
    auto object = std::make_unique<Object>();
    object->Name = "Picture " + std::to_string(i);
    object->Bitmap.assign(img, format);
    project.addObject(folders ? "Folder " + std::to_string(i % folders) : std::string(), std::move(object));
  }
}

}  // namespace qm::bench
