/*
 * Tests TStringBitmapList as a cache of decoded pictures, with use counts, ageing by load and a
 * pixel budget, all keyed by trimmed, uppercased names. It also tests byte sniffing, GIF and PNG
 * transparency lookup and mask building. Most tests go through requestImage, which looks in the
 * cache first, then asks an ImageRequestHandler for a HostStream or, with an empty handler, reads
 * the named file, and finally decodes and caches the result. Small GIF and PNG byte arrays are
 * built by hand, so each case controls a single header field. Failures show as a null picture, not
 * as exceptions.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "html/images/ImageCache.h"
#include "html/images/PictureLoading.h"
#include "html/images/ViewerGIF.h"
#include "platform/picture/Jpeg.h"

namespace qm {
namespace {

// Makes a cache entry holding a 2x2 bitmap; the tests only need an entry to exist.
std::unique_ptr<TBitmapItem> entry() {
  auto item = std::make_unique<TBitmapItem>();
  item->Picture = std::make_unique<TBitmap>(2, 2);
  return item;
}

TEST(ImageCache, UnusedEntryGoesOnTheLoadAfterTheLimit) {
  TStringBitmapList cache;
  cache.setCacheCount(5);
  cache.addObject("A.GIF", entry());
  cache.release("A.GIF");  // its document went
  // With a limit of 5, the released entry survives five age() calls and is gone after the sixth.
  for (int load = 1; load <= 5; ++load) {
    cache.age();
    EXPECT_EQ(cache.indexOf("A.GIF"), 0) << load;
  }
  cache.age();
  EXPECT_EQ(cache.indexOf("A.GIF"), -1);
}

// addObject counts as one use. USED is never released before the ageing, so it survives all six
// age() calls. Releasing a name that is absent is ignored.
TEST(ImageCache, UsedEntriesStayAndUseResetsAge) {
  TStringBitmapList cache;
  cache.setCacheCount(1);
  cache.addObject("USED", entry());
  cache.addObject("IDLE", entry());
  cache.release("IDLE");
  cache.release("ABSENT");
  cache.age();
  ASSERT_NE(cache.get("IDLE"), nullptr);  // age 0 again, used again
  cache.release("IDLE");
  cache.age();
  // IDLE, released again, passes the limit of 1 during these calls and is removed.
  for (int i = 0; i < 5; ++i) cache.age();
  EXPECT_EQ(cache.indexOf("IDLE"), -1);
  EXPECT_NE(cache.indexOf("USED"), -1);
  // Once its single use is released, purgeCache removes USED and the cache is empty.
  cache.release("USED");
  cache.purgeCache();
  EXPECT_EQ(cache.count(), 0u);
}

TEST(ImageCache, LoweringTheLimitDropsOldUnusedEntries) {
  TStringBitmapList cache;
  cache.setCacheCount(10);
  cache.addObject("OLD", entry());
  cache.release("OLD");
  for (int i = 0; i < 3; ++i) cache.age();
  // A new limit applies at once: the entry aged 3 stays under a limit of 3 and goes under 2.
  cache.setCacheCount(3);
  EXPECT_EQ(cache.count(), 1u);
  cache.setCacheCount(2);
  EXPECT_EQ(cache.count(), 0u);
  // imageCacheKey trims blanks and tabs at both ends and uppercases the name, which is why later
  // lookups with other case and padding hit the same entry.
  EXPECT_EQ(imageCacheKey("  images/a.gif \t"), "IMAGES/A.GIF");
}

TEST(PictureSniffing, FirstBytesDecide) {
  const struct {
    std::vector<uint8_t> head;
    PictureKind kind;
  } cases[] = {
      {{'G', 'I', 'F', '8', '9', 'a'}, PictureKind::Gif89},
      {{'G', 'I', 'F', '8', '7', 'a'}, PictureKind::Gif87},
      {{'G', 'I', 'F', '8'}, PictureKind::Gif87},
      {{'B', 'M', 0}, PictureKind::Bmp},
      {{0x89, 'P', 'N', 'G'}, PictureKind::Png},
      {{0xFF, 0xD8, 0xFF}, PictureKind::Jpeg},
      {{'G', 'I', 'F'}, PictureKind::Unknown},
      {{'B'}, PictureKind::Unknown},
      {{}, PictureKind::Unknown},
  };
  for (const auto &c : cases) EXPECT_EQ(sniffPicture(c.head), c.kind);
}

// A 2x1 GIF 89a, pixels 0 and 1, index `transparent` transparent (when >= 0).
std::vector<uint8_t> tinyGif(int transparent) {
  std::vector<uint8_t> g = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0, 0x11, 0x22, 0x33, 0xAA, 0xBB, 0xCC};
  // The extension is added only for a non-negative index, so tinyGif(-1) carries no transparency.
  if (transparent >= 0) g.insert(g.end(), {0x21, 0xF9, 4, 1, 0, 0, uint8_t(transparent), 0});
  g.insert(g.end(), {0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0, 2, 2, 0x44, 0x0A, 0, 0x3B});
  return g;
}

TEST(PictureTransparency, GifControlExtensionGivesTheColour) {
  // The index picks a colour table entry: table bytes AA BB CC come back as 0xCCBBAA. Without the
  // extension the result is nullopt, and a file cut to 20 bytes also gives nullopt rather than a
  // colour.
  EXPECT_EQ(gifTransparentColor(tinyGif(1)), std::optional<TColor>(0xCCBBAA));
  EXPECT_EQ(gifTransparentColor(tinyGif(0)), std::optional<TColor>(0x332211));
  EXPECT_EQ(gifTransparentColor(tinyGif(-1)), std::nullopt);
  auto cut = tinyGif(1);
  cut.resize(20);
  EXPECT_EQ(gifTransparentColor(cut), std::nullopt);
}

// Builds a PNG with a one-pixel IHDR of the given colour type, a two-entry PLTE and a one-byte
// tRNS before or after PLTE. Lengths are big-endian and every CRC field is written as zeros.
std::vector<uint8_t> pngChunks(uint8_t colorType, bool trnsAfterPlte, uint8_t alpha) {
  std::vector<uint8_t> p = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
  auto chunk = [&](const char *type, std::vector<uint8_t> data) {
    const uint32_t n = uint32_t(data.size());
    p.insert(p.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    p.insert(p.end(), type, type + 4);
    p.insert(p.end(), data.begin(), data.end());
    p.insert(p.end(), {0, 0, 0, 0});
  };
  chunk("IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, colorType, 0, 0, 0});
  if (!trnsAfterPlte) chunk("tRNS", {alpha});
  chunk("PLTE", {0x10, 0x20, 0x30, 1, 2, 3});
  if (trnsAfterPlte) chunk("tRNS", {alpha});
  chunk("IDAT", {0});
  chunk("IEND", {});
  return p;
}

TEST(PictureTransparency, PngPaletteEntryZeroWhenMostlyTransparent) {
  // Only colour type 3 with tRNS after PLTE counts, and entry 0 only when its alpha is below 127.
  // Alpha 126 still gives the first palette colour, bytes 10 20 30 as 0x302010, while 127 does
  // not.
  EXPECT_EQ(pngTransparentColor(pngChunks(3, true, 0)), std::optional<TColor>(0x302010));
  EXPECT_EQ(pngTransparentColor(pngChunks(3, true, 126)), std::optional<TColor>(0x302010));
  EXPECT_EQ(pngTransparentColor(pngChunks(3, true, 127)), std::nullopt);
  EXPECT_EQ(pngTransparentColor(pngChunks(2, true, 0)), std::nullopt);
  EXPECT_EQ(pngTransparentColor(pngChunks(3, false, 0)), std::nullopt);
  auto bad = pngChunks(3, true, 0);
  bad[8] = 0x7F;  // IHDR length beyond the file
  EXPECT_EQ(pngTransparentColor(bad), std::nullopt);
}

// A 3x2 bitmap that is blue except for two pixels of a second colour at the bottom-left and
// top-right corners, so a mask keyed on either colour has a known shape.
TBitmap pattern() {
  TBitmap b(3, 2, PixelFormat::Bit24);
  QImage &img = b.edit();
  img.fill(QColor(0, 0, 255));
  img.setPixel(0, 1, qRgb(10, 20, 30));  // bottom left
  img.setPixel(2, 0, qRgb(10, 20, 30));
  return b;
}

// Renders a mask row by row, '1' for white and '0' otherwise, each row ended by '/', with alpha
// ignored.
std::string maskRows(const TBitmap &mask) {
  std::string s;
  for (int y = 0; y < mask.height(); ++y) {
    for (int x = 0; x < mask.width(); ++x) s += (mask.image().pixel(x, y) & 0xFFFFFF) == 0xFFFFFF ? '1' : '0';
    s += '/';
  }
  return s;
}

TEST(PictureMask, ColourBecomesWhite) {
  const TBitmap b = pattern();
  // With no colour given, makeMask keys on the bottom-left pixel and turns that colour white in a
  // 1-bit image, so the two corner pixels give 001/100/. Passing 0xFF0000, blue in TColor's byte
  // order, whitens the blue pixels instead. An empty bitmap gives no mask.
  auto m = makeMask(b);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->pixelFormat(), PixelFormat::Bit1);
  EXPECT_EQ(maskRows(*m), "001/100/");
  EXPECT_EQ(maskRows(*makeMask(b, 0xFF0000)), "110/011/");
  EXPECT_EQ(makeMask(TBitmap()), nullptr);
}

// Fixture whose handler counts its calls and returns whatever reply points to. Tests swap reply or
// change answer.data to control what requestImage sees.
class ImageRequestTest : public ::testing::Test {
 protected:
  TStringBitmapList cache;
  int calls = 0;
  HostStream answer;
  const HostStream *reply = &answer;
  ImageRequestHandler handler = [this](const std::string &) {
    ++calls;
    return reply;
  };
};

TEST_F(ImageRequestTest, HostStreamIsDecodedOnceAndCached) {
  answer.data = pattern().saveToBytes();
  // The name is trimmed and uppercased, so the second request with other case is a cache hit with
  // the same picture pointer and no second handler call. The mask is built only when LeftBottom is
  // asked for, and each request adds one use.
  ImageFetch f = requestImage(cache, " pic.bmp ", Transparency::None, handler);
  ASSERT_NE(f.picture, nullptr);
  EXPECT_FALSE(f.fromCache);
  EXPECT_EQ(f.mask, nullptr);
  EXPECT_EQ(f.picture->width(), 3);
  ImageFetch again = requestImage(cache, "PIC.BMP", Transparency::LeftBottom, handler);
  EXPECT_TRUE(again.fromCache);
  EXPECT_EQ(again.picture, f.picture);
  ASSERT_NE(again.mask, nullptr);  // made on demand from the bottom-left pixel
  EXPECT_EQ(maskRows(*again.mask), "001/100/");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(cache.peek("PIC.BMP")->UseCount, 2);
}

TEST_F(ImageRequestTest, FailuresGiveNoPicture) {
  // With waitStream() as the reply, requestImage reports delayed and gives no picture.
  reply = &waitStream();
  ImageFetch f = requestImage(cache, "later.gif", Transparency::None, handler);
  EXPECT_TRUE(f.delayed);
  EXPECT_EQ(f.picture, nullptr);
  reply = &answer;
  const std::vector<uint8_t> whole = pattern().saveToBytes();
  // A truncated BMP, a PNG, the BMP and JPEG signatures followed by junk, and empty data all fail
  // without being delayed. Together with the empty name below, nothing ends up cached.
  const std::vector<std::vector<uint8_t>> bad = {
      std::vector<uint8_t>(whole.begin(), whole.begin() + 19),  // a BMP's first 19 bytes
      pngChunks(3, true, 0),
      {'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
      {0xFF, 0xD8, 0xFF, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17},
      {},
  };
  for (size_t i = 0; i < bad.size(); ++i) {
    answer.data = bad[i];
    ImageFetch r = requestImage(cache, "x" + std::to_string(i), Transparency::LeftBottom, handler);
    EXPECT_EQ(r.picture, nullptr) << i;
    EXPECT_FALSE(r.delayed);
  }
  EXPECT_EQ(requestImage(cache, "", Transparency::None, handler).picture, nullptr);
  EXPECT_EQ(cache.count(), 0u);
}

TEST_F(ImageRequestTest, JpegFromTheHostGetsNoMask) {
  TJPEGImage jpeg;
  jpeg.assign(pattern());
  answer.data = jpeg.saveToBytes();
  // A JPEG result gets no mask and reports Transparency::None even when LeftBottom is asked for,
  // while a BMP from the same handler keeps LeftBottom and gets a mask.
  ImageFetch f = requestImage(cache, "photo.jpg", Transparency::LeftBottom, handler);
  ASSERT_NE(f.picture, nullptr);
  EXPECT_EQ(f.mask, nullptr);
  EXPECT_EQ(f.transp, Transparency::None);
  answer.data = pattern().saveToBytes();
  ImageFetch b = requestImage(cache, "picture.bmp", Transparency::LeftBottom, handler);
  ASSERT_NE(b.mask, nullptr) << "a bitmap from the host still gets one";
  EXPECT_EQ(b.transp, Transparency::LeftBottom);
}

TEST_F(ImageRequestTest, TwoBitmapsBackToBackGiveTheFirst) {
  TBitmap second(5, 4, PixelFormat::Bit24);
  second.edit().fill(Qt::green);
  answer.data = pattern().saveToBytes();
  const std::vector<uint8_t> more = second.saveToBytes();
  answer.data.insert(answer.data.end(), more.begin(), more.end());
  // Two concatenated BMPs decode as the first only: width 3, and its bottom-left pixel is qRgb(10,
  // 20, 30), 0x0A141E.
  ImageFetch f = requestImage(cache, "two.bmp", Transparency::None, handler);
  ASSERT_NE(f.picture, nullptr);
  EXPECT_EQ(f.picture->width(), 3);
  EXPECT_EQ(dynamic_cast<TBitmap *>(f.picture)->image().pixel(0, 1) & 0xFFFFFF, 0x0A141Eu);
}

TEST(PictureTransparency, PalettePngFileIsModeThreeButNotAPicture) {
  // convert -size 4x2 xc:red -fill blue -draw 'point 0,0' -transparent red PNG8:transparent-red.png
  // gives palette entry 0 red with alpha 0.
  const QString name = QStringLiteral(QM_TEST_FIXTURES "/html/transparent-red.png");
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  const std::span data(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
  // The fixture's transparent palette entry is red, which comes back as 0x0000FF in TColor's byte
  // order.
  EXPECT_EQ(pngTransparentColor(data), std::optional<TColor>(0x0000FF));
  EXPECT_EQ(sniffPictureFile(name), PictureKind::Png);
  EXPECT_EQ(loadPictureFile(name, Transparency::None).picture, nullptr) << "PNG is never decoded";
  TStringBitmapList cache;
  // With an empty handler requestImage reads the file itself, and for a PNG it still gets no
  // picture.
  EXPECT_EQ(requestImage(cache, name.toStdString(), Transparency::None, {}).picture, nullptr);
}

TEST_F(ImageRequestTest, GifStreamKeepsItsOwnMask) {
  answer.data = tinyGif(1);
  // The GIF's own transparent index wins over the requested None. transp becomes GifColor, and the
  // mask whitens pixel 1, the transparent one.
  ImageFetch f = requestImage(cache, "t.gif", Transparency::None, handler);
  ASSERT_NE(f.picture, nullptr);
  ASSERT_NE(f.mask, nullptr);
  EXPECT_EQ(f.transp, Transparency::GifColor);
  EXPECT_EQ(maskRows(*f.mask), "01/");
  auto *bmp = dynamic_cast<TBitmap *>(f.picture);
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(bmp->image().pixel(0, 0) & 0xFFFFFF, 0x112233u);
}

TEST_F(ImageRequestTest, AnimatedGifStaysAViewerGif) {
  QFile f(QStringLiteral(QM_TEST_FIXTURES "/viewergif/transparent-previous.gif"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  answer.data.assign(bytes.begin(), bytes.end());
  // An animated GIF is kept as a TViewerGIF with its three frames and no separate mask. A second
  // request with other case and transparency is a cache hit on the same object.
  ImageFetch first = requestImage(cache, "anim.gif", Transparency::LeftBottom, handler);
  auto *gif = dynamic_cast<TViewerGIF *>(first.picture);
  ASSERT_NE(gif, nullptr);
  EXPECT_EQ(gif->FrameCount(), 3);
  EXPECT_EQ(first.mask, nullptr) << "its frames carry their own transparency";
  ImageFetch again = requestImage(cache, "ANIM.GIF", Transparency::None, handler);
  EXPECT_TRUE(again.fromCache);
  EXPECT_EQ(again.picture, first.picture);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(cache.peek("ANIM.GIF")->UseCount, 2);
}

TEST_F(ImageRequestTest, GifWithAHugeScreenGivesNoPicture) {
  answer.data = tinyGif(1);
  answer.data[6] = answer.data[7] = answer.data[8] = answer.data[9] = 0xFF;  // 65535 x 65535
  // With a width and height of 65535 the picture is refused before any pixels are decoded.
  EXPECT_EQ(requestImage(cache, "huge.gif", Transparency::None, handler).picture, nullptr);
}

TEST_F(ImageRequestTest, AnAnimationBeyondThePicturesBoundsGivesNoPicture) {
  // Frames of 1024 x 1024 pixels, each with one full sub-block of data that
  // ends after its first pixel: 33 of them announce 33 M pixels in 8 KB,
  // more than all frames of a picture may hold.
  auto animation = [](int frames) {
    std::vector<uint8_t> g = {'G', 'I', 'F', '8', '9', 'a', 0, 4, 0, 4, 0x80, 0, 0, 1, 2, 3, 4, 5, 6};
    for (int i = 0; i < frames; ++i) {
      g.insert(g.end(), {0x2C, 0, 0, 0, 0, 0, 4, 0, 4, 0, 2, 255, 0x4C, 0x01});  // clear, 1, end
      // Fills the sub-block to its full 255 bytes after the two code bytes; the zero pushed next
      // ends the frame's data.
      g.insert(g.end(), 253, 0);
      g.push_back(0);
    }
    g.push_back(0x3B);
    return g;
  };
  answer.data = animation(4);
  ImageFetch small = requestImage(cache, "four.gif", Transparency::None, handler);
  ASSERT_NE(dynamic_cast<TViewerGIF *>(small.picture), nullptr);
  EXPECT_EQ(dynamic_cast<TViewerGIF *>(small.picture)->FrameCount(), 4);
  // Four frames of 1024x1024 decode, while 33 exceed what all frames together may hold.
  answer.data = animation(33);
  EXPECT_EQ(requestImage(cache, "many.gif", Transparency::None, handler).picture, nullptr);
  // One pixel placed far out widens the screen to 25 M pixels.
  answer.data = tinyGif(-1);
  answer.data[20] = 0x88, answer.data[21] = 0x13;  // left 5000
  answer.data[22] = 0x88, answer.data[23] = 0x13;  // top 5000
  EXPECT_EQ(requestImage(cache, "far.gif", Transparency::None, handler).picture, nullptr);
  answer.data[22] = 0xE8, answer.data[23] = 0x03;  // top 1000: 5 M pixels
  EXPECT_NE(requestImage(cache, "near.gif", Transparency::None, handler).picture, nullptr);
}

TEST_F(ImageRequestTest, PicturesTogetherStayWithinTheCachesPixelLimit) {
  // Pictures of 10 x 10 under a limit of 250 pixels: two fit, a third only
  // once one of them is no longer used; an animation counts its surfaces.
  cache.setPixelLimit(250);
  answer.data = TBitmap(10, 10, PixelFormat::Bit24).saveToBytes();
  ASSERT_NE(requestImage(cache, "a.bmp", Transparency::None, handler).picture, nullptr);
  ASSERT_NE(requestImage(cache, "b.bmp", Transparency::None, handler).picture, nullptr);
  // Each 10x10 bitmap counts 100 pixels, so two hold 200.
  EXPECT_EQ(cache.heldPixels(), 200);
  // A third would bring the total to 300, over 250, and is refused while both are still in use.
  EXPECT_EQ(requestImage(cache, "c.bmp", Transparency::None, handler).picture, nullptr);
  EXPECT_NE(requestImage(cache, "A.BMP", Transparency::None, handler).picture, nullptr) << "from the cache";
  // The two releases drop A's two uses, its first request and the cache hit, so A can be freed to
  // make room for c.
  cache.release("A.BMP");
  cache.release("A.BMP");
  EXPECT_NE(requestImage(cache, "c.bmp", Transparency::None, handler).picture, nullptr);
  EXPECT_EQ(cache.peek("A.BMP"), nullptr) << "freed to make room";
  EXPECT_EQ(cache.heldPixels(), 200);
  // a, b, the refused c and the accepted c each asked the handler; the cache hit did not.
  EXPECT_EQ(calls, 4);
  // A 2 x 1 animation of two frames: 4 pixels of frames and 2 of screen.
  cache.setPixelLimit(205);
  std::vector<uint8_t> two = tinyGif(-1);
  two.pop_back();
  two.insert(two.end(), {0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0, 2, 2, 0x44, 0x0A, 0, 0x3B});
  answer.data = two;
  // Two frames of 2 pixels plus a 2-pixel screen add 6, giving 206, which is over 205 and refused,
  // then allowed once the limit is 206.
  EXPECT_EQ(requestImage(cache, "anim.gif", Transparency::None, handler).picture, nullptr);
  cache.setPixelLimit(206);
  EXPECT_NE(dynamic_cast<TViewerGIF *>(requestImage(cache, "anim.gif", Transparency::None, handler).picture), nullptr);
  EXPECT_EQ(cache.heldPixels(), 206);
}

TEST_F(ImageRequestTest, FilesWithoutHandler) {
  QTemporaryDir dir;
  const QString bmpName = dir.filePath("a.bmp"), jpgName = dir.filePath("b.jpg"), gifName = dir.filePath("c.GIF");
  pattern().saveToFile(bmpName);
  TJPEGImage jpeg;
  jpeg.assign(pattern());
  jpeg.saveToFile(jpgName);
  {
    QFile f(gifName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const auto g = tinyGif(0);
    f.write(reinterpret_cast<const char *>(g.data()), qint64(g.size()));
  }
  const ImageRequestHandler none;
  // With an empty handler each file is read from disk. The BMP keeps LeftBottom, the JPEG decodes
  // to width 3, and the .GIF with index 0 transparent gets the mask 10/. A missing file gives no
  // picture, and sniffing it gives Unknown.
  ImageFetch b = requestImage(cache, bmpName.toStdString(), Transparency::LeftBottom, none);
  ASSERT_NE(b.picture, nullptr);
  EXPECT_EQ(b.transp, Transparency::LeftBottom);
  ImageFetch j = requestImage(cache, jpgName.toStdString(), Transparency::None, none);
  ASSERT_NE(j.picture, nullptr);
  EXPECT_EQ(j.picture->width(), 3);
  ImageFetch g = requestImage(cache, gifName.toStdString(), Transparency::None, none);
  ASSERT_NE(g.mask, nullptr);
  EXPECT_EQ(maskRows(*g.mask), "10/");
  EXPECT_EQ(requestImage(cache, dir.filePath("missing.bmp").toStdString(), Transparency::None, none).picture, nullptr);
  EXPECT_EQ(sniffPictureFile(jpgName), PictureKind::Jpeg);
  EXPECT_EQ(sniffPictureFile(dir.filePath("missing.bmp")), PictureKind::Unknown);
}

// A ".gif" that is no GIF still shows as the bitmap it holds; a folder and a
// file past 64 MB show nothing, one of exactly 64 MB still shows.
TEST_F(ImageRequestTest, FilesTheGifDecoderOrTheSizeRefuse) {
  QTemporaryDir dir;
  const std::vector<uint8_t> bmp = pattern().saveToBytes();
  // Writes the BMP bytes and then resizes the file, which pads it with zeros, so a file sits
  // exactly at or just past the 64 MB limit.
  auto write = [&](const QString &name, qint64 size) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char *>(bmp.data()), qint64(bmp.size()));
    EXPECT_TRUE(f.resize(size));
    return f.fileName().toStdString();
  };
  const qint64 limit = qint64(64) << 20;
  const struct {
    std::string name;
    bool shown;
  } cases[] = {
      {write("bitmap.gif", qint64(bmp.size())), true},
      {write("limit.bmp", limit), true},
      {write("over.bmp", limit + 1), false},
      {write("over.gif", limit + 1), false},
  };
  // A directory named like a bitmap must yield no picture.
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.bmp"));
  const ImageRequestHandler none;
  for (const auto &c : cases) {
    const ImageFetch f = requestImage(cache, c.name, Transparency::LeftBottom, none);
    EXPECT_EQ(f.picture != nullptr, c.shown) << c.name;
    if (!f.picture) continue;
    EXPECT_EQ(f.picture->width(), 3) << c.name;
    ASSERT_NE(f.mask, nullptr) << c.name;
    EXPECT_EQ(maskRows(*f.mask), "001/100/") << c.name;
  }
  EXPECT_EQ(requestImage(cache, dir.filePath("folder.bmp").toStdString(), Transparency::None, none).picture, nullptr);
  // A FIFO would hold an open up, and a device is no file either.
  const QString fifo = dir.filePath("fifo.bmp");
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // Both sniffing and requesting give nothing for the FIFO, and /dev/zero gives no picture either.
  EXPECT_EQ(sniffPictureFile(fifo), PictureKind::Unknown);
  EXPECT_EQ(requestImage(cache, fifo.toStdString(), Transparency::None, none).picture, nullptr);
  EXPECT_EQ(requestImage(cache, "/dev/zero", Transparency::None, none).picture, nullptr);
}

}  // namespace
}  // namespace qm
