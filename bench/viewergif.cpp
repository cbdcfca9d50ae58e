// The viewer's GIF decoder beside the GIF codec's reader on the same file
// (a photo-like picture the codec encodes), and on a file of nothing but
// clear codes, whose time must grow with its size only.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <random>
#include <vector>

#include "gif/GIFPicture.h"
#include "html/images/ViewerGIF.h"

namespace {

std::vector<uint8_t> photoGif(int width, int height) {
  QImage img(width, height, QImage::Format_BGR888);
  std::mt19937 rng(7);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      img.setPixel(x, y, qRgb(x * 255 / width + int(rng() % 9), y * 255 / height, (x + y) % 256));
  qm::TBitmap bmp;
  bmp.assign(img, qm::PixelFormat::Bit24);
  qm::gif::TGIFPicture pic;
  pic.copyFrom(bmp);
  qm::ByteWriter out;
  pic.saveToStream(out);
  return out.take();
}

// One 1x1 frame whose data holds `bytes` bytes of 3-bit clear codes.
std::vector<uint8_t> clearFlood(size_t bytes) {
  std::vector<uint8_t> g = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0,
                            0,   255, 255, 255, ',', 0,   0, 0, 0, 1, 0,    1, 0, 0, 2};
  // 0x24 0x49 0x92 repeat the code 4 (clear at code size 3) eight times.
  const uint8_t pattern[3] = {0x24, 0x49, 0x92};
  for (size_t done = 0; done < bytes;) {
    const size_t n = std::min<size_t>(255, bytes - done);
    g.push_back(uint8_t(n));
    for (size_t i = 0; i < n; ++i) g.push_back(pattern[(done + i) % 3]);
    done += n;
  }
  g.insert(g.end(), {0, ';'});
  return g;
}

void BM_ViewerDecoder(benchmark::State &state) {
  const auto gif = photoGif(int(state.range(0)), int(state.range(0)) * 3 / 4);
  for (auto _ : state) {
    bool notAnimated = false;
    auto picture = qm::TViewerGIF::CreateGifFromStream(gif, notAnimated);
    benchmark::DoNotOptimize(picture);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(gif.size()));
}
BENCHMARK(BM_ViewerDecoder)->Arg(400)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_CodecDecoder(benchmark::State &state) {
  const auto gif = photoGif(int(state.range(0)), int(state.range(0)) * 3 / 4);
  for (auto _ : state) {
    qm::gif::TGIFPicture pic;
    qm::ByteReader in(gif);
    pic.loadFromStream(in);
    benchmark::DoNotOptimize(pic);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(gif.size()));
}
BENCHMARK(BM_CodecDecoder)->Arg(400)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ViewerClearFlood(benchmark::State &state) {
  const auto gif = clearFlood(size_t(state.range(0)));
  for (auto _ : state) {
    bool notAnimated = false;
    auto picture = qm::TViewerGIF::CreateGifFromStream(gif, notAnimated);
    benchmark::DoNotOptimize(picture);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ViewerClearFlood)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
