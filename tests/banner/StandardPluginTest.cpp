// The banner plug-in as the program meets it: the built standard.qmp, loaded
// the way the host loads it, with its dialog driven through the modal widget.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "plugins/standard/BannerDrawing.h"
#include "app/core/model/QmBanner.h"
#include "app/core/plugin/ExchangeFile.h"
#include "app/core/plugin/QuartzMintPlugin.h"
#include "app/plugins/Plugins.h"
#include "platform/io/ByteStream.h"
#include "platform/base/DynamicLibrary.h"
#include "platform/base/Exceptions.h"

namespace qm {
namespace {

// Path of the built plug-in inside the build's program folder. SetUp stops every fixture test when
// the file is absent, and the host test copies it under two names.
const QString kBuilt = QStringLiteral(QM_PROGRAM_DIR "/PLUGINS/Banners/standard.qmp");

// An unreadable or missing file gives an empty array, so it compares equal to an empty file.
QByteArray fileBytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The assertion returns only from this helper; the calling test goes on after a failed open.
void writeBytes(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Every field gets a distinct non-default value so the OK test can tell whether the plug-in kept
// it. Reserved holds 0, 7, 14, … and ReservedBlock holds 1, 4, 7, …, both wrapping past 255 in
// uint8_t. The picture is 468x60 solid green, so any green pixel left after OK means part of it
// was not redrawn.
TqmBanner sampleBanner() {
  TqmBanner b;
  b.Name = "Top banner";
  b.Group = "Banners";
  b.ReservedText = "kept text";
  for (size_t i = 0; i < b.Reserved.size(); ++i) b.Reserved[i] = static_cast<uint8_t>(i * 7);
  for (size_t i = 0; i < b.ReservedBlock.size(); ++i) b.ReservedBlock[i] = static_cast<uint8_t>(i * 3 + 1);
  TBitmap picture(468, 60);
  picture.edit().fill(Qt::green);
  b.setBitmap(picture);
  return b;
}

// When the plug-in's dialog is shown: `drive` gets it, then it is closed with
// the named button. The dialog's classes are the plug-in's own copies, so it
// is reached through Qt's classes and properties only.
void whenShown(std::function<void(QWidget &)> drive, const char *button) {
  // A zero timer runs once the plug-in's modal loop is spinning. whenShown must therefore be
  // called before the call that opens the dialog, because that call blocks until the dialog
  // closes.
  QTimer::singleShot(0, [drive, button] {
    QWidget *dlg = QApplication::activeModalWidget();
    if (!dlg || dlg->objectName() != QLatin1String("frmStandard")) {
      ADD_FAILURE() << "no banner dialog shown";
      if (dlg) dlg->close();
      // If no dialog or a different modal widget is active, the test records a failure and closes
      // that widget, so the blocking plug-in call can return instead of waiting for a click that
      // never comes.
      return;
    }
    drive(*dlg);
    // Buttons are looked up by object name. In these tests "Button1" makes start return 1 and
    // "Button2" makes it return 0.
    auto *b = dlg->findChild<QPushButton *>(QString::fromLatin1(button));
    if (!b) {
      ADD_FAILURE() << "no button " << button;
      dlg->close();
      return;
    }
    b->click();
  });
}

class StandardPlugin : public ::testing::Test {
 protected:
  // Only Start and GetName are kept; About is checked for presence here and resolved again in its
  // own test. The exchange path lies in the fresh temporary folder and is not created yet, so each
  // test writes it first.
  void SetUp() override {
    ASSERT_TRUE(QFile::exists(kBuilt)) << kBuilt.toStdString();
    ASSERT_TRUE(lib.open(kBuilt));
    // A missing export gives a null pointer, which the next assertion catches.
    start = reinterpret_cast<QmPluginStart>(lib.symbol(QM_PLUGIN_START));
    getName = reinterpret_cast<QmPluginGetName>(lib.symbol(QM_PLUGIN_GET_NAME));
    ASSERT_TRUE(start && getName && lib.symbol(QM_PLUGIN_ABOUT));
    exchange = dir.filePath(QStringLiteral("quartzmint.cpy"));
  }

  // Start on the exchange file: the result and the error text.
  std::pair<int, QString> run(const QString &file) {
    // The encoded name must outlive the call, because start only receives its raw pointer.
    const QByteArray name = QFile::encodeName(file);
    // It starts null so a plug-in that reports no error yields an empty QString.
    const char *error = nullptr;
    const int result = start(name.constData(), &error);
    return {result, error ? QString::fromUtf8(error) : QString()};
  }

  // The library stays open for the fixture's lifetime; start and getName point into it and are
  // valid only while it is loaded.
  DynamicLibrary lib;
  QmPluginStart start = nullptr;
  QmPluginGetName getName = nullptr;
  QTemporaryDir dir;
  QString exchange;
};

TEST_F(StandardPlugin, GetNameGivesTheSameConstantEveryTime) {
  const char *first = nullptr;
  const char *second = nullptr;
  getName(&first);
  getName(&second);
  ASSERT_TRUE(first);
  EXPECT_STREQ(first, "Standard Banner");
  // Equal pointers show that both calls hand back one constant rather than a fresh buffer each
  // time.
  EXPECT_EQ(first, second);
}

TEST_F(StandardPlugin, AboutShowsItsInformationBox) {
  auto about = reinterpret_cast<QmPluginAbout>(lib.symbol(QM_PLUGIN_ABOUT));
  QString text;
  bool information = false;
  QTimer::singleShot(0, [&] {
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box) {
      ADD_FAILURE() << "no about box";
      return;
    }
    text = box->text();
    information = box->icon() == QMessageBox::Information && box->standardButtons() == QMessageBox::Ok;
    box->accept();
  });
  about();
  // The text must start with the fixed first line and hold exactly one newline, so it has exactly
  // two lines.
  EXPECT_TRUE(text.startsWith(QStringLiteral("QuartzMint Plugin.\n"))) << text.toStdString();
  EXPECT_EQ(text.count(QLatin1Char('\n')), 1);
  EXPECT_TRUE(information);
}

TEST_F(StandardPlugin, CancelLeavesTheExchangeFileByteForByte) {
  writeExchangeFile(exchange, sampleBanner());
  const QByteArray before = fileBytes(exchange);
  // The width is changed before cancelling, so a plug-in that wrote on cancel would alter the
  // bytes compared below.
  whenShown([](QWidget &dlg) { dlg.findChild<QWidget *>(QStringLiteral("seWidth"))->setProperty("Value", 100); },
            "Button2");
  const auto [result, error] = run(exchange);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(error, QString());
  EXPECT_EQ(fileBytes(exchange), before);
}

TEST_F(StandardPlugin, OkDrawsTheDefaultBannerAndKeepsEveryOtherField) {
  const TqmBanner input = sampleBanner();
  writeExchangeFile(exchange, input);
  whenShown([](QWidget &) {}, "Button1");
  const auto [result, error] = run(exchange);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(error, QString());
  TqmBanner output;
  readExchangeFile(exchange, output);
  EXPECT_EQ(output.Name, input.Name);
  EXPECT_EQ(output.Group, input.Group);
  EXPECT_EQ(output.ReservedText, input.ReservedText);
  EXPECT_EQ(output.Reserved, input.Reserved);
  EXPECT_EQ(output.ReservedBlock, input.ReservedBlock);
  const QImage image = output.Bitmap.image().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(image.size(), QSize(468, 60));
  // In the default drawing row 0 is black, rows down to 46 are white at both edges, and rows 47 to
  // 59 are navy: a 13-row strip at the bottom.
  EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(0, 46), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(467, 46), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(0, 47), qRgb(0, 0, 128));
  EXPECT_EQ(image.pixel(467, 59), qRgb(0, 0, 128));
  // Any surviving green pixel would mean part of the old picture was left undrawn.
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 468; ++x) ASSERT_NE(image.pixel(x, y), qRgb(0, 255, 0)) << x << "," << y;
}

TEST_F(StandardPlugin, HeightEightGivesAPictureAllInTheLineColour) {
  writeExchangeFile(exchange, sampleBanner());
  whenShown(
      [](QWidget &dlg) {
        // The picture's height follows seHeight while its width stays 468. At 8 rows, fewer than
        // the default strip's 13, the test expects every pixel to be navy.
        dlg.findChild<QWidget *>(QStringLiteral("seHeight"))->setProperty("Value", 8);
        // The bottom texts would still show, cut, in the strip.
        dlg.findChild<QLineEdit *>(QStringLiteral("edTitle"))->clear();
        dlg.findChild<QLineEdit *>(QStringLiteral("edURL"))->clear();
      },
      "Button1");
  EXPECT_EQ(run(exchange).first, 1);
  TqmBanner output;
  readExchangeFile(exchange, output);
  const QImage image = output.Bitmap.image().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(image.size(), QSize(468, 8));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 468; ++x) ASSERT_EQ(image.pixel(x, y), qRgb(0, 0, 128)) << x << "," << y;
}

TEST_F(StandardPlugin, UnreadableExchangeFilesAreReportedAndLeftAlone) {
  ByteWriter out;
  sampleBanner().saveToStream(out, RecordForm::Full);
  const std::vector<uint8_t> record = out.take();
  const QByteArray whole(reinterpret_cast<const char *>(record.data()), qsizetype(record.size()));
  // The bitmap inside the record is located by its "BM" signature. indexOf gives -1 when the
  // signature is absent, which the next assertion rejects.
  const qsizetype bm = whole.indexOf("BM");
  ASSERT_GT(bm, 0);
  QByteArray notBitmap = whole;
  // Changing the signature's second byte gives the "not valid" case. Cutting the record 100 bytes
  // past the signature gives a short read.
  notBitmap[bm + 1] = 'X';
  const struct {
    QByteArray bytes;
    QString message;
  } cases[] = {{notBitmap, QStringLiteral("Bitmap image is not valid")},
               {whole.left(bm + 100), QStringLiteral("Stream read error")}};
  for (const auto &c : cases) {
    writeBytes(exchange, c.bytes);
    const auto [result, error] = run(exchange);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(error, c.message);
    // In each case start returns 0, reports the message and leaves the file exactly as written.
    EXPECT_EQ(fileBytes(exchange), c.bytes);
  }
  // The path's folder does not exist, so the open fails and the message carries the full path.
  const QString missing = dir.filePath(QStringLiteral("none/quartzmint.cpy"));
  const auto [result, error] = run(missing);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(error, QStringLiteral("Cannot open file ") + missing);
}

// The program's host, with two copies of the plug-in under one name: both
// run, one after the other, on the same banner.
TEST(StandardPluginHost, TwoCopiesBothRunThroughTheHost) {
  QTemporaryDir home;
  const QString banners = home.filePath(QStringLiteral("PLUGINS/Banners"));
  ASSERT_TRUE(QDir().mkpath(banners));
  ASSERT_TRUE(QFile::copy(kBuilt, banners + QStringLiteral("/standard.qmp")));
  ASSERT_TRUE(QFile::copy(kBuilt, banners + QStringLiteral("/standard2.qmp")));
  const QString savedDir = QDir::currentPath();
  // The working directory is switched to the temporary program folder for the host run and
  // restored before the final checks.
  QDir::setCurrent(home.path());

  TPlugins host(home.filePath(QStringLiteral("PLUGINS")) + QLatin1Char('/'));
  host.LoadPlugins(kBannerPlugins);
  // Both copies report the same name, so a single name refers to two plug-ins.
  EXPECT_EQ(host.GetNames(kBannerPlugins), (std::vector<std::string>{"Standard Banner", "Standard Banner"}));

  TqmBanner banner = sampleBanner();
  int dialogs = 0;
  int changes = 0;
  // The second driver is queued only from the first change callback. A zero timer queued at the
  // start would fire during the first dialog's loop instead.
  const std::function<void()> second = [&] {
    whenShown(
        [&](QWidget &dlg) {
          ++dialogs;
          dlg.findChild<QWidget *>(QStringLiteral("seWidth"))->setProperty("Value", 120);
        },
        "Button1");
  };
  whenShown(
      [&](QWidget &dlg) {
        ++dialogs;
        dlg.findChild<QWidget *>(QStringLiteral("seWidth"))->setProperty("Value", 200);
      },
      "Button1");
  // The callback runs once per plug-in that changed the banner. The first sees width 200; after
  // the second the width is 120, while the height (60) and the name are untouched.
  host.StartPlugin(kBannerPlugins, "Standard Banner", banner, [&] {
    if (++changes == 1) {
      EXPECT_EQ(banner.Bitmap.width(), 200);
      second();
    }
  });
  QDir::setCurrent(savedDir);
  EXPECT_EQ(dialogs, 2);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(banner.Bitmap.width(), 120);
  EXPECT_EQ(banner.Bitmap.height(), 60);
  EXPECT_EQ(banner.Name, "Top banner");
}

}  // namespace
}  // namespace qm
