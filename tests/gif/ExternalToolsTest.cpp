// Our files against other GIF readers (giflib's giftext and gif2rgb,
// gifsicle, ImageMagick, PIL), and other encoders' files against our reader.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "GifTestSupport.h"
#include "gif/GIFEncoder.h"
#include "gif/GIFException.h"
#include "gif/GIFPicture.h"
#include "support/Patience.h"

namespace qm::gif {
namespace {

using test::Bytes;

// exitCode defaults to -1, so a missing tool yields a run that fails every exit-code check.
struct ToolRun {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

// Accepts a program name found on PATH or an existing path such as kPython; a missing tool records
// a failure and returns empty output instead of stopping the test.
ToolRun run(const QString &program, const QStringList &args) {
  if (QStandardPaths::findExecutable(program).isEmpty() && !QFile::exists(program)) {
    ADD_FAILURE() << "missing tool " << program.toStdString() << " (scripts/setup.sh installs it)";
    return {};
  }
  QProcess p;
  p.start(program, args);
  ::qm::test::finished(p);
  // Both output streams are read after the wait, so giftext dumps and compare's metric on stderr
  // are captured in full.
  return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

const QString kPython = "/usr/bin/python3";

// giftext -r lists an interlaced frame's rows in stored order.
Bytes storedOrder(const Bytes &px, int w, int h, bool interlaced) {
  // Rows are copied in the order interlacedRows gives for height h, each one w bytes long; px must
  // hold w*h bytes.
  if (!interlaced) return px;
  Bytes out;
  for (int row : interlacedRows(h))
    out.insert(out.end(), px.begin() + ptrdiff_t(row * w), px.begin() + ptrdiff_t((row + 1) * w));
  return out;
}

Bytes toBytes(const QByteArray &a) { return Bytes(a.begin(), a.end()); }

// The ASSERT leaves this function early if opening fails, and the test keeps going without the
// file.
void writeFile(const QString &path, const Bytes &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

// Colour of index i in the test pictures; red carries the index.
QRgb colourOf(int i) { return qRgb(i, 255 - i, (i * 7) & 255); }

// What a file written by writeOurs must read back as: its path, its row-major indexes and its
// layout.
struct Written {
  QString path;
  Bytes pixels;
  int width, height;
  bool interlaced;
};

// A frame of pixels `px` with a map of 2^bits colours, written with our
// writer; an interlaced frame takes the global map (a local map always
// writes plainly).
Written writeOurs(const QString &dir, int bits, int w, int h, bool interlaced, int coder, uint32_t seed) {
  // The file name encodes bits, size, interlacing and coder, so a failure message identifies its
  // case; test::mixed makes the indexes from the seed using 1 << bits colours.
  Written out{dir + QString("/ours_%1_%2x%3_%4_%5.gif").arg(bits).arg(w).arg(h).arg(interlaced).arg(coder),
              test::mixed(w, h, 1 << bits, seed), w, h, interlaced};
  QImage img(w, h, QImage::Format_Indexed8);
  QList<QRgb> table;
  // Each index gets a distinct colour because red equals the index, so readers' colours map
  // straight back to indexes.
  for (int i = 0; i < (1 << bits); ++i) table.append(colourOf(i));
  img.setColorTable(table);
  for (int y = 0; y < h; ++y) std::copy_n(out.pixels.begin() + ptrdiff_t(y * w), w, img.scanLine(y));
  TBitmap bmp;
  bmp.assign(img, PixelFormat::Bit8);
  TGIFPicture pic;
  // The loop's coder value, 0 or 1, is stored in the picture's Compression setting before the
  // bitmap is copied in.
  pic.Compression = uint8_t(coder);
  pic.copyFrom(bmp);
  TGIFFrame &frame = pic.images().frames(0);
  if (interlaced) {
    pic.globalColorMap().assign(frame.colorMap());
    frame.colorMap().clear();
    frame.setInterlaced(true);
  }
  pic.saveToFile(out.path);
  return out;
}

TEST(OtherReaders, AgreeOnEveryFileOurWriterMakes) {
  QTemporaryDir dir;
  std::vector<Written> files;
  // 8 depths times 3 sizes times 2 interlace settings times 2 coders gives 96 files; the seed
  // bits*7+w changes with depth and width.
  for (int bits = 1; bits <= 8; ++bits)
    for (auto [w, h] : {std::pair{1, 1}, std::pair{7, 5}, std::pair{300, 200}})
      for (bool interlaced : {false, true})
        for (int coder : {0, 1})
          files.push_back(writeOurs(dir.path(), bits, w, h, interlaced, coder, uint32_t(bits * 7 + w)));
  // Noise that fills the code table, and a flat run for the run-length coder.
  files.push_back(writeOurs(dir.path(), 8, 640, 480, false, 0, 99));

  // PIL is started once for all files: it gets path and raw-index file pairs and prints one "ok"
  // or "DIFFERENT" line per GIF.
  QString pilScript = "import sys\nfrom PIL import Image\n";
  pilScript +=
      "for path, raw in zip(sys.argv[1::2], sys.argv[2::2]):\n"
      "    im = Image.open(path); im.load()\n"
      "    ok = bytes(im.getdata()) == open(raw, 'rb').read()\n"
      "    print(path, 'ok' if ok else 'DIFFERENT')\n";
  QStringList pilArgs = {"-c", pilScript};
  for (const Written &f : files) {
    const std::string what = f.path.toStdString();
    // giflib: the raw indexes of every image, and the colours.
    EXPECT_EQ(toBytes(run("giftext", {"-r", f.path}).out), storedOrder(f.pixels, f.width, f.height, f.interlaced))
        << what;
    const QString rgbPath = f.path + ".rgb";
    // gif2rgb -1 writes one file of RGB triples, three bytes per pixel, checked against colourOf
    // for each expected index.
    const ToolRun g = run("gif2rgb", {"-1", "-o", rgbPath, f.path});
    EXPECT_EQ(g.exitCode, 0) << what << g.err.toStdString();
    QFile rgb(rgbPath);
    ASSERT_TRUE(rgb.open(QIODevice::ReadOnly)) << what;
    const QByteArray colours = rgb.readAll();
    // The size is checked first, so the triple lookups below stay in range.
    ASSERT_EQ(size_t(colours.size()), f.pixels.size() * 3) << what;
    bool same = true;
    // The loop stops at the first differing pixel.
    for (size_t i = 0; i < f.pixels.size() && same; ++i) {
      const QRgb c = colourOf(f.pixels[i]);
      same = uint8_t(colours[qsizetype(i * 3)]) == qRed(c) && uint8_t(colours[qsizetype(i * 3 + 1)]) == qGreen(c) &&
             uint8_t(colours[qsizetype(i * 3 + 2)]) == qBlue(c);
    }
    EXPECT_TRUE(same) << what;
    // gifsicle reads it whole.
    const ToolRun s = run("gifsicle", {"--info", f.path});
    EXPECT_EQ(s.exitCode, 0) << what;
    // gifsicle must report image #0 at the written size and print nothing on stderr.
    EXPECT_TRUE(s.out.contains(QString("+ image #0 %1x%2").arg(f.width).arg(f.height).toUtf8())) << what;
    EXPECT_TRUE(s.err.isEmpty()) << what << s.err.toStdString();
    // ImageMagick: no pixel differs from the expected colours.
    const QString ppm = f.path + ".ppm";
    {
      // A binary PPM built from gif2rgb's triples; since those matched colourOf, compare checks
      // ImageMagick's decoding against the expected colours, and AE prints the count of differing
      // pixels on stderr.
      QByteArray p = QString("P6\n%1 %2\n255\n").arg(f.width).arg(f.height).toLatin1();
      p.append(colours);
      QFile out(ppm);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(p);
    }
    const ToolRun c = run("compare", {"-metric", "AE", f.path, ppm, "null:"});
    EXPECT_EQ(c.err.trimmed(), "0") << what;
    // Qt's reader misplaces rows of interlaced frames under 4 rows high.
    if (!f.interlaced || f.height >= 4) {
      QFile gif(f.path);
      ASSERT_TRUE(gif.open(QIODevice::ReadOnly));
      EXPECT_EQ(test::qtIndexes(toBytes(gif.readAll())), f.pixels) << what;
    }
    // PIL, in one batch.
    const QString raw = f.path + ".raw";
    writeFile(raw, f.pixels);
    // Pairs are appended in the order the script's argv slices expect: GIF path, then raw path.
    pilArgs << f.path << raw;
  }
  const ToolRun pil = run(kPython, pilArgs);
  EXPECT_EQ(pil.exitCode, 0) << pil.err.toStdString();
  // Whole lines: a temporary folder's random name may itself hold "ok".
  QByteArray allOk;
  // Expected output is one "<path> ok" line per file, in the order the files were written.
  for (const Written &f : files) allOk += f.path.toUtf8() + " ok\n";
  EXPECT_EQ(pil.out.toStdString(), allOk.toStdString());
}

TEST(OtherReaders, ExportedBannerIsDescribedAsWritten) {
  QTemporaryDir dir;
  const QString path = dir.filePath("banner.gif");
  // A 120 by 28 true-colour gradient, so saving goes through colour reduction and writes the map
  // with the frame.
  TBitmap bmp(120, 28, PixelFormat::Bit24);
  for (int y = 0; y < 28; ++y)
    for (int x = 0; x < 120; ++x) bmp.edit().setPixel(x, y, qRgb(x * 2, y * 9, 255 - x));
  TGIFPicture pic;
  pic.copyFrom(bmp);
  pic.saveToFile(path);
  const QString text = QString::fromLatin1(run("giftext", {path}).out);
  EXPECT_TRUE(text.contains("Screen Size - Width = 120, Height = 28.")) << text.toStdString();
  EXPECT_TRUE(text.contains("ColorResolution = 8")) << text.toStdString();
  EXPECT_TRUE(text.contains("No Global Color Map")) << text.toStdString();
  EXPECT_TRUE(text.contains("Image Has Color Map")) << text.toStdString();
  EXPECT_TRUE(text.contains("Non Interlaced")) << text.toStdString();
  EXPECT_TRUE(text.contains("GIF file terminated normally.")) << text.toStdString();
  // Only the width and height fields are checked; the colour count and other fields may vary.
  const QString info = QString::fromLatin1(run("identify", {"-format", "%w %h %k %r", path}).out);
  EXPECT_TRUE(info.startsWith("120 28 ")) << info.toStdString();
  // Every code is legal: giftext -z walks the whole code stream.
  EXPECT_EQ(run("giftext", {"-z", path}).exitCode, 0);
}

// Frames as our reader holds them: every frame's pixels one after the other.
Bytes allPixels(TGIFPicture &pic) {
  // Frames are joined in stored row order, to match giftext -r, which prints every image of the
  // file in turn.
  Bytes all;
  for (size_t i = 0; i < pic.images().count(); ++i) {
    const auto &f = pic.images().frames(i);
    const Bytes d = storedOrder(f.data(), f.width(), f.height(), f.interlaced());
    all.insert(all.end(), d.begin(), d.end());
  }
  return all;
}

// The defaulted == lets whole vectors of timings be compared.
struct Timing {
  int disposal, delay;
  bool operator==(const Timing &) const = default;
};

// Disposal and delay per graphic control block, as giftext prints them.
std::vector<Timing> giftextTimings(const QString &path) {
  // Each "Disposal Mode:" line opens a new entry, and the DelayTime line after it fills that
  // entry; a delay line with no entry before it is skipped.
  std::vector<Timing> t;
  const QStringList lines = QString::fromLatin1(run("giftext", {"-e", path}).out).split('\n');
  for (const QString &line : lines) {
    if (line.contains("Disposal Mode:")) t.push_back({line.section(':', 1).trimmed().toInt(), 0});
    if (line.contains("DelayTime:") && !t.empty()) t.back().delay = line.section(':', 1).trimmed().toInt();
  }
  return t;
}

// Every graphic control block of every frame is collected in file order, matching giftext's order.
std::vector<Timing> ourTimings(TGIFPicture &pic) {
  std::vector<Timing> t;
  for (size_t i = 0; i < pic.images().count(); ++i)
    for (size_t e = 0; e < pic.images().frames(i).extensions().count(); ++e)
      if (auto *g = dynamic_cast<TGIFGraphicControlExtension *>(&pic.images().frames(i).extensions().items(e)))
        t.push_back({g->disposal(), g->delay()});
  return t;
}

TEST(OurReader, LoadsOtherEncodersFiles) {
  QTemporaryDir dir;
  // d ends with a slash, so file names can be appended directly.
  const QString d = dir.path() + "/";
  // Source frames from ImageMagick's own patterns (as PPM, so that no gamma
  // block joins the files: giftext -r would print it among the pixels).
  ASSERT_EQ(run("convert", {"-size", "40x30", "gradient:red-blue", d + "a.ppm"}).exitCode, 0);
  ASSERT_EQ(run("convert", {"-size", "40x30", "plasma:fractal", "-seed", "3", d + "b.ppm"}).exitCode, 0);
  ASSERT_EQ(run("convert", {"-size", "20x10", "xc:green", d + "c.ppm"}).exitCode, 0);
  // im_dispose has four frames with disposal methods 0 through 3, one placed at offset +5+7, and a
  // loop count; the other two add interlacing and a loop count of 0.
  struct Maker {
    QString name;
    QString program;
    QStringList args;
  } makers[] = {
      {"im_dispose.gif",
       "convert",
       {"-delay", "0", "-dispose",          "0", d + "a.ppm", "-delay", "1",         "-dispose", "1", d + "b.ppm",
        "-delay", "2", "-dispose",          "2", "-page",     "+5+7",   d + "c.ppm", "-dispose", "3", d + "a.ppm",
        "-loop",  "2", d + "im_dispose.gif"}},
      {"im_interlaced.gif", "convert", {d + "b.ppm", "-interlace", "GIF", d + "im_interlaced.gif"}},
      {"im_loop0.gif", "convert", {"-delay", "7", d + "a.ppm", d + "c.ppm", "-loop", "0", d + "im_loop0.gif"}},
  };
  for (const auto &m : makers) ASSERT_EQ(run(m.program, m.args).exitCode, 0) << m.name.toStdString();
  // gifsicle re-encodes im_dispose with -O2, disposal 1, delay 5 and loop count 3, giving a file
  // from a second encoder.
  ASSERT_EQ(
      run("gifsicle", {"-O2", "--disposal=1", "-d", "5", "--loopcount=3", d + "im_dispose.gif", "-o", d + "gs_opt.gif"})
          .exitCode,
      0);
  // An interlaced copy whose transparent colour is index 0.
  ASSERT_EQ(run("gifsicle", {"-i", "--transparent=0", d + "im_loop0.gif", "-o", d + "gs_tr_il.gif"}).exitCode, 0);
  // PIL writes two frames with durations 30 and 40 ms, loop 1 and transparency 0.
  const QString pil =
      "from PIL import Image\n"
      "a = Image.open('" +
      d +
      "a.ppm').convert('P')\n"
      "b = Image.open('" +
      d +
      "b.ppm').convert('P')\n"
      "a.save('" +
      d + "pil.gif', save_all=True, append_images=[b], duration=[30, 40], loop=1, transparency=0)\n";
  ASSERT_EQ(run(kPython, {"-c", pil}).exitCode, 0);
  for (const QString name :
       {"im_dispose.gif", "im_interlaced.gif", "im_loop0.gif", "gs_opt.gif", "gs_tr_il.gif", "pil.gif"}) {
    const std::string what = name.toStdString();
    TGIFPicture pic;
    std::vector<std::string> warnings;
    pic.OnWarning = [&](const void *, int, const std::string &m) { warnings.push_back(m); };
    // Each file must load without warnings and give the same pixels and timings as giftext.
    pic.loadFromFile(d + name);
    EXPECT_TRUE(warnings.empty()) << what << " " << (warnings.empty() ? "" : warnings[0]);
    EXPECT_EQ(allPixels(pic), toBytes(run("giftext", {"-r", d + name}).out)) << what;
    EXPECT_EQ(ourTimings(pic), giftextTimings(d + name)) << what;
    // Re-saved, the pixels and timings stay.
    const QString again = d + "again_" + name;
    pic.saveToFile(again);
    EXPECT_EQ(toBytes(run("giftext", {"-r", again}).out), toBytes(run("giftext", {"-r", d + name}).out)) << what;
    EXPECT_EQ(giftextTimings(again), giftextTimings(d + name)) << what;
    // gifdiff exits 0 only when the re-saved file shows the same as the original.
    const ToolRun diff = run("gifdiff", {d + name, again});
    EXPECT_EQ(diff.exitCode, 0) << what << diff.out.toStdString();
  }
  // PIL's view of the extensions after our re-save.
  const QString info = "from PIL import Image\nim = Image.open('" + d +
                       "again_pil.gif')\n"
                       "print(im.info.get('loop'), im.info.get('duration'), im.info.get('transparency'))\n";
  // After our re-save PIL still reads loop 1, a first-frame duration of 30 and transparency 0.
  EXPECT_EQ(run(kPython, {"-c", info}).out.trimmed(), "1 30 0");
}

TEST(OurReader, KeepsEveryKindOfExtension) {
  // Loop, an unknown application block, a comment, plain text and a
  // graphic control block before one frame.
  const QString fixture = QString(QM_TEST_FIXTURES) + "/gif/extensions.gif";
  TGIFPicture ext;
  ext.loadFromFile(fixture);
  ASSERT_EQ(ext.images().count(), 1u);
  auto &frame = ext.images().frames(0);
  ASSERT_EQ(frame.extensions().count(), 5u);
  EXPECT_EQ(dynamic_cast<TGIFAppExtNSLoop &>(frame.extensions().items(0)).loops, 2);
  auto &xmp = dynamic_cast<TGIFUnknownAppExtension &>(frame.extensions().items(1));
  EXPECT_EQ(xmp.blocks, (std::vector<std::vector<uint8_t>>{{'a', 'b'}, {'c'}}));
  EXPECT_EQ(dynamic_cast<TGIFCommentExtension &>(frame.extensions().items(2)).text, std::vector<std::string>{"hello"});
  auto &plain = dynamic_cast<TGIFTextExtension &>(frame.extensions().items(3));
  EXPECT_EQ(plain.text, std::vector<std::string>{"Hi"});
  EXPECT_EQ(plain.header[5], 4);  // grid width
  auto &gce = dynamic_cast<TGIFGraphicControlExtension &>(frame.extensions().items(4));
  EXPECT_EQ(gce.transparentIndex(), 2);
  EXPECT_EQ(gce.delay(), 25);
  EXPECT_EQ(gce.disposal(), 1);
  EXPECT_TRUE(gce.userInput());
  EXPECT_TRUE(frame.transparent());
  // The fixture's two-row image is read as eight indexes in row order.
  EXPECT_EQ(frame.data(), (Bytes{0, 1, 2, 3, 3, 2, 1, 0}));
  // giflib's dump of our re-save shows the same blocks and pixels.
  QTemporaryDir dir;
  const QString again = dir.filePath("again.gif");
  ext.saveToFile(again);
  // Lines starting with '#' and "screen colors" lines are dropped before the compare; the rest
  // list the blocks and pixels.
  auto blocks = [](const QByteArray &dump) {
    QStringList kept;
    for (const QString &l : QString::fromLatin1(dump).split('\n'))
      if (!l.startsWith('#') && !l.startsWith("screen colors")) kept << l;
    return kept;
  };
  const QStringList before = blocks(run("gifbuild", {"-d", fixture}).out);
  // More than 30 lines shows gifbuild really dumped the fixture rather than printing nothing.
  EXPECT_GT(before.size(), 30);
  EXPECT_EQ(blocks(run("gifbuild", {"-d", again}).out), before);
}

}  // namespace
}  // namespace qm::gif
