/*
 * Tests the GIF, JPEG and BMP export dialogs through ShowExport with scripted seams. File names
 * queued in scripted().fileNames answer the save dialog, and file dialog options and message boxes
 * are recorded. runDialog posts a zero-delay timer before the blocking ShowExport, so its callback
 * runs inside the export dialog's modal loop, presses a button and notes that the dialog appeared.
 * Written files are compared byte for byte or pixel for pixel with the output of outside tools
 * through test helpers. The last test swaps in the real Qt seams and restores the scripted ones
 * afterwards.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "ExportSupport.h"
#include "app/export/ExportDialog.h"
#include "platform/ui/Layout.h"
#include "support/LayoutCheck.h"
#include "support/QtPrinters.h"
#include "support/ScriptedSeams.h"

namespace qm {
namespace {

using test::Bytes;
using test::scripted;

struct DialogCase {
  ImageFileFormat format;
  std::function<std::unique_ptr<TfrmExport>()> make;
  // The export dialog's caption and the save dialog's title are kept as separate strings, because
  // they are checked separately and differ.
  const char *caption, *saveTitle, *filter, *ext;
};

const DialogCase kDialogs[] = {
    {ImageFileFormat::GIF, [] { return std::unique_ptr<TfrmExport>(TfrmExport::create<TfrmExpGIF>(nullptr)); },
     "GIF89a Export", "GIF98a Export", "GIF files|*.gif|All files|*.*", "gif"},
    {ImageFileFormat::JPEG, [] { return std::unique_ptr<TfrmExport>(TfrmExport::create<TfrmExpJPEG>(nullptr)); },
     "JPEG Export", "JPEG Export", "JPEG files|*.jpg;*.jpeg|All files|*.*", "jpg"},
    {ImageFileFormat::BMP, [] { return std::unique_ptr<TfrmExport>(TfrmExport::create<TfrmExpBMP>(nullptr)); },
     "Windows Bitmap Export", "Window Bitmap Export", "Bitmap files|*.bmp|All files|*.*", "bmp"},
};

class ExportDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::resetScripted();
    ASSERT_TRUE(dir.isValid());
  }

  // Shows the dialog as the project window does, presses `button` in it and
  // returns whether a dialog was shown.
  bool runDialog(ImageFileFormat format, const TBitmap &bitmap, const char *button,
                 std::function<void(TfrmExport &)> look = {}) {
    bool shown = false;
    QTimer::singleShot(0, [&] {
      auto *dlg = qobject_cast<TfrmExport *>(QApplication::activeModalWidget());
      if (!dlg) {
        // When no export dialog is modal, whatever is modal gets closed so ShowExport can return,
        // and `shown` stays false.
        if (QWidget *w = QApplication::activeModalWidget()) w->close();
        return;
      }
      shown = true;
      if (look) look(*dlg);
      layoutChild<QPushButton>(dlg, QString::fromLatin1(button))->click();
    });
    ShowExport(bitmap, format);
    // Once ShowExport returns, no modal window may remain open.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the dialog is still open";
    return shown;
  }

  // Exports through the dialog into `name`, which the save dialog answers.
  void exportTo(ImageFileFormat format, const TBitmap &bitmap, const QString &name) {
    // The queued name answers the next save dialog; the assertion fails if the export dialog never
    // appeared.
    scripted().fileNames.push_back(name);
    ASSERT_TRUE(runDialog(format, bitmap, "btnExport"));
  }

  // A fresh temporary folder for each test, checked in SetUp.
  QTemporaryDir dir;
};

TEST_F(ExportDialogTest, LayoutCaptionsAndSaveDialogOfEachDialog) {
  for (const DialogCase &c : kDialogs) {
    SCOPED_TRACE(c.caption);
    std::unique_ptr<TfrmExport> dlg = c.make();
    EXPECT_EQ(dlg->windowTitle(), QString::fromLatin1(c.caption));
    EXPECT_EQ(dlg->size(), QSize(306, 200));
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    EXPECT_EQ(dlg->minimumSize(), dlg->maximumSize());
    EXPECT_EQ(layoutChild<QLabel>(dlg.get(), "Label1")->text(), "Image:");
    EXPECT_EQ(layoutChild<QScrollArea>(dlg.get(), "ScrollBox1")->geometry(), QRect(5, 21, 207, 172));
    auto *exportButton = layoutChild<QPushButton>(dlg.get(), "btnExport");
    EXPECT_EQ(exportButton->geometry(), QRect(222, 21, 75, 25));
    EXPECT_EQ(exportButton->text(), "Export");
    EXPECT_TRUE(exportButton->isDefault());
    EXPECT_EQ(layoutChild<QPushButton>(dlg.get(), "btnCancel")->geometry(), QRect(222, 52, 75, 25));
    EXPECT_EQ(layoutChild<QPushButton>(dlg.get(), "btnCancel")->text(), "&Cancel");
    EXPECT_EQ(dlg->font().family(), QFont("MS Sans Serif").family());
    EXPECT_EQ(test::layoutProblems(dlg.get()), std::vector<QString>{});

    // A cancelled save dialog writes nothing, and the export dialog closes.
    test::resetScripted();
    EXPECT_TRUE(runDialog(c.format, test::webPicture(8, 4, PixelFormat::Bit24), "btnExport"));
    // Without a queued name the scripted save dialog is cancelled, but its options are still
    // recorded for the checks below.
    ASSERT_EQ(scripted().fileDialogs.size(), 1u);
    const FileDialogOptions &o = scripted().fileDialogs[0];
    EXPECT_EQ(o.title, QString::fromLatin1(c.saveTitle));
    EXPECT_EQ(o.filter, QString::fromLatin1(c.filter));
    EXPECT_EQ(o.defaultExt, QString::fromLatin1(c.ext));
    EXPECT_FALSE(o.confirmOverwrite);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_TRUE(scripted().boxes.empty());
  }
}

TEST_F(ExportDialogTest, CancelClosesWithoutAskingForAFile) {
  for (const DialogCase &c : kDialogs) {
    test::resetScripted();
    // Pressing Cancel closes the dialog without ever opening a save dialog.
    EXPECT_TRUE(runDialog(c.format, test::webPicture(8, 4, PixelFormat::Bit24), "btnCancel"));
    EXPECT_TRUE(scripted().fileDialogs.empty());
  }
}

TEST_F(ExportDialogTest, JpegIsWhatCjpegWritesForTheSamePixels) {
  // A smooth picture and a busy one, with sizes that are not multiples of
  // the 16-pixel blocks.
  QImage smooth(37, 21, QImage::Format_RGB32), busy(50, 33, QImage::Format_RGB32);
  for (int y = 0; y < smooth.height(); ++y)
    for (int x = 0; x < smooth.width(); ++x) smooth.setPixel(x, y, qRgb(x * 6, y * 11, 255 - x * 3));
  for (int y = 0; y < busy.height(); ++y)
    for (int x = 0; x < busy.width(); ++x)
      busy.setPixel(x, y, qRgb((x * 97 + y * 31) & 255, (x * y) & 255, (x ^ y) * 4 & 255));
  int n = 0;
  for (const QImage &img : {smooth, busy}) {
    TBitmap bmp;
    bmp.assign(img, PixelFormat::Bit24);
    const QString out = dir.filePath(QStringLiteral("p%1.jpg").arg(n++));
    exportTo(ImageFileFormat::JPEG, bmp, out);
    const Bytes written = test::fileBytes(out);
    ASSERT_FALSE(written.empty());
    // The fixed header prefix is checked on its own so a wrong header shows up apart from a
    // difference in the body; the whole file must then equal cjpeg's output.
    const Bytes start = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    EXPECT_TRUE(std::equal(start.begin(), start.end(), written.begin()));
    EXPECT_EQ(written, test::cjpegBytes(img));
    EXPECT_TRUE(test::jpeginfoSaysOk(out));
  }
  EXPECT_TRUE(scripted().boxes.empty());
}

TEST_F(ExportDialogTest, BmpIsTheBitmapsOwnBytes) {
  // A loaded bitmap writes back the very bytes it came from.
  const Bytes hand = test::handMadeBmp8();
  // A bitmap loaded from bytes must export exactly those bytes again.
  exportTo(ImageFileFormat::BMP, test::loadBitmap(hand), dir.filePath("hand.bmp"));
  EXPECT_EQ(test::fileBytes(dir.filePath("hand.bmp")), hand);

  // Pictures in each format read back the same pixels in other readers.
  for (PixelFormat f : {PixelFormat::Bit1, PixelFormat::Bit8, PixelFormat::Bit24, PixelFormat::Bit32}) {
    const TBitmap bmp = test::webPicture(13, 7, f);
    const QString out = dir.filePath(QStringLiteral("f%1.bmp").arg(int(f)));
    exportTo(ImageFileFormat::BMP, bmp, out);
    // For each pixel format, the file must equal the bitmap's own saved bytes and decode to the
    // same pixels in another reader.
    EXPECT_EQ(test::fileBytes(out), bmp.saveToBytes());
    EXPECT_EQ(test::magickPixels(out), test::rgbBytes(bmp.image())) << int(f);
  }
}

TEST_F(ExportDialogTest, GifReadsBackPixelExactInOtherReaders) {
  const TBitmap bmp = test::webPicture(120, 28, PixelFormat::Bit24);
  const QString out = dir.filePath("b.gif");
  exportTo(ImageFileFormat::GIF, bmp, out);
  const Bytes written = test::fileBytes(out);
  ASSERT_GE(written.size(), 13u);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(written.data()), 6), "GIF87a");
  // Width and height are read as little-endian 16-bit values from bytes 6 to 9: 120 is stored as
  // 0x78 then 0x00, and 28 as 0x1C then 0x00.
  EXPECT_EQ(written[6] | written[7] << 8, 120);
  EXPECT_EQ(written[8] | written[9] << 8, 28);
  EXPECT_EQ(written.back(), ';');
  const QByteArray expected = test::rgbBytes(bmp.image());
  // Three separate readers must all give pixel-exact RGB.
  EXPECT_EQ(test::gif2rgbPixels(out, dir.filePath("scratch.rgb")), expected);
  EXPECT_EQ(test::magickPixels(out), expected);
  EXPECT_EQ(test::pilPixels(out), expected);
}

TEST_F(ExportDialogTest, TheCallersBitmapStaysAsItWas) {
  const TBitmap bmp = test::webPicture(20, 10, PixelFormat::Bit32);
  const Bytes before = bmp.saveToBytes();
  exportTo(ImageFileFormat::GIF, bmp, dir.filePath("c.gif"));
  // Exporting to GIF must leave the caller's 32-bit bitmap in its own format, with the same bytes.
  EXPECT_EQ(bmp.pixelFormat(), PixelFormat::Bit32);
  EXPECT_EQ(bmp.saveToBytes(), before);
}

TEST_F(ExportDialogTest, APictureLargerThanTheScrollBoxIsWrittenWhole) {
  const TBitmap bmp = test::webPicture(600, 400, PixelFormat::Bit24);
  scripted().fileNames.push_back(dir.filePath("big.bmp"));
  // The look callback runs while the dialog is open: the scroll box holds the whole 600 x 400
  // picture and can scroll, yet the file is still written at full size.
  ASSERT_TRUE(runDialog(ImageFileFormat::BMP, bmp, "btnExport", [](TfrmExport &dlg) {
    auto *box = layoutChild<QScrollArea>(&dlg, "ScrollBox1");
    EXPECT_EQ(box->widget()->size(), QSize(600, 400));
    EXPECT_GT(box->horizontalScrollBar()->maximum(), 0);
  }));
  EXPECT_EQ(QImage(dir.filePath("big.bmp")).size(), QSize(600, 400));
}

TEST_F(ExportDialogTest, AnExistingFileIsReplacedWithoutAQuestion) {
  const QString out = dir.filePath("old.bmp");
  test::writeBytes(out, Bytes(100, 0xAB));
  const Bytes hand = test::handMadeBmp8();
  exportTo(ImageFileFormat::BMP, test::loadBitmap(hand), out);
  // The old 100 bytes are replaced, and no box asks first.
  EXPECT_EQ(test::fileBytes(out), hand);
  EXPECT_TRUE(scripted().boxes.empty());
}

TEST_F(ExportDialogTest, FailuresAreShownAndLeaveNoFileOrTheOldOne) {
  // A folder that does not exist.
  exportTo(ImageFileFormat::GIF, test::webPicture(4, 4, PixelFormat::Bit24), "/nonexistent/d/a.gif");
  ASSERT_EQ(scripted().boxes.size(), 1u);
  // An unwritable path produces one box with this exact text and no file.
  EXPECT_EQ(scripted().boxes[0].text, "Cannot create file /nonexistent/d/a.gif.");
  EXPECT_FALSE(QFile::exists("/nonexistent/d/a.gif"));

  // A writer that fails on an empty picture leaves the older file intact.
  struct Case {
    ImageFileFormat format;
    const char *name;
    const char *message;
  };
  for (const Case &c : {Case{ImageFileFormat::JPEG, "e.jpg", "JPEG error #32."}}) {
    test::resetScripted();
    const QString out = dir.filePath(QString::fromLatin1(c.name));
    test::writeBytes(out, Bytes(10, 0x55));
    // An empty TBitmap makes the JPEG writer fail. The earlier 10 bytes must stay, and the folder
    // must hold only that one file.
    exportTo(c.format, TBitmap(), out);
    ASSERT_EQ(scripted().boxes.size(), 1u);
    EXPECT_EQ(scripted().boxes[0].text, QString::fromLatin1(c.message));
    EXPECT_EQ(test::fileBytes(out), Bytes(10, 0x55));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "a temporary file stayed";
  }
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// The program's own save dialog: a name typed without an extension gets the
// dialog's, and an existing file is taken without a question.
TEST_F(ExportDialogTest, TheRealSaveDialogAddsTheExtensionAndDoesNotAsk) {
  // installSeams returns the seams it replaces; they are kept here and put back at the end so
  // later tests use scripted seams again.
  std::unique_ptr<Seams> scriptedSeams = installSeams(std::make_unique<QtSeams>());
  const struct {
    ImageFileFormat format;
    const char *typed, *written;
  } cases[] = {
      {ImageFileFormat::JPEG, "pic", "pic.jpg"},        {ImageFileFormat::BMP, "pic", "pic.bmp"},
      {ImageFileFormat::GIF, "pic", "pic.gif"},         {ImageFileFormat::BMP, "pic.bmp", "pic.bmp"},
      {ImageFileFormat::GIF, "named.jpg", "named.jpg"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    bool typed = false;
    EXPECT_TRUE(runDialog(c.format, test::webPicture(6, 3, PixelFormat::Bit24), "btnExport", [&](TfrmExport &) {
      // Queued while the export dialog is open and btnExport has not yet been pressed, so it fires
      // inside the real QFileDialog's modal loop, where it sets the folder and types the name.
      QTimer::singleShot(0, [&] {
        auto *fd = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!fd) return;
        typed = true;
        fd->setDirectory(dir.path());
        fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QString::fromLatin1(c.typed));
        // A question about replacing the file would be modal now.
        QTimer::singleShot(0, [] {
          if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "asked: " << box->text().toStdString();
            box->close();
          }
        });
        // accept() is virtual, so QFileDialog's own accept still runs and takes the typed name
        // just as OK would.
        static_cast<QDialog *>(fd)->accept();
      });
    }));
    // `typed` proves the real file dialog appeared and was answered.
    EXPECT_TRUE(typed);
    EXPECT_TRUE(QFile::exists(dir.filePath(QString::fromLatin1(c.written))));
  }
  installSeams(std::move(scriptedSeams));
}

}  // namespace
}  // namespace qm
