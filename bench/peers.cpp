// Where users wait, beside peers doing the same work, in one table of time
// ratios (ours / peer: below 1 we are faster):
// - decoding four pictures, all encoded by our codec: a photo (ImageMagick's
//   plasma, made once per run), noise, a flat picture (4000 x 3000 each) and
//   a 468 x 60 banner; in process against giflib (DGifSlurp through Python's
//   ctypes, the file read included on both sides) to palette indexes, and
//   against PIL (Image.open + convert) to RGB; our RGB must equal what
//   giflib's gif2rgb writes before anything is timed;
// - LZW encoding of the same pictures' palette indexes (our reduction to
//   the 216-colour cube), in process against giflib (EGifPutLine, loaded at
//   run time) and against PIL (save, optimize off) from the same indexes;
//   our data must be giflib's byte for byte, and PIL's file must decode to
//   the same indexes, before anything is timed;
// - the whole export from 24-bit pixels (reduction, then LZW) against the
//   peers' routes to the same indexes: three channel tables feeding giflib,
//   and PIL's point tables feeding its writer (checked the same way);
// - a banner end to end (draw, reduce, write), against PIL drawing a banner
//   of its own with aliased text, reduced through the same tables: alike
//   work, not the same picture;
// - opening and saving a project of 1,000 objects whose pictures are 32-bit
//   (each in a fresh process, as a user opens one), against the same
//   project with 24-bit pictures, beside the time of reading each file
//   whole into memory (the reading that opening does first);
// - the anonymous memory after opening a project of 10,000 objects, and its
//   peak while opening, against the file's size.
// Each comparison alternates ours and the peer's round by round and takes
// the medians. Everything lives in a private temporary folder removed at the
// end. Usage: bench_peers [rounds] [--projects-only | --encode-only]; the peers
// that are missing are skipped.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/core/model/QmImage.h"
#include "app/model/Project.h"
#include "bench/NoisyPictures.h"
#include "gif/GIFEncoder.h"
#include "gif/GIFPicture.h"
#include "platform/io/FileIO.h"
#include "platform/picture/Bitmap.h"
#include "plugins/standard/BannerDrawing.h"

namespace {

using Bytes = std::vector<uint8_t>;

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Seconds of `work`, timed here.
double timed(const std::function<void()> &work) {
  QElapsedTimer t;
  t.start();
  work();
  return double(t.nsecsElapsed()) / 1e9;
}

struct Row {
  std::string what;
  double ours = 0, peer = 0;  // medians in seconds; peer 0 when missing
  std::string peerName;
  double lowRatio = 0, highRatio = 0;  // of the rounds' ours / peer
};

std::vector<Row> rows;

// Alternates ours and the peer's rounds; a peer answers its own seconds, or
// nothing when it cannot run.
void compare(const std::string &what, const std::string &peerName, int rounds, const std::function<double()> &ours,
             const std::function<std::optional<double>()> &peer) {
  std::vector<double> a, b;
  bool peerRuns = true;
  for (int r = 0; r < rounds; ++r) {
    a.push_back(ours());
    if (!peerRuns) continue;
    if (const auto s = peer()) b.push_back(*s);
    else peerRuns = false;
  }
  double low = 0, high = 0;
  for (size_t i = 0; peerRuns && i < b.size(); ++i) {
    const double r = a[i] / b[i];
    low = i == 0 ? r : std::min(low, r);
    high = std::max(high, r);
  }
  rows.push_back({what, median(a), peerRuns ? median(b) : 0, peerName, low, high});
  std::fprintf(stderr, "  %-34s ours %.4f s, %s %s\n", what.c_str(), median(a), peerName.c_str(),
               peerRuns ? std::to_string(median(b)).c_str() : "n/a");
}

void printRows() {
  std::printf("\n%-38s %10s %10s  %-14s %7s  %s\n", "what", "ours s", "peer s", "peer", "ratio", "rounds' ratios");
  for (const Row &r : rows) {
    if (r.peer > 0)
      std::printf("%-38s %10.5f %10.5f  %-14s %7.2f  %.2f-%.2f\n", r.what.c_str(), r.ours, r.peer, r.peerName.c_str(),
                  r.ours / r.peer, r.lowRatio, r.highRatio);
    else std::printf("%-38s %10.5f %10s  %-14s %7s\n", r.what.c_str(), r.ours, "-", r.peerName.c_str(), "n/a");
  }
}

// Runs a program; its wall time, or nothing when it fails.
std::optional<double> runProcess(const QString &program, const QStringList &args, QByteArray *out = nullptr) {
  QProcess p;
  QElapsedTimer t;
  t.start();
  p.start(program, args);
  if (!p.waitForStarted(10000) || !p.waitForFinished(600000)) return std::nullopt;
  const double s = double(t.nsecsElapsed()) / 1e9;
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
  if (out) *out = p.readAllStandardOutput();
  return s;
}

QString python() {
  for (const char *p : {"/usr/bin/python3", "python3"})
    if (!QStandardPaths::findExecutable(QString::fromLatin1(p)).isEmpty() || QFile::exists(QString::fromLatin1(p)))
      return QString::fromLatin1(p);
  return {};
}

// The seconds a Python script takes for `work` (a function body that may
// return False on failure), after `setup` and after one untimed call: our
// side runs warm in process, so PIL's first-call set-up (plug-in imports,
// font loading) is not counted against it either.
std::optional<double> pilSeconds(const QString &dir, const std::string &setup, const std::string &work) {
  const QString py = python();
  if (py.isEmpty()) return std::nullopt;
  const QString script = dir + "/pil.py";
  QFile f(script);
  if (!f.open(QIODevice::WriteOnly)) return std::nullopt;
  std::string body = "import io, sys, time\nfrom PIL import Image, ImageDraw, ImageFont\n" + setup + "def work():\n";
  for (size_t at = 0; at < work.size();) {
    const size_t end = work.find('\n', at);
    body += "    " + work.substr(at, end - at) + "\n";
    at = end == std::string::npos ? work.size() : end + 1;
  }
  body +=
      "work()\n"
      "t = time.perf_counter()\n"
      "ok = work()\n"
      "s = time.perf_counter() - t\n"
      "print('failed' if ok is False else s)\n";
  f.write(body.c_str());
  f.close();
  QByteArray out;
  if (!runProcess(py, {script}, &out)) return std::nullopt;
  bool ok = false;
  const double seconds = out.trimmed().toDouble(&ok);
  return ok ? std::optional<double>(seconds) : std::nullopt;
}

void writeFile(const QString &path, const Bytes &bytes) { qm::saveFileAtomic(path, bytes); }

Bytes ppmOf(const QImage &image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  const std::string head = "P6\n" + std::to_string(rgb.width()) + " " + std::to_string(rgb.height()) + "\n255\n";
  Bytes b(head.begin(), head.end());
  for (int y = 0; y < rgb.height(); ++y)
    b.insert(b.end(), rgb.constScanLine(y), rgb.constScanLine(y) + 3 * rgb.width());
  return b;
}

// ImageMagick's plasma, the same for every run of one machine's tools.
std::optional<QImage> plasma(int w, int h) {
  for (const char *convert : {"/usr/bin/convert", "convert"}) {
    QByteArray out;
    if (runProcess(QString::fromLatin1(convert),
                   {"-seed", "42", "-size", QString("%1x%2").arg(w).arg(h), "plasma:fractal", "ppm:-"}, &out)) {
      QImage img = QImage::fromData(out, "PPM");
      if (!img.isNull()) return img;
    }
  }
  return std::nullopt;
}

QImage noise(int w, int h) {
  QImage img(w, h, QImage::Format_RGB888);
  std::mt19937 rng(42);
  for (int y = 0; y < h; ++y) {
    uint8_t *p = img.scanLine(y);
    for (int x = 0; x < 3 * w; ++x) p[x] = uint8_t(rng());
  }
  return img;
}

QImage flat(int w, int h) {
  QImage img(w, h, QImage::Format_RGB888);
  img.fill(QColor(40, 120, 200));
  return img;
}

qm::BannerSettings bannerSettings() {
  qm::BannerSettings s;
  s.background = 0x663300;
  s.line = 0x800000;
  s.text = "QuartzMint web graphics";
  s.title = "Banner";
  s.url = "www.example.com";
  s.textFont = {"Arial", 18, 0x00FFFF, true, false, false};
  s.titleFont = {"Arial", 8, 0xFFFFFF, false, false, false};
  s.urlFont = {"Arial", 8, 0xFFFFFF, false, true, false};
  return s;
}

QImage banner() {
  qm::TBitmap bmp(468, 60);
  qm::DrawBanner(bmp, bannerSettings());
  return bmp.image();
}

Bytes encode(qm::TBitmap &bitmap) {
  qm::gif::TGIFPicture pic;
  pic.copyFrom(bitmap);
  qm::ByteWriter out;
  pic.saveToStream(out);
  return out.take();
}

Bytes encode(const QImage &image) {
  qm::TBitmap bmp;
  bmp.assign(image, qm::PixelFormat::Bit24);
  return encode(bmp);
}

// Our decoder to interleaved RGB, as PIL's convert("RGB") gives it.
Bytes decodeToRgb(const Bytes &gif) {
  qm::gif::TGIFPicture pic;
  qm::ByteReader in(gif);
  pic.loadFromStream(in);
  qm::gif::TGIFFrame &frame = pic.images().frames(0);
  qm::gif::TGIFColorMap &map = frame.activeColorMap();
  uint8_t table[256][3] = {};
  for (int i = 0; i < std::min(map.count(), 256); ++i) {
    const uint32_t c = map.colors(i);
    table[i][0] = uint8_t(c), table[i][1] = uint8_t(c >> 8), table[i][2] = uint8_t(c >> 16);
  }
  const Bytes &px = frame.data();
  Bytes rgb(px.size() * 3);
  uint8_t *o = rgb.data();
  for (const uint8_t p : px) {
    o[0] = table[p][0], o[1] = table[p][1], o[2] = table[p][2];
    o += 3;
  }
  return rgb;
}

// The palette indexes of the first frame of a GIF file, as our decoder
// reads them; empty when it cannot.
Bytes indexesOf(const Bytes &gif) {
  try {
    qm::gif::TGIFPicture pic;
    qm::ByteReader in(gif);
    pic.loadFromStream(in);
    return pic.images().frames(0).data();
  } catch (...) {
    return {};
  }
}

// What our export encodes: the frame of the picture made from a 24-bit
// bitmap, its indexes and its colour map padded to 256 entries.
struct Reduced {
  Bytes indexes;
  uint8_t palette[256][3] = {};
};

Reduced reduced(qm::TBitmap &bitmap) {
  qm::gif::TGIFPicture pic;
  pic.copyFrom(bitmap);
  qm::gif::TGIFFrame &frame = pic.images().frames(0);
  Reduced r;
  r.indexes = frame.data();
  qm::gif::TGIFColorMap &map = frame.activeColorMap();
  for (int i = 0; i < std::min(map.count(), 256); ++i) {
    const uint32_t c = map.colors(i);
    r.palette[i][0] = uint8_t(c), r.palette[i][1] = uint8_t(c >> 8), r.palette[i][2] = uint8_t(c >> 16);
  }
  return r;
}

// Our LZW step alone: the image data of one frame.
Bytes ourImageData(const Bytes &indexes, int w, int h) {
  qm::ByteWriter out;
  qm::gif::compressImageData(out, qm::gif::Coder::LZW, 8, 256, indexes, false, w, h);
  return out.take();
}

// giflib's encoder, loaded at run time and called as a C program calls it:
// a screen with a 256-entry map, one image, EGifPutLine row by row, into
// memory.
class Giflib {
 public:
  Giflib() {
    handle_ = dlopen("libgif.so.7", RTLD_NOW | RTLD_LOCAL);
    if (!handle_) return;
    open_ = symbol<OpenFn>("EGifOpen");
    screen_ = symbol<ScreenFn>("EGifPutScreenDesc");
    image_ = symbol<ImageFn>("EGifPutImageDesc");
    line_ = symbol<LineFn>("EGifPutLine");
    close_ = symbol<CloseFn>("EGifCloseFile");
    makeMap_ = symbol<MakeMapFn>("GifMakeMapObject");
    freeMap_ = symbol<FreeMapFn>("GifFreeMapObject");
  }
  ~Giflib() {
    if (handle_) dlclose(handle_);
  }
  Giflib(const Giflib &) = delete;
  Giflib &operator=(const Giflib &) = delete;
  bool loaded() const { return open_ && screen_ && image_ && line_ && close_ && makeMap_ && freeMap_; }

  // The whole file; empty on failure.
  Bytes encode(const Bytes &indexes, int w, int h, const uint8_t (*palette)[3]) const {
    Bytes out;  // grows as our ByteWriter does
    sink_ = &out;
    int error = 0;
    void *map = makeMap_(256, palette);
    void *gif = open_(nullptr, &Giflib::write, &error);
    bool ok = gif && map && screen_(gif, w, h, 8, 0, map) == 1 && image_(gif, 0, 0, w, h, false, nullptr) == 1;
    for (int y = 0; ok && y < h; ++y)
      ok = line_(gif, const_cast<uint8_t *>(indexes.data()) + size_t(y) * size_t(w), w) == 1;
    if (gif && close_(gif, &error) != 1) ok = false;
    if (map) freeMap_(map);
    sink_ = nullptr;
    return ok ? out : Bytes{};
  }
  // The image data of a file it wrote: after the header, the 256-entry map
  // and the image descriptor, up to the trailer.
  static Bytes imageData(const Bytes &file) {
    const size_t at = 13 + 768 + 10;
    if (file.size() <= at || file[at - 10] != 0x2C || file.back() != 0x3B) return {};
    return Bytes(file.begin() + ptrdiff_t(at), file.end() - 1);
  }

 private:
  using WriteFn = int (*)(void *, const uint8_t *, int);
  using OpenFn = void *(*)(void *, WriteFn, int *);
  using ScreenFn = int (*)(void *, int, int, int, int, const void *);
  using ImageFn = int (*)(void *, int, int, int, int, bool, const void *);
  using LineFn = int (*)(void *, uint8_t *, int);
  using CloseFn = int (*)(void *, int *);
  using MakeMapFn = void *(*)(int, const uint8_t (*)[3]);
  using FreeMapFn = void (*)(void *);

  template <typename F>
  F symbol(const char *name) {
    return reinterpret_cast<F>(dlsym(handle_, name));
  }
  // One encoder at a time: the bench runs on one thread.
  static int write(void *, const uint8_t *bytes, int n) {
    sink_->insert(sink_->end(), bytes, bytes + n);
    return n;
  }
  static inline Bytes *sink_ = nullptr;
  void *handle_ = nullptr;
  OpenFn open_ = nullptr;
  ScreenFn screen_ = nullptr;
  ImageFn image_ = nullptr;
  LineFn line_ = nullptr;
  CloseFn close_ = nullptr;
  MakeMapFn makeMap_ = nullptr;
  FreeMapFn freeMap_ = nullptr;
};

// The 216-colour cube's index of 24-bit pixels through one table per
// channel, as a program feeding giflib would map them (giflib has no
// reduction of its own).
Bytes cubeIndexes(const QImage &bgr888) {
  uint8_t lr[256], lg[256], lb[256];
  for (int v = 0; v < 256; ++v) {
    lr[v] = uint8_t((v + 3) / 51 * 36);
    lg[v] = uint8_t((v + 3) / 51 * 6);
    lb[v] = uint8_t((v + 3) / 51);
  }
  const int w = bgr888.width();
  Bytes out(size_t(w) * size_t(bgr888.height()));
  uint8_t *o = out.data();
  for (int y = 0; y < bgr888.height(); ++y) {
    const uint8_t *p = bgr888.constScanLine(y);
    for (int x = 0; x < w; ++x, p += 3) *o++ = uint8_t(lr[p[2]] + lg[p[1]] + lb[p[0]]);
  }
  return out;
}

// PIL's reduction to the cube's indexes: one point table per channel,
// summed (the cube's indexes stay below 256).
const char *const kPilCubeSetup =
    "from PIL import ImageChops\n"
    "lr = [(v + 3) // 51 * 36 for v in range(256)]\n"
    "lg = [(v + 3) // 51 * 6 for v in range(256)]\n"
    "lb = [(v + 3) // 51 for v in range(256)]\n"
    "cube = [c * 51 for r in range(6) for g in range(6) for b in range(6) for c in (r, g, b)]\n"
    "cube += [0] * (768 - len(cube))\n"
    "def toCube(im):\n"
    "    r, g, b = im.split()\n"
    "    i = ImageChops.add(ImageChops.add(r.point(lr), g.point(lg)), b.point(lb)).convert('P')\n"
    "    i.putpalette(cube)\n"
    "    return i\n";

// A project of `count` images of w x h at a pixel format, as the program
// saves it.
Bytes projectOf(int count, int w, int h, qm::PixelFormat format) {
  qm::TProject project;
  qm::bench::addNoisyPictures<qm::TqmImage>(project, count, w, h, format);
  return project.saveToBytes(qm::RecordForm::Full);
}

// Opening (and saving) a project in a fresh child process, as a user opens
// one: its seconds, anonymous memory after opening and its peak, in KB.
struct Opened {
  double openSeconds = 0, saveSeconds = 0, anonymousKb = 0, peakKb = 0;
};

std::optional<Opened> openInChild(const QString &self, const QString &file, const QString &saveTo = {}) {
  QByteArray out;
  QStringList args = {"--open-and-report", file};
  if (!saveTo.isEmpty()) args << saveTo;
  if (!runProcess(self, args, &out)) return std::nullopt;
  const QList<QByteArray> parts = out.trimmed().split(' ');
  if (parts.size() != 4) return std::nullopt;
  return Opened{parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble(), parts[3].toDouble()};
}

long statusKb(const char *key) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray &line : f.readAll().split('\n'))
    if (line.startsWith(key)) return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
  return 0;
}

// Reading a file whole into memory, in a fresh process: its seconds.
int readAndReport(const QString &file) {
  std::vector<uint8_t> bytes;
  const double read = timed([&] { bytes = qm::readWholeFile(file); });
  std::printf("%.6f %zu\n", read, bytes.size());
  return 0;
}

int openAndReport(const QString &file, const QString &saveTo) {
  qm::TProject project;
  // The kernel keeps no peak of anonymous memory alone: sampled meanwhile.
  std::atomic<bool> opening = true;
  long peak = statusKb("RssAnon:");
  std::thread sampler([&] {
    while (opening) {
      peak = std::max(peak, statusKb("RssAnon:"));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  const double open = timed([&] { project.loadFromFile(file); });
  opening = false;
  sampler.join();
  const long anonymous = statusKb("RssAnon:");
  peak = std::max(peak, anonymous);
  const double save = saveTo.isEmpty() ? 0 : timed([&] { project.saveToFile(saveTo); });
  std::printf("%.6f %.6f %ld %ld\n", open, save, anonymous, peak);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc >= 3 && std::string(argv[1]) == "--open-and-report")
    return openAndReport(QString::fromLocal8Bit(argv[2]), argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString());
  if (argc >= 3 && std::string(argv[1]) == "--read-and-report") return readAndReport(QString::fromLocal8Bit(argv[2]));
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const bool projectsOnly = argc > 2 && std::string(argv[2]) == "--projects-only";
  const bool encodeOnly = argc > 2 && std::string(argv[2]) == "--encode-only";
  QTemporaryDir temp;  // private, removed at the end
  if (!temp.isValid()) return 1;
  const QString dir = temp.path();
  const QString self = QCoreApplication::applicationFilePath();
  const QString gif2rgb = QStandardPaths::findExecutable(QStringLiteral("gif2rgb"));

  struct Picture {
    const char *name;
    QImage image;
    Bytes gif;
    qm::TBitmap bitmap;  // the image at 24 bits, as an object holds it
    Reduced reduced;
  };
  std::vector<Picture> pictures;
  if (!projectsOnly) {
    std::fprintf(stderr, "making the pictures...\n");
    if (const auto photo = plasma(4000, 3000)) pictures.push_back({"photo", *photo, {}, {}, {}});
    else std::fprintf(stderr, "  no ImageMagick: no photo\n");
    pictures.push_back({"noise", noise(4000, 3000), {}, {}, {}});
    pictures.push_back({"flat", flat(4000, 3000), {}, {}, {}});
    pictures.push_back({"banner", banner(), {}, {}, {}});
  }
  for (Picture &p : pictures) {
    p.gif = encode(p.image);
    p.bitmap.assign(p.image, qm::PixelFormat::Bit24);
    p.reduced = reduced(p.bitmap);
    writeFile(dir + "/" + p.name + ".gif", p.gif);
    writeFile(dir + "/" + p.name + ".ppm", ppmOf(p.image));
    writeFile(dir + "/" + p.name + ".idx", p.reduced.indexes);
    writeFile(dir + "/" + p.name + ".pal", Bytes(&p.reduced.palette[0][0], &p.reduced.palette[0][0] + 768));
  }

  for (const Picture &p : pictures) {
    if (encodeOnly) break;
    const QString gifFile = dir + "/" + p.name + ".gif";
    const std::string name = p.name;
    // Both sides must read the same pixels before they are timed.
    bool sameOutput = false;
    if (!gif2rgb.isEmpty() && runProcess(gif2rgb, {"-1", "-o", dir + "/peer.rgb", gifFile}))
      sameOutput = qm::readWholeFile(dir + "/peer.rgb") == decodeToRgb(p.gif);
    if (!sameOutput) std::fprintf(stderr, "  %s: gif2rgb missing or its pixels differ\n", p.name);
    compare(
        "decode " + name + " to indexes", "giflib", rounds,
        [&] {
          return timed([&] {
            const Bytes file = qm::readWholeFile(gifFile);
            qm::gif::TGIFPicture pic;
            qm::ByteReader in(file);
            pic.loadFromStream(in);
          });
        },
        [&]() -> std::optional<double> {
          if (!sameOutput) return std::nullopt;
          return pilSeconds(dir,
                            "import ctypes\n"
                            "g = ctypes.CDLL('libgif.so.7')\n"
                            "g.DGifOpenFileName.restype = ctypes.c_void_p\n"
                            "g.DGifOpenFileName.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_int)]\n"
                            "g.DGifSlurp.argtypes = [ctypes.c_void_p]\n"
                            "g.DGifCloseFile.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int)]\n"
                            "err = ctypes.c_int()\n",
                            "f = g.DGifOpenFileName(b'" + gifFile.toStdString() +
                                "', ctypes.byref(err))\n"
                                "ok = g.DGifSlurp(f)\n"
                                "g.DGifCloseFile(f, ctypes.byref(err))\n"
                                "return ok == 1");
        });
    compare(
        "decode " + name + " to RGB", "PIL", rounds, [&] { return timed([&] { decodeToRgb(p.gif); }); },
        [&] {
          return pilSeconds(dir, "data = open('" + gifFile.toStdString() + "', 'rb').read()\n",
                            "Image.open(io.BytesIO(data)).convert('RGB')");
        });
  }

  const Giflib giflib;
  if (!giflib.loaded()) std::fprintf(stderr, "  no giflib (libgif.so.7): its rows are skipped\n");
  for (Picture &p : pictures) {
    const std::string name = p.name, file = dir.toStdString() + "/" + name;
    const Bytes &indexes = p.reduced.indexes;
    const int w = p.bitmap.image().width(), h = p.bitmap.image().height();
    // The peers must give back the same indexes before they are timed; our
    // image data must also be giflib's byte for byte.
    bool giflibSame = false;
    if (giflib.loaded()) {
      const Bytes theirs = giflib.encode(indexes, w, h, p.reduced.palette);
      giflibSame = indexesOf(theirs) == indexes;
      const bool sameBytes = Giflib::imageData(theirs) == ourImageData(indexes, w, h);
      std::fprintf(stderr, "  %s: giflib's indexes %s, its image data %s ours\n", p.name,
                   giflibSame ? "agree" : "DIFFER", sameBytes ? "is" : "is NOT");
      if (cubeIndexes(p.bitmap.image()) != indexes) {
        std::fprintf(stderr, "  %s: the channel tables give other indexes than our reduction\n", p.name);
        giflibSame = false;
      }
    }
    // PIL writes a check file once per run of its script, out of the time.
    auto pilSame = [&, checked = std::optional<bool>()](const std::string &check) mutable {
      if (!checked) {
        checked = indexesOf(qm::readWholeFile(QString::fromStdString(check))) == indexes;
        if (!*checked) std::fprintf(stderr, "  %s: PIL's file gives other indexes\n", p.name);
      }
      return *checked;
    };
    // A small picture is coded many times a round on every side, so that
    // a round lasts long enough to time.
    const int repeats = w * h < 100000 ? 100 : 1;
    auto pilPeer = [&](const std::string &setup, const std::string &check, const std::string &work) {
      auto same = pilSame;
      const std::string body = repeats == 1 ? work : "for _ in range(" + std::to_string(repeats) + "):\n    " + work;
      return [&, setup, check, body, same]() mutable -> std::optional<double> {
        const auto s = pilSeconds(dir, setup, body);
        if (!s || !same(check)) return std::nullopt;
        return *s / repeats;
      };
    };
    auto timedEach = [&](const std::function<void()> &work) {
      return timed([&] {
               for (int i = 0; i < repeats; ++i) work();
             }) /
             repeats;
    };
    const std::string indexesSetup =
        "im = Image.frombytes('P', (" + std::to_string(w) + ", " + std::to_string(h) + "), open('" + file +
        ".idx', 'rb').read())\n"
        "im.putpalette(list(open('" +
        file + ".pal', 'rb').read()))\n" + "im.save('" + file + ".pil.gif', 'GIF', optimize=False)\n";
    auto ourLzw = [&] { return timedEach([&] { ourImageData(indexes, w, h); }); };
    compare("LZW " + name, "giflib", rounds, ourLzw, [&]() -> std::optional<double> {
      if (!giflibSame) return std::nullopt;
      return timedEach([&] { giflib.encode(indexes, w, h, p.reduced.palette); });
    });
    compare("LZW " + name, "PIL", rounds, ourLzw,
            pilPeer(indexesSetup, file + ".pil.gif", "im.save(io.BytesIO(), 'GIF', optimize=False)"));
    auto ourExport = [&] { return timedEach([&] { encode(p.bitmap); }); };
    compare("24-bit to GIF " + name, "tables+giflib", rounds, ourExport, [&]() -> std::optional<double> {
      if (!giflibSame) return std::nullopt;
      return timedEach([&] { giflib.encode(cubeIndexes(p.bitmap.image()), w, h, p.reduced.palette); });
    });
    compare("24-bit to GIF " + name, "PIL point+save", rounds, ourExport,
            pilPeer(std::string(kPilCubeSetup) + "im = Image.open('" + file + ".ppm'); im.load()\n" +
                        "toCube(im).save('" + file + ".cube.gif', 'GIF', optimize=False)\n",
                    file + ".cube.gif", "toCube(im).save(io.BytesIO(), 'GIF', optimize=False)"));
  }

  // Fonts are loaded once on both sides (Qt keeps them); both draw text
  // without antialiasing.
  const std::string bannerFonts =
      "try:\n"
      "    big = ImageFont.truetype('LiberationSans-Bold.ttf', 24)\n"
      "    small = ImageFont.truetype('LiberationSans-Regular.ttf', 11)\n"
      "except OSError:\n"
      "    big = small = ImageFont.load_default()\n";
  const std::string bannerScript =
      "im = Image.new('RGB', (468, 60), (0, 51, 102))\n"
      "d = ImageDraw.Draw(im)\n"
      "d.fontmode = '1'\n"
      "d.rectangle((0, 42, 467, 59), fill=(0, 0, 128))\n"
      "d.line((0, 41, 467, 41), fill=(255, 255, 255))\n"
      "d.text((100, 8), 'QuartzMint web graphics', font=big, fill=(255, 255, 0))\n"
      "d.text((4, 45), 'Banner', font=small, fill=(255, 255, 255))\n"
      "d.text((360, 45), 'www.example.com', font=small, fill=(255, 255, 255))\n"
      "toCube(im).save(io.BytesIO(), 'GIF', optimize=False)";
  if (!projectsOnly && !encodeOnly)
    compare(
        "banner: draw, reduce, write (alike)", "PIL", rounds * 4, [&] { return timed([&] { encode(banner()); }); },
        [&] { return pilSeconds(dir, std::string(kPilCubeSetup) + bannerFonts, bannerScript); });
  if (encodeOnly) {
    printRows();
    return 0;
  }

  std::fprintf(stderr, "making the projects...\n");
  const QString p32 = dir + "/p32.qm1", p24 = dir + "/p24.qm1";
  writeFile(p32, projectOf(1000, 120, 72, qm::PixelFormat::Bit32));
  writeFile(p24, projectOf(1000, 120, 72, qm::PixelFormat::Bit24));
  auto openSeconds = [&](const QString &file) -> std::optional<double> {
    const auto o = openInChild(self, file);
    return o ? std::optional<double>(o->openSeconds) : std::nullopt;
  };
  auto readSeconds = [&](const QString &file) -> std::optional<double> {
    QByteArray out;
    if (!runProcess(self, {"--read-and-report", file}, &out)) return std::nullopt;
    return out.trimmed().split(' ').first().toDouble();
  };
  auto saveSeconds = [&](const QString &file) -> std::optional<double> {
    const auto o = openInChild(self, file, dir + "/saved.qm1");
    return o ? std::optional<double>(o->saveSeconds) : std::nullopt;
  };
  // Short runs in fresh processes: more rounds steady the medians.
  compare(
      "open 1,000 objects, 32-bit", "same, 24-bit", rounds * 5, [&] { return openSeconds(p32).value_or(0); },
      [&] { return openSeconds(p24); });
  compare(
      "read it whole, 32-bit", "same, 24-bit", rounds * 5, [&] { return readSeconds(p32).value_or(0); },
      [&] { return readSeconds(p24); });
  compare(
      "save 1,000 objects, 32-bit", "same, 24-bit", rounds * 5, [&] { return saveSeconds(p32).value_or(0); },
      [&] { return saveSeconds(p24); });
  QFile::remove(dir + "/saved.qm1");

  std::fprintf(stderr, "  file sizes: 32-bit %lld bytes, 24-bit %lld bytes\n", QFile(p32).size(), QFile(p24).size());

  const QString big = dir + "/p10000.qm1";
  writeFile(big, projectOf(10000, 120, 72, qm::PixelFormat::Bit32));
  const double fileMb = double(QFile(big).size()) / (1 << 20);
  const auto memory = openInChild(self, big);
  QFile::remove(big);

  printRows();
  if (memory) {
    std::printf("%-38s %9.0fM %9.0fM  %-14s %7.2f\n", "anonymous after opening 10,000 objects",
                memory->anonymousKb / 1024, fileMb, "file size", memory->anonymousKb / 1024 / fileMb);
    std::printf("%-38s %9.0fM %9.0fM  %-14s %7.2f\n", "anonymous peak, opening 10,000", memory->peakKb / 1024, fileMb,
                "file size", memory->peakKb / 1024 / fileMb);
  }
  return 0;
}
