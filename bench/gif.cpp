// GIF speed on three 12-megapixel pictures (photo-like, noise, flat):
// our reduction + encoding and our decoding, then the same work by PIL and
// giflib's gif2rgb on the same pictures, printed as ratios (above 1: we
// are faster). The peers' times include their process start.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "gif/GIFPicture.h"

namespace {

// 4000 by 3000 pixels, about 12 megapixels.
constexpr int kWidth = 4000, kHeight = 3000;
// The index is the picture kind that makePicture and the benchmark ranges use.
const char *const kKinds[] = {"photo", "noise", "flat"};

qm::TBitmap makePicture(int kind) {
  QImage img(kWidth, kHeight, QImage::Format_BGR888);
  // Fixed seed, so each run sees the same pixels.
  std::mt19937 rng(42);
  for (int y = 0; y < kHeight; ++y) {
    uint8_t *p = img.scanLine(y);
    for (int x = 0; x < kWidth; ++x, p += 3) {
      int r, g, b;
      if (kind == 0) {  // gradients with a little noise
        // The gradient plus noise of up to 6 can exceed 255. For x = 3999, 3999*255/4000 = 254,
        // plus 6 gives 260, which is clamped below.
        r = x * 255 / kWidth + int(rng() % 7);
        g = y * 255 / kHeight + int(rng() % 7);
        b = (x + y) * 255 / (kWidth + kHeight) + int(rng() % 7);
      } else if (kind == 1) {
        const uint32_t v = rng();
        r = int(v & 0xFF), g = int((v >> 8) & 0xFF), b = int((v >> 16) & 0xFF);
      } else {
        r = 40, g = 120, b = 200;
      }
      // Format_BGR888 stores blue, green, red in byte order.
      p[0] = uint8_t(std::min(b, 255));
      p[1] = uint8_t(std::min(g, 255));
      p[2] = uint8_t(std::min(r, 255));
    }
  }
  qm::TBitmap bmp;
  bmp.assign(img, qm::PixelFormat::Bit24);
  return bmp;
}

// Times the full path from bitmap to GIF bytes in memory, colour reduction included.
std::vector<uint8_t> encode(qm::TBitmap &bmp) {
  qm::gif::TGIFPicture pic;
  pic.copyFrom(bmp);
  qm::ByteWriter out;
  pic.saveToStream(out);
  return out.take();
}

void decode(const std::vector<uint8_t> &bytes) {
  qm::gif::TGIFPicture pic;
  qm::ByteReader in(bytes);
  pic.loadFromStream(in);
  // Touching the first frame's pixels keeps the decode from being optimized away.
  benchmark::DoNotOptimize(pic.images().frames(0).data().data());
}

struct Data {
  qm::TBitmap bitmap;
  std::vector<uint8_t> gif;
};

// Built on first use for each kind and shared by the benchmarks and comparePeers; an empty gif
// marks a kind that is not built yet.
Data &data(int kind) {
  static Data d[3];
  if (d[kind].gif.empty()) {
    d[kind].bitmap = makePicture(kind);
    d[kind].gif = encode(d[kind].bitmap);
  }
  return d[kind];
}

void BM_ReduceAndEncode(benchmark::State &state) {
  Data &d = data(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(encode(d.bitmap));
  state.SetLabel(kKinds[state.range(0)]);
  // Counts pixels, so the reported rate is pixels per second.
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
// Runs kinds 0 to 2, each for at least one second.
BENCHMARK(BM_ReduceAndEncode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_Decode(benchmark::State &state) {
  Data &d = data(int(state.range(0)));
  for (auto _ : state) decode(d.gif);
  state.SetLabel(kKinds[state.range(0)]);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_Decode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Keeps the fastest of the runs, which filters out one-off delays.
template <typename F>
double bestSeconds(F &&f, int runs = 3) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

void writeFile(const std::string &path, const std::vector<uint8_t> &bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

// PIL's best time over three runs, measured inside Python.
double pilSeconds(const std::string &ppm, const std::string &gif, bool encoding) {
  // Python times only the work after the input is loaded, so the interpreter start and file read
  // are left out. Encoding maps onto the web palette without dithering and writes to memory.
  const std::string script =
      "import io, sys, time\nfrom PIL import Image\n"
      "best = 1e9\n"
      "for _ in range(3):\n" +
      std::string(encoding ? "    im = Image.open('" + ppm + "'); im.load()\n"
                             "    t = time.perf_counter()\n"
                             "    p = im.convert('P', palette=Image.Palette.WEB, dither=Image.Dither.NONE)\n"
                             "    p.save(io.BytesIO(), 'GIF')\n"
                           : "    data = open('" + gif + "', 'rb').read()\n"
                             "    t = time.perf_counter()\n"
                             "    Image.open(io.BytesIO(data)).load()\n") +
      "    best = min(best, time.perf_counter() - t)\n"
      "print(best)\n";
  // One fixed script path, overwritten on each call.
  const std::string path = "/tmp/qm_bench_gif.py";
  std::ofstream(path) << script;
  FILE *p = popen(("/usr/bin/python3 " + path).c_str(), "r");
  // 0 marks a failed run, which then prints as a ratio of 0.
  if (!p) return 0;
  char buf[64] = {};
  // The script prints one number; only the first line is read.
  const bool ok = fgets(buf, sizeof buf, p) != nullptr;
  pclose(p);
  return ok ? std::atof(buf) : 0;
}

void comparePeers() {
  std::printf("\n%-6s %12s %12s %8s | %12s %12s %8s\n", "image", "ours enc s", "PIL enc s", "ratio", "ours dec s",
              "gif2rgb s", "ratio");
  for (int kind = 0; kind < 3; ++kind) {
    Data &d = data(kind);
    const std::string base = std::string("/tmp/qm_bench_") + kKinds[kind];
    {
      const QImage &img = d.bitmap.image();
      std::vector<uint8_t> ppm;
      // A binary PPM header, followed by the pixels as red, green, blue.
      const std::string head = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
      ppm.assign(head.begin(), head.end());
      for (int y = 0; y < kHeight; ++y) {
        const uint8_t *p = img.constScanLine(y);
        // Reverses the BGR bytes into PPM's RGB order.
        for (int x = 0; x < kWidth; ++x, p += 3) ppm.insert(ppm.end(), {p[2], p[1], p[0]});
      }
      writeFile(base + ".ppm", ppm);
      writeFile(base + ".gif", d.gif);
    }
    const double ourEnc = bestSeconds([&] { encode(d.bitmap); });
    const double ourDec = bestSeconds([&] { decode(d.gif); });
    const double pilEnc = pilSeconds(base + ".ppm", "", true);
    // Timed through std::system, so the process start is included; all output is discarded.
    const double gifDec = bestSeconds(
        [&] { (void)std::system(("gif2rgb -1 -o " + base + ".rgb " + base + ".gif >/dev/null 2>&1").c_str()); });
    // A ratio above 1 means our code is faster.
    std::printf("%-6s %12.3f %12.3f %8.2f | %12.3f %12.3f %8.2f\n", kKinds[kind], ourEnc, pilEnc, pilEnc / ourEnc,
                ourDec, gifDec, gifDec / ourDec);
    const double pilDec = pilSeconds("", base + ".gif", false);
    std::printf("%-6s PIL decode %.3f s, ratio %.2f\n", kKinds[kind], pilDec, pilDec / ourDec);
  }
}

}  // namespace

int main(int argc, char **argv) {
  // Set before QGuiApplication is created, so the run needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // A filtered run measures only our code.
  bool filtered = false;
  // rfind at position 0 is a prefix test for the filter flag.
  for (int i = 1; i < argc; ++i) filtered = filtered || std::string(argv[i]).rfind("--benchmark_filter", 0) == 0;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The peer comparison writes files and starts other processes, so it is skipped on filtered
  // runs.
  if (!filtered) comparePeers();
  return 0;
}
