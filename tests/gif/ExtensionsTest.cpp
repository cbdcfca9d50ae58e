/*
 * Tests the GIF extension blocks in both directions: extensions built on a frame are written
 * through saveToStream and compared byte for byte, and hand-made bytes are parsed by the frame's
 * extension list and the objects it creates are checked. The helpers bytesOf, concat, text and
 * readInto turn an extension into bytes, join byte pieces, and read bytes while turning any
 * GIFException into its message, with "" meaning success. The registry tests change the
 * process-wide extension class tables, so each one holds a StartingRegistries guard whose
 * destructor calls resetExtensionClasses for the tests that follow.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GifTestSupport.h"
#include "gif/GIFException.h"
#include "gif/GIFExtensions.h"
#include "gif/GIFPicture.h"

namespace qm::gif {
namespace {

using test::Bytes;

// Uses a fresh writer per call, so the result holds only this block, from its 0x21 introducer and
// label through its terminator.
Bytes bytesOf(TGIFExtension &e) {
  ByteWriter out;
  e.saveToStream(out);
  return out.take();
}

// Parts are appended in list order; an empty part adds nothing.
Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const auto &p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

Bytes text(const std::string &s) { return Bytes(s.begin(), s.end()); }

// Reads the extensions before a frame from `bytes` into `frame`.
std::string readInto(TGIFFrame &frame, const Bytes &bytes) {
  // Success returns "", so a test can compare against an expected error text with a single
  // EXPECT_EQ.
  ByteReader in(bytes);
  try {
    frame.extensions().loadFromStream(in);
  } catch (const GIFException &e) {
    return e.message().toStdString();
  }
  return "";
}

TEST(Extensions, WriteExactBytes) {
  TGIFPicture pic;
  TGIFFrame frame(&pic);
  TGIFGraphicControlExtension gce(&frame);
  // Expected packed byte 0x09 = disposal 2 shifted left by two (0x08) plus the transparency bit
  // 0x01; delay 10 goes out little-endian as 0x0A 0x00, after block size 4.
  gce.setDelay(10);
  gce.setDisposal(2);
  gce.setTransparent(true);
  gce.setTransparentIndex(5);
  EXPECT_EQ(bytesOf(gce), (Bytes{0x21, 0xF9, 0x04, 0x09, 0x0A, 0x00, 0x05, 0x00}));

  TGIFAppExtNSLoop loop(&frame);
  // A new loop block writes loop count 0 inside a 3-byte sub-block that starts with 1.
  EXPECT_EQ(bytesOf(loop), concat({{0x21, 0xFF, 0x0B}, text("NETSCAPE2.0"), {3, 1, 0, 0, 0}}));
  // 0x1234 goes out low byte first: 0x34 then 0x12.
  loop.loops = 0x1234;
  EXPECT_EQ(bytesOf(loop), concat({{0x21, 0xFF, 0x0B}, text("NETSCAPE2.0"), {3, 1, 0x34, 0x12, 0}}));

  TGIFCommentExtension comment(&frame);
  // The empty second line writes no sub-block, since a zero length byte would read as the
  // terminator.
  comment.text = {"ab", ""};
  EXPECT_EQ(bytesOf(comment), (Bytes{0x21, 0xFE, 0x02, 0x61, 0x62, 0x00}));

  TGIFTextExtension plain(&frame);
  plain.text = {"Hi"};
  // An untouched plain-text header is written as its size 12 followed by twelve zero bytes.
  EXPECT_EQ(bytesOf(plain), concat({{0x21, 0x01, 12}, Bytes(12, 0), {2, 'H', 'i', 0}}));
}

TEST(Extensions, TextLinesComeBackOnePerSubBlock) {
  TGIFPicture pic;
  TGIFFrame frame(&pic);
  TGIFCommentExtension comment(&frame);
  // The 300-character line is split into sub-blocks of 255 and 45, each read back as its own line;
  // the empty line disappears, and the line with an embedded NUL returns only as "c".
  comment.text = {"ab", "", std::string(300, 'x'), std::string("c\0d", 3)};
  const Bytes bytes = bytesOf(comment);
  TGIFFrame back(&pic);
  ASSERT_EQ(readInto(back, bytes), "");
  ASSERT_EQ(back.extensions().count(), 1u);
  auto *read = dynamic_cast<TGIFCommentExtension *>(&back.extensions().items(0));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->text, (std::vector<std::string>{"ab", std::string(255, 'x'), std::string(45, 'x'), "c"}));
}

TEST(Extensions, ApplicationBlocksResolveByIdentifier) {
  TGIFPicture pic;
  struct Case {
    const char *what;
    Bytes bytes;
    bool loop;
    int loops;
  } cases[] = {
      {"netscape", concat({{0x21, 0xFF, 0x0B}, text("NETSCAPE2.0"), {3, 1, 5, 0, 0}}), true, 5},
      {"animexts", concat({{0x21, 0xFF, 0x0B}, text("ANIMEXTS1.0"), {3, 1, 7, 0, 0}}), true, 7},
      {"unknown", concat({{0x21, 0xFF, 0x0B}, text("XMP DataXMP"), {2, 'a', 'b', 1, 'c', 0}}), false, 0},
      {"size 12", concat({{0x21, 0xFF, 0x0C}, text("ZZZZZZZZ123"), {'!', 1, 'c', 0}}), false, 0},
      // Size 10 borrows the data's first byte as the identifier's last; a
      // re-save must not turn such a block into a loop block.
      {"size 10", concat({{0x21, 0xFF, 0x0A}, text("NETSCAPE2."), {'0'}, Bytes(48, 7), {0}}), false, 0},
      {"size 12 with a loop identifier", concat({{0x21, 0xFF, 0x0C}, text("NETSCAPE2.0"), {'x', 2, 'a', 'b', 0}}),
       false, 0},
  };
  // Each case gets a fresh frame, so its extension count begins at zero.
  for (const auto &c : cases) {
    TGIFFrame frame(&pic);
    ASSERT_EQ(readInto(frame, c.bytes), "") << c.what;
    ASSERT_EQ(frame.extensions().count(), 1u) << c.what;
    auto *loop = dynamic_cast<TGIFAppExtNSLoop *>(&frame.extensions().items(0));
    EXPECT_EQ(loop != nullptr, c.loop) << c.what;
    if (loop) {
      EXPECT_EQ(loop->loops, c.loops);
      // The ANIMEXTS case must come back with ANIMEXTS1.0, not NETSCAPE2.0.
      EXPECT_EQ(bytesOf(*loop), c.bytes) << "written back with its own identifier";
    } else {
      // Size 12, size 10 and unknown identifiers must survive a re-save unchanged.
      EXPECT_EQ(bytesOf(frame.extensions().items(0)), c.bytes) << c.what << " kept verbatim";
    }
  }
}

TEST(Extensions, DamagedBlocksGiveTheirMessages) {
  TGIFPicture pic;
  struct Case {
    const char *what;
    Bytes bytes;
    const char *error;
  } cases[] = {
      {"label 0x02", {0x21, 0x02, 0x00}, "Unknown extension type"},
      {"application size 9", concat({{0x21, 0xFF, 0x09}, text("NETSCAPE2"), {0}}),
       "Unsupported Application Extension block size"},
      {"loop body 04 01", concat({{0x21, 0xFF, 0x0B}, text("NETSCAPE2.0"), {4, 1, 0, 0, 0}}), "Invalid GIF data"},
      {"loop without terminator", concat({{0x21, 0xFF, 0x0B}, text("NETSCAPE2.0"), {3, 1, 0, 0, 9}}),
       "Invalid GIF data"},
      {"loop cut short", concat({{0x21, 0xFF, 0x0B}, text("NETSCAPE2.0"), {3, 1, 0}}), "Premature end of data"},
      {"comment cut short", {0x21, 0xFE, 0x05, 'a'}, "Premature end of data"},
  };
  // Each case expects the exact message text, so these strings have to match the reader's wording.
  for (const auto &c : cases) {
    TGIFFrame frame(&pic);
    EXPECT_EQ(readInto(frame, c.bytes), c.error) << c.what;
  }
}

TEST(Extensions, GraphicControlToleratesOddSizesAndWarnsWhenCut) {
  TGIFPicture pic;
  std::vector<std::string> warnings;
  // Warnings are gathered instead of thrown, so a damaged block can still load.
  pic.OnWarning = [&](const void *, int, const std::string &m) { warnings.push_back(m); };
  {
    TGIFFrame frame(&pic);
    // The block stops right after its packed byte: the read still succeeds and keeps the
    // extension, with one warning.
    EXPECT_EQ(readInto(frame, {0x21, 0xF9, 0x04, 0x09}), "");
    EXPECT_EQ(frame.extensions().count(), 1u);
    EXPECT_EQ(warnings, std::vector<std::string>{"Premature end of data"});
  }
  // Size 5 and size 3: what fits is kept, the rest skipped, and the next
  // block is still found.
  for (Bytes body : {Bytes{0x05, 0x01, 0x0A, 0x00, 0x03, 0xEE, 0x00}, Bytes{0x03, 0x01, 0x0A, 0x00, 0x00}}) {
    TGIFFrame frame(&pic);
    // The trailing ',' follows the comment block, and both blocks must still be found after an
    // oddly sized graphic control block.
    Bytes bytes = concat({{0x21, 0xF9}, body, {0x21, 0xFE, 0x01, 'z', 0x00, ','}});
    ASSERT_EQ(readInto(frame, bytes), "");
    ASSERT_EQ(frame.extensions().count(), 2u);
    auto &gce = dynamic_cast<TGIFGraphicControlExtension &>(frame.extensions().items(0));
    // Both bodies contain packed byte 0x01 and delay 10, so whatever their size, delay and
    // transparency are read.
    EXPECT_EQ(gce.delay(), 10);
    EXPECT_TRUE(frame.transparent());
    // The frame links to the graphic control block it just read.
    EXPECT_EQ(frame.graphicControlExtension(), &gce);
  }
}

TEST(Extensions, PlainTextBlockOfAnySizeKeepsItsTextAndIsWrittenAsRead) {
  TGIFPicture pic;
  struct Case {
    const char *what;
    Bytes body;
    uint8_t gridWidth;
  } cases[] = {
      {"size 12", concat({{12, 0, 0, 0, 0, 9, 0, 2, 0, 1, 1, 0, 1}}), 9},
      {"size 14", concat({{14, 0, 0, 0, 0, 9, 0, 2, 0, 1, 1, 0, 1, 0xAA, 0xBB}}), 9},
      {"size 4", {4, 1, 0, 2, 0}, 0},
  };
  for (const auto &c : cases) {
    TGIFFrame frame(&pic);
    const Bytes bytes = concat({{0x21, 0x01}, c.body, {2, 'H', 'i', 0, ','}});
    ASSERT_EQ(readInto(frame, bytes), "") << c.what;
    ASSERT_EQ(frame.extensions().count(), 1u) << c.what;
    auto &plain = dynamic_cast<TGIFTextExtension &>(frame.extensions().items(0));
    EXPECT_EQ(plain.text, std::vector<std::string>{"Hi"}) << c.what;
    // header[5] matches body[5] when the size byte counts as offset 0: 9 in the 12 and 14 cases;
    // the 4-byte block has no such byte and reads 0.
    EXPECT_EQ(plain.header[5], c.gridWidth) << c.what;
    // Written back as read, its size byte and every byte of the block.
    EXPECT_EQ(bytesOf(plain), concat({{0x21, 0x01}, c.body, {2, 'H', 'i', 0}})) << c.what;
  }
}

TEST(Extensions, TransparentIndexIsCheckedAgainstTheFramesMap) {
  TGIFPicture pic;
  std::vector<std::string> warnings;
  pic.OnWarning = [&](const void *, int, const std::string &m) { warnings.push_back(m); };
  TGIFFrame frame(&pic);
  frame.colorMap().add(0x0000FF);
  frame.colorMap().add(0x00FF00);
  auto gce = std::make_unique<TGIFGraphicControlExtension>(&frame);
  gce->setTransparentIndex(1);
  EXPECT_EQ(gce->transparentIndex(), 1);
  gce->setTransparentIndex(2);
  // With two colours in the map, index 2 is out of range: it becomes 0 and one warning is raised.
  EXPECT_EQ(gce->transparentIndex(), 0);
  EXPECT_EQ(warnings, std::vector<std::string>{"Invalid color index"});
  gce->setTransparent(true);
  EXPECT_TRUE(frame.transparent());
  // The block was never added to the frame's list, yet destroying it clears the frame's
  // transparency and its graphic control link.
  gce.reset();
  EXPECT_FALSE(frame.transparent());
  EXPECT_EQ(frame.graphicControlExtension(), nullptr);
}

// Counts its own constructions, showing which registered factory built a parsed comment.
class CountingComment : public TGIFCommentExtension {
 public:
  static int created;
  explicit CountingComment(TGIFFrame *frame) : TGIFCommentExtension(frame) { ++created; }
};
int CountingComment::created = 0;

// Registrations a test made, dropped however it ends.
struct StartingRegistries {
  ~StartingRegistries() { resetExtensionClasses(); }
};

TEST(Extensions, LaterRegistrationWins) {
  StartingRegistries restore;
  CountingComment::created = 0;
  // Static, so the address registered below stays valid; the third field reuses the stock comment
  // class's classFor.
  static const TGIFExtensionClass counting{
      0xFE, [](TGIFFrame *f) -> std::unique_ptr<TGIFExtension> { return std::make_unique<CountingComment>(f); },
      TGIFCommentExtension::extensionClass().classFor};
  addExtensionClass(0xFE, &counting);
  TGIFPicture pic;
  TGIFFrame frame(&pic);
  EXPECT_EQ(readInto(frame, {0x21, 0xFE, 0x01, 'q', 0x00}), "");
  EXPECT_EQ(CountingComment::created, 1);
  // Registering the stock class again under 0xFE replaces the counting one, so the second read
  // leaves the count at 1.
  addExtensionClass(0xFE, &TGIFCommentExtension::extensionClass());
  TGIFFrame again(&pic);
  EXPECT_EQ(readInto(again, {0x21, 0xFE, 0x01, 'q', 0x00}), "");
  EXPECT_EQ(CountingComment::created, 1);
}

TEST(Extensions, ResettingDropsLaterRegistrations) {
  StartingRegistries restore;
  static const TGIFExtensionClass counting{
      0xFE, [](TGIFFrame *f) -> std::unique_ptr<TGIFExtension> { return std::make_unique<CountingComment>(f); },
      TGIFCommentExtension::extensionClass().classFor};
  const std::vector<uint8_t> comment = {0xFE, 0x01, 'q', 0x00};
  const std::vector<uint8_t> loop = {0xFF, 0x0B, 'N', 'E', 'T',  'S',  'C',  'A',  'P',
                                     'E',  '2',  '.', '0', 0x03, 0x01, 0x00, 0x00, 0x00};
  // findExtensionClass reads from the label byte onward, so these vectors omit the 0x21
  // introducer.
  auto classOf = [](const std::vector<uint8_t> &bytes) {
    ByteReader in(bytes);
    return findExtensionClass(in);
  };
  addExtensionClass(0xFE, &counting);
  addAppExtensionClass(appIdentifier("NETSCAPE2.0"), &TGIFUnknownAppExtension::extensionClass());
  ASSERT_EQ(classOf(comment), &counting);
  ASSERT_EQ(classOf(loop), &TGIFUnknownAppExtension::extensionClass());
  // After a reset, both the label table and the application identifier table go back to their
  // default classes.
  resetExtensionClasses();
  EXPECT_EQ(classOf(comment), &TGIFCommentExtension::extensionClass());
  EXPECT_EQ(classOf(loop), &TGIFAppExtNSLoop::extensionClass());
}

TEST(Extensions, AnyExtensionMakesTheFile89a) {
  TGIFPicture pic;
  // With no extension on the frame, the writer picks GIF87a.
  TBitmap bmp(2, 2);
  pic.copyFrom(bmp);
  ByteWriter plain;
  pic.saveToStream(plain);
  EXPECT_EQ(std::string(plain.data().begin(), plain.data().begin() + 6), "GIF87a");
  auto &frame = pic.images().frames(0);
  auto comment = std::make_unique<TGIFCommentExtension>(&frame);
  comment->text = {"made here"};
  frame.extensions().add(std::move(comment));
  ByteWriter with;
  pic.saveToStream(with);
  EXPECT_EQ(std::string(with.data().begin(), with.data().begin() + 6), "GIF89a");
  TGIFPicture back;
  ByteReader in(with.data());
  back.loadFromStream(in);
  ASSERT_EQ(back.images().count(), 1u);
  ASSERT_EQ(back.images().frames(0).extensions().count(), 1u);
  ByteWriter again;
  back.saveToStream(again);
  // The reloaded picture re-saves to exactly the same bytes, comment included.
  EXPECT_EQ(again.data(), with.data());
}

}  // namespace
}  // namespace qm::gif
