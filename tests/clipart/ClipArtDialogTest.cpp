/*
 * Tests the button clip-art dialog against a temporary program folder: it lists files from
 * CLIPART/BUTTONS, previews the chosen JPEG with the caption drawn centred, reports unreadable
 * files, and on OK stores the picture and style into the button. The fixture writes a styles file
 * holding one style, so index 0 in the style box is always "Red". run queues a zero timer that
 * drives the modal dialog and clicks a button, then calls ButtonClipArt, which blocks until the
 * dialog closes. Messages are read from test::scripted().boxes, cleared in both SetUp and TearDown
 * so no test sees another's messages.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <sys/stat.h>

#include "app/core/model/QmButton.h"
#include "app/core/styles/StyleChange.h"
#include "app/dialogs/ClipArtDialog.h"
#include "platform/picture/Jpeg.h"
#include "platform/ui/Layout.h"
#include "platform/picture/PictureText.h"
#include "support/LayoutCheck.h"
#include "support/QtPrinters.h"
#include "support/ScriptedSeams.h"
#include "support/StylesFiles.h"

namespace qm {
namespace {

using test::Bytes;

Bytes bytesOf(const StyleRecord &r) { return Bytes(r.bytes().begin(), r.bytes().end()); }

QImage solid(int w, int h, QColor c) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(c);
  return img;
}

// Pictures are stored at 24 bits per pixel.
TBitmap bitmapOf(const QImage &img) {
  TBitmap b;
  b.assign(img, PixelFormat::Bit24);
  return b;
}

// Converting to one format lets pictures from different sources be compared pixel by pixel.
QImage rgb(const TBitmap &b) { return b.image().convertToFormat(QImage::Format_RGB32); }

QStringList rows(const QListWidget *list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// Bounding box of the pixels of `img` that differ from `ground`.
QRect inkBox(const QImage &img, const QImage &ground) {
  // A null rect united with 1x1 rects grows to their bounding box, so identical pictures give an
  // empty rect. ground must be at least as large as img.
  QRect box;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) != ground.pixel(x, y)) box |= QRect(x, y, 1, 1);
  return box;
}

class ClipArt : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    test::ProgramFolderTest::SetUp();
    test::resetScripted();
    // The "sub" folder exists only to show that subfolders are not listed.
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("CLIPART/BUTTONS/sub")));
    // A style "Red" in Arial 12 pt, red (0x00BBGGRR), bold off.
    red = test::recordBytes("Red", "Arial", 12, 0x000000FF, 0, 0, 0);
    writeFile("quartzmint.qms", test::stylesFile({red}));
  }
  void TearDown() override {
    test::resetScripted();
    test::ProgramFolderTest::TearDown();
  }

  QString art(const QString &name) { return home.path() + "/CLIPART/BUTTONS/" + name; }
  // A JPEG written by our writer; returns the picture a reader decodes from it.
  QImage putJpeg(const QString &name, const QImage &img) {
    // The decoded picture is returned rather than img because JPEG is lossy, and the preview is
    // built from the decoded pixels.
    const std::vector<uint8_t> bytes = compressJpeg(img);
    writeFile("CLIPART/BUTTONS/" + name, bytes);
    return decompressJpeg(bytes).convertToFormat(QImage::Format_RGB32);
  }
  void putText(const QString &name, const char *text) {
    const std::string s(text);
    writeFile("CLIPART/BUTTONS/" + name, Bytes(s.begin(), s.end()));
  }

  // Runs ButtonClipArt; `drive` gets the shown dialog, which is then closed
  // with the named button.
  bool run(TqmButton &button, std::function<void(TfrmBClipArt &)> drive, const char *close) {
    QTimer::singleShot(0, [drive, close] {
      auto *dlg = qobject_cast<TfrmBClipArt *>(QApplication::activeModalWidget());
      if (!dlg) {
        ADD_FAILURE() << "no clip-art dialog shown";
        if (QApplication::activeModalWidget()) QApplication::activeModalWidget()->close();
        return;
      }
      drive(*dlg);
      layoutChild<QPushButton>(dlg, QString::fromLatin1(close))->click();
    });
    // Returns true when closed with Button1 and false with Button2, as the OK and cancel cases
    // check.
    return ButtonClipArt(button);
  }

  static void pickStyle(TfrmBClipArt &dlg, int index) {
    auto *box = layoutChild<QComboBox>(dlg.styleChange(), "cbStyles");
    box->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so it is
    // emitted by hand to run the dialog's handler.
    emit box->activated(index);
  }
  static QLineEdit *caption(TfrmBClipArt &dlg) { return layoutChild<QLineEdit>(&dlg, "edCaption"); }
  static QListWidget *list(TfrmBClipArt &dlg) { return layoutChild<QListWidget>(&dlg, "lbClipArt"); }

  Bytes red;
};

TEST_F(ClipArt, LayoutAndControls) {
  auto dlg = TfrmBClipArt::create(nullptr);
  dlg->show();
  EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Button ClipArt"));
  EXPECT_EQ(dlg->size(), QSize(280, 344));
  for (const QString &p : test::layoutProblems(dlg.get())) ADD_FAILURE() << p.toStdString();
  const struct {
    const char *name;
    const char *text;
    QRect geometry;
  } labels[] = {{"Label6", "ClipArt:", QRect(7, 6, 40, 13)}, {"Label3", "Caption", QRect(6, 87, 40, 13)}};
  for (const auto &l : labels) {
    auto *w = layoutChild<QLabel>(dlg.get(), QString::fromLatin1(l.name));
    EXPECT_EQ(w->text(), QString::fromLatin1(l.text));
    EXPECT_EQ(w->geometry(), l.geometry);
  }
  EXPECT_EQ(layoutChild<QPushButton>(dlg.get(), "Button1")->text(), QStringLiteral("&OK"));
  EXPECT_TRUE(layoutChild<QPushButton>(dlg.get(), "Button1")->isDefault());
  EXPECT_EQ(layoutChild<QPushButton>(dlg.get(), "Button2")->text(), QStringLiteral("&Cancel"));
  EXPECT_EQ(caption(*dlg)->text(), QStringLiteral("Button Caption"));
  EXPECT_EQ(list(*dlg)->geometry(), QRect(7, 23, 182, 61));
  EXPECT_EQ(dlg->styleChange()->geometry(), QRect(12, 128, 259, 129));
  // The preview fills the panel inside its two bevels.
  auto *preview = dlg->findChild<QLabel *>(QStringLiteral("Preview"));
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->geometry(), QRect(2, 2, 261, 75));
}

TEST_F(ClipArt, ListsRegularVisibleFilesInByteOrderWithoutLoading) {
  putJpeg("b_blue.jpg", solid(30, 10, Qt::blue));
  putJpeg("a_red.jpg", solid(40, 20, Qt::red));
  putJpeg("Zed.jpg", solid(20, 10, Qt::green));
  putJpeg(".hidden.jpg", solid(20, 10, Qt::green));
  putJpeg("sub/c.jpg", solid(20, 10, Qt::green));
  putText("notes.txt", "not a picture");
  // A FIFO is not a regular file, and opening one for reading blocks until a writer appears, so a
  // listing that opened it would hang.
  ASSERT_EQ(mkfifo(QFile::encodeName(art("pipe.jpg")).constData(), 0600), 0);

  auto dlg = TfrmBClipArt::create(nullptr);
  // The sort is by bytes, so uppercase "Zed.jpg" comes before lowercase names. The hidden file,
  // the subfolder and the FIFO are left out, while notes.txt is listed because listing loads
  // nothing.
  EXPECT_EQ(rows(list(*dlg)), (QStringList{"Zed.jpg", "a_red.jpg", "b_blue.jpg", "notes.txt"}));
  EXPECT_EQ(list(*dlg)->currentRow(), 0);
  // A dialog created directly, without ButtonClipArt or setPicture, selects row 0 but loads no
  // picture.
  EXPECT_TRUE(dlg->preview().isEmpty()) << "selecting the first row loads nothing";
  EXPECT_TRUE(test::scripted().boxes.empty());
}

TEST_F(ClipArt, OpensOnTheFirstClipArtWithTheCaptionCentred) {
  const QImage ground = putJpeg("a_red.jpg", solid(120, 28, QColor(0, 0, 200)));
  putJpeg("b.jpg", solid(30, 10, Qt::green));
  TqmButton button;
  // The button's own 10x10 picture is not what the preview shows: the shown size 120x28 proves the
  // dialog opened on the first clip art.
  button.setBitmap(bitmapOf(solid(10, 10, Qt::white)));

  struct Case {
    bool styled;
    QRgb ink;
    FontSpec font;
  };
  const Case cases[] = {{false, qRgb(0, 0, 0), FontSpec{}},
                        {true, qRgb(255, 0, 0), FontSpec{"Arial", 12, 0x0000FF, false, false, false}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.styled ? "named style" : "no style");
    QImage shown;
    run(
        button,
        [&](TfrmBClipArt &dlg) {
          if (c.styled) pickStyle(dlg, 0);
          shown = rgb(dlg.preview());
        },
        "Button2");
    ASSERT_EQ(shown.size(), QSize(120, 28));
    // Every changed pixel is ink of the style's colour (no antialiasing).
    int inkPixels = 0;
    for (int y = 0; y < 28; ++y)
      for (int x = 0; x < 120; ++x)
        if (shown.pixel(x, y) != ground.pixel(x, y)) {
          ++inkPixels;
          ASSERT_EQ(shown.pixel(x, y), c.ink) << x << "," << y;
        }
    EXPECT_GT(inkPixels, 50);
    // The ink lies in the text's cell placed by the centring formulas.
    const TextSize size = measureText(c.font, "Button Caption");
    // For example, text 90 wide and 14 high gives the cell (15, 7, 90, 14).
    const int x = (0 + 120 - size.cx) / 2;
    const int y = 0 + (28 - 0) / 2 - size.cy / 2;
    const QRect cell(x, y, size.cx, size.cy);
    const QRect ink = inkBox(shown, ground);
    EXPECT_TRUE(cell.contains(ink)) << testing::PrintToString(ink) << " outside " << testing::PrintToString(cell);
    // left + right + 1 is twice the ink's centre, so these bounds allow the centre to sit up to 3
    // pixels off horizontally and 4 vertically.
    EXPECT_LE(std::abs((ink.left() + ink.right() + 1) - 120), 6) << testing::PrintToString(ink);
    EXPECT_LE(std::abs((ink.top() + ink.bottom() + 1) - 28), 8) << testing::PrintToString(ink);
  }
  EXPECT_TRUE(test::scripted().boxes.empty());
}

TEST_F(ClipArt, NonJpegFilesAreReportedAndLeaveThePreview) {
  // "0.txt" sorts first, so the dialog tries it at open, reports it, and falls back to the
  // button's own picture.
  putText("0.txt", "not a picture");
  const QImage redArt = putJpeg("a_red.jpg", solid(40, 20, Qt::red));
  TqmButton button;
  const QImage own = solid(50, 16, Qt::yellow);
  button.setBitmap(bitmapOf(own));

  QImage atOpen, afterGood, afterBad;
  QStringList boxesAtOpen;
  const bool ok = run(
      button,
      [&](TfrmBClipArt &dlg) {
        for (const auto &b : test::scripted().boxes) boxesAtOpen << b.text;
        atOpen = rgb(dlg.preview());
        list(dlg)->setCurrentRow(1);
        afterGood = rgb(dlg.preview());
        list(dlg)->setCurrentRow(0);
        afterBad = rgb(dlg.preview());
      },
      "Button1");
  EXPECT_EQ(boxesAtOpen, QStringList{"JPEG error #53."});
  EXPECT_EQ(atOpen, own) << "the dialog opens on the button's own picture";
  EXPECT_EQ(afterGood.size(), QSize(40, 20));
  EXPECT_NE(afterGood, redArt) << "caption drawn";
  // Going back to the failing row reports again but keeps the last good preview, and OK stores
  // that preview.
  EXPECT_EQ(afterBad, afterGood);
  ASSERT_EQ(test::scripted().boxes.size(), 2u);
  EXPECT_EQ(test::scripted().boxes[1].text, QStringLiteral("JPEG error #53."));
  EXPECT_TRUE(ok);
  EXPECT_EQ(rgb(button.Bitmap), afterGood);
}

// A small JPEG whose frame header claims 60000 x 60000 pixels.
Bytes hugeJpeg() {
  // This scans for the baseline frame marker FF C0. Height and width follow 5 and 7 bytes after
  // it, as big-endian 16-bit values; the bound i + 9 keeps the last write inside the buffer.
  Bytes b = compressJpeg(solid(8, 8, Qt::gray));
  for (size_t i = 0; i + 9 < b.size(); ++i)
    if (b[i] == 0xFF && b[i + 1] == 0xC0) {
      for (size_t at : {i + 5, i + 7}) {
        b[at] = 60000 >> 8;
        b[at + 1] = 60000 & 0xFF;
      }
      return b;
    }
  ADD_FAILURE() << "no frame header";
  return b;
}

TEST_F(ClipArt, EachUnreadableFileIsReportedByItsCode) {
  const struct {
    const char *what;
    Bytes bytes;
    const char *message;
  } cases[] = {{"text", Bytes{'h', 'i', '\n'}, "JPEG error #53."},
               {"empty", Bytes{}, "JPEG error #42."},
               {"cut after the header", Bytes{0xFF, 0xD8, 0xFF}, nullptr},
               {"too large", hugeJpeg(), "JPEG error #41."}};
  putJpeg("a.jpg", solid(40, 20, Qt::red));
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    test::resetScripted();
    writeFile("CLIPART/BUTTONS/b.jpg", c.bytes);
    auto dlg = TfrmBClipArt::create(nullptr);
    // A picture must be set before lbClipArtClick loads row 0's clip art, which gives the 40x20
    // preview checked below.
    dlg->setPicture(bitmapOf(solid(10, 10, Qt::white)));
    dlg->lbClipArtClick();
    const QImage before = rgb(dlg->preview());
    ASSERT_EQ(before.size(), QSize(40, 20));
    list(*dlg)->setCurrentRow(1);
    EXPECT_EQ(rgb(dlg->preview()), before);
    ASSERT_EQ(test::scripted().boxes.size(), 1u);
    if (c.message) EXPECT_EQ(test::scripted().boxes[0].text, QString::fromLatin1(c.message));
    else EXPECT_TRUE(test::scripted().boxes[0].text.startsWith(QStringLiteral("JPEG error #")));
  }
}

TEST_F(ClipArt, WithoutClipArtEveryRedrawStartsFromTheButtonPicture) {
  // With no CLIPART folder the list is empty and the preview is the button's own picture.
  ASSERT_TRUE(QDir(home.path() + "/CLIPART").removeRecursively());
  TqmButton button;
  const QImage own = solid(60, 24, QColor(200, 200, 255));
  button.setBitmap(bitmapOf(own));

  QImage atOpen, afterB;
  int count = -1;
  run(
      button,
      [&](TfrmBClipArt &dlg) {
        count = list(dlg)->count();
        atOpen = rgb(dlg.preview());
        caption(dlg)->setText(QStringLiteral("A"));
        caption(dlg)->setText(QStringLiteral("B"));
        afterB = rgb(dlg.preview());
      },
      "Button2");
  EXPECT_EQ(count, 0);
  EXPECT_EQ(atOpen, own);
  TBitmap fresh = bitmapOf(own);
  drawText(fresh, FontSpec{}, TextRect{0, 0, 60, 24}, "B", HAlign::Center, VAlign::Center);
  EXPECT_NE(rgb(fresh), own);
  // Each caption change redraws from the button's picture, so the preview after "A" then "B"
  // equals a fresh copy with only "B" drawn in the default font, centred in 60x24.
  EXPECT_EQ(afterB, rgb(fresh)) << "no trace of the earlier caption";
  EXPECT_TRUE(test::scripted().boxes.empty());
}

TEST_F(ClipArt, OkStoresPictureAndStyleCancelChangesNothing) {
  putJpeg("a.jpg", solid(88, 31, QColor(30, 120, 30)));
  struct Case {
    bool pick;
    const char *close;
  };
  for (const Case c : {Case{true, "Button1"}, Case{false, "Button1"}, Case{true, "Button2"}}) {
    SCOPED_TRACE(std::string(c.pick ? "picked " : "untouched ") + c.close);
    TqmButton button;
    button.setBitmap(bitmapOf(solid(10, 10, Qt::white)));
    button.Style.setName("Old");
    button.Style.setSize(9);
    button.Caption = "Keep";
    const std::vector<uint8_t> bitmapBefore = button.Bitmap.saveToBytes();
    const Bytes styleBefore = bytesOf(button.Style);

    QImage shown;
    const bool ok = run(
        button,
        [&](TfrmBClipArt &dlg) {
          if (c.pick) pickStyle(dlg, 0);
          caption(dlg)->setText(QStringLiteral("Go"));
          shown = rgb(dlg.preview());
        },
        c.close);
    // The caption typed in the dialog is never stored in the button.
    EXPECT_EQ(button.Caption, "Keep");
    if (std::string(c.close) == "Button2") {
      EXPECT_FALSE(ok);
      EXPECT_EQ(button.Bitmap.saveToBytes(), bitmapBefore);
      EXPECT_EQ(bytesOf(button.Style), styleBefore);
      continue;
    }
    EXPECT_TRUE(ok);
    EXPECT_EQ(button.Bitmap.width(), 88);
    EXPECT_EQ(button.Bitmap.height(), 31);
    EXPECT_EQ(rgb(button.Bitmap), shown);
    // OK replaces the style even when none was picked: the stored record is then 444 zero bytes
    // and "Old" at size 9 is gone. A picked style stores the fixture's record with byte 143 set to
    // 1.
    Bytes expected = c.pick ? red : Bytes(444, 0);
    if (c.pick) expected[143] = 1;
    EXPECT_EQ(bytesOf(button.Style), expected);
  }
}

}  // namespace
}  // namespace qm
