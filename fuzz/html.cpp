// The HTML tokenizer (all sources, include commands, colour values, image
// map areas, link names), the grammar building a document that is laid out
// at a fixed width and painted into a small image with its pictures and
// animation steps, and the viewer's picture
// sniffing and stream loading on arbitrary bytes: the parse error is fine,
// crashes, hangs and unbounded allocations are not.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "html/markup/HtmlErrors.h"
#include "html/parse/HtmlTokenizer.h"
#include "html/doc/ImageMap.h"
#include "html/images/PictureLoading.h"
#include "html/images/UrlNames.h"
#include "fuzz/InputBudget.h"
#include "fuzz/ViewerPictureCeiling.h"
#include "html/images/ViewerGIF.h"
#include "html/control/QtViewerHost.h"
#include "html/parse/HtmlParser.h"
#include "tests/html/FixedMetricsHost.h"

namespace {

// An 8x6 animation of three frames whose first is half transparent.
constexpr uint8_t kAnimation[] = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x08, 0x00, 0x06, 0x00, 0xf1, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0x00, 0x21, 0xff, 0x0b, 0x4e, 0x45, 0x54, 0x53, 0x43, 0x41, 0x50, 0x45,
    0x32, 0x2e, 0x30, 0x03, 0x01, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x01, 0x0a, 0x00, 0x01, 0x00, 0x2c, 0x00,
    0x00, 0x00, 0x00, 0x08, 0x00, 0x06, 0x00, 0x00, 0x02, 0x0b, 0x84, 0x11, 0x19, 0x87, 0xca, 0xba, 0x0e, 0x7c,
    0x4e, 0xaa, 0x02, 0x00, 0x21, 0xf9, 0x04, 0x09, 0x0a, 0x00, 0x00, 0x00, 0x2c, 0x02, 0x00, 0x02, 0x00, 0x04,
    0x00, 0x03, 0x00, 0x00, 0x02, 0x04, 0x84, 0x8e, 0x29, 0x05, 0x00, 0x21, 0xf9, 0x04, 0x00, 0x0a, 0x00, 0xff,
    0x00, 0x2c, 0x03, 0x00, 0x01, 0x00, 0x04, 0x00, 0x03, 0x00, 0x00, 0x02, 0x03, 0x9c, 0x8f, 0x56, 0x00, 0x3b,
};

// Builds, lays out and paints the page (twice, the second time scrolled, and
// steps its animations); layout measures with fixed metrics.
void buildAndPaint(const std::string &text, int width) {
  static const qm::QtTextMeasurer fonts;
  qm::test::FixedMetricsHost host;
  host.delayedSources["late.gif"] = 1;
  host.addPicture("a.gif", 30, 20);
  // A clock that moves a second on every reading, so each tick steps.
  auto gif = std::make_unique<qm::TViewerGIF>([now = int64_t(0)]() mutable { return now += 1000; });
  gif->Decode(kAnimation);
  host.addPicture("anim.gif", std::move(gif));
  qm::TSectionList doc(host);
  doc.SetDefaults("Times New Roman", "Courier New", 0xFFFFFF, 0xFF0000, 0, 12);
  qm::ParseEvents events;
  events.OnScript = [](const std::string &, std::string) {};
  events.OnMeta = [](const std::string &, const std::string &, const std::string &) {};
  qm::HtmlParser parser(doc, events);
  try {
    parser.ParseHtmlFromBuffer(text);
  } catch (const qm::EParseError &) {
  }
  int maxWidth = 0;
  const int height = doc.LayOutDocument(5, width, maxWidth);
  QImage image(64, 64, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  qm::QtViewerCanvas canvas(painter, fonts);
  doc.SelStart = 3;
  doc.SelEnd = 40;
  doc.DrawDocument(canvas, image.rect(), 10, 5, width);
  doc.AnimationTick();
  doc.SetYOffset(height / 2);
  doc.DrawDocument(canvas, image.rect(), 10, 5, width);
  doc.AnimationTick();
  qm::IndexHit hit;
  doc.IndexAt(20, 20, hit);
  qm::LinkHit link;
  doc.LinkAt(20, 20, link);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  // Mode 4 hands the bytes to the viewer's picture loading as a GIF.
  const qm::fuzz::InputBudget budget(size, mode & 4 ? qm::fuzz::kViewerPictureCeiling : qm::fuzz::FixedAllowance{});
  const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
  qm::HtmlTokenizer t;
  int includes = 0;
  if (mode & 1)
    t.OnInclude = [&](const std::string &, const std::vector<std::string> &params) {
      return ++includes < 4 ? text.substr(0, 64 + params.size()) : std::string();
    };
  qm::TMapItem map;
  try {
    if (mode & 2) {
      std::vector<std::string> lines;
      size_t start = 0;
      for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '\n') {
          lines.push_back(text.substr(start, i - start));
          start = i + 1;
        }
      t.setStrings(lines);
    } else {
      t.setBuffer(text);
    }
    for (size_t n = 0; n < 4 * size + 16; ++n) {
      const qm::Symbol s = t.next();
      if (s == qm::EofSy) break;
      if (s == qm::AreaSy) map.addArea(t.Attributes);
      for (const qm::TAttribute &a : t.Attributes) {
        qm::TColor c;
        qm::parseColor(a.Text, c);
        qm::htmlToDos(a.Text);
      }
    }
    map.getURL(5, 5);
  } catch (const qm::EParseError &) {
  }
  buildAndPaint(text, 40 + (mode >> 3) * 20);
  const std::span<const uint8_t> bytes(data + 1, size - 1);
  qm::gifTransparentColor(bytes);
  qm::pngTransparentColor(bytes);
  if (mode & 4) {
    qm::loadGifPicture(bytes, qm::Transparency::LeftBottom);
    qm::loadPictureStream(bytes, qm::Transparency::LeftBottom);
  }
  return 0;
}
