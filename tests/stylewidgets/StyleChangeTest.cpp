/*
 * Tests the style chooser panel TStyleChange against a styles file of two records, Body and Head,
 * written into the program folder before each test. The panel keeps the chosen record in Current:
 * picking a style copies the stored record with the unchanged flag at byte 143 set, each hand edit
 * through the font, size, style buttons, spectrum or colour dialog rewrites one field and clears
 * the flag, and each change emits changed, which the fixture counts. Dialogs and message boxes are
 * answered through the scripted seams, the Styles Editor through a queued timer.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "app/core/styles/SpectrumImage.h"
#include "app/core/styles/StyleChange.h"
#include "app/core/styles/StyleEditor.h"
#include "app/core/styles/StyleEditorDialog.h"
#include "platform/picture/Bitmap.h"
#include "platform/picture/PictureText.h"
#include "platform/text/Ansi.h"
#include "platform/ui/Layout.h"
#include "ModalGuard.h"
#include "support/LayoutCheck.h"
#include "support/QtPrinters.h"
#include "support/ScriptedSeams.h"
#include "support/StylesFiles.h"
#include "widgets/FontComboBox.h"

namespace qm {
namespace {

using test::Bytes;
using test::recordBytes;
using test::scripted;
using test::stylesFile;

// Sixty bytes, more than the 50-byte font field, so a record keeps only fifty of them.
const std::string kLongFont(60, 'L');

// Always the left button, held on presses and moves and released on releases.
void sendMouse(QWidget *w, QEvent::Type type, QPoint pos) {
  QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

Bytes bytesOf(const StyleRecord &r) { return Bytes(r.bytes().begin(), r.bytes().end()); }

QStringList items(const QComboBox *box) {
  QStringList out;
  for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
  return out;
}

class StyleChooser : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    test::ProgramFolderTest::SetUp();
    // A fixed list of four families makes the font box the same on every machine; TearDown removes
    // it again.
    TFontComboBox::setEnumerator([](bool) {
      return std::vector<FontFamily>{{"Arial", 4, 0, 2},
                                     {"Courier New", 4, 0, 1},
                                     {"Times New Roman", 4, 0, 2},
                                     {QString::fromStdString(kLongFont), 4, 0, 2}};
    });
    body = recordBytes("Body", "Arial", 10, 0x00808080, 0, 1, 0);
    head = recordBytes("Head", "Courier New", 18, 0x000000FF, 0, 0, 1);
    // Every seventh reserved byte of Head is marked, so a record copied on pick must carry the
    // reserved area as well.
    for (size_t i = 144; i < 444; i += 7) head[i] = 0x5A;  // reserved bytes travel too
    writeFile("quartzmint.qms", stylesFile({body, head}));
  }
  void TearDown() override {
    // The panel is destroyed before the enumerator is cleared and before the base fixture's own
    // teardown.
    panel.reset();
    TFontComboBox::setEnumerator({});
    test::ProgramFolderTest::TearDown();
  }

  // Replaces any earlier panel but does not reset changes, so tests set it to 0 themselves.
  void makePanel() {
    panel = TBox::make<TStyleChange>();
    QObject::connect(panel.get(), &TStyleChange::changed, [this] { ++changes; });
  }

 public:
  template <class T>
  T *child(const char *name) {
    return layoutChild<T>(panel.get(), QString::fromLatin1(name));
  }

 protected:
  // As the user picks an item from the drop-down list.
  void pick(int index) {
    auto *box = child<QComboBox>("cbStyles");
    box->setCurrentIndex(index);
    emit box->activated(index);
  }
  // Byte 143 is the record's unchanged flag.
  Bytes withFlag(Bytes record, uint8_t unchanged) {
    record[143] = unchanged;
    return record;
  }

  Bytes body, head;
  std::unique_ptr<TStyleChange> panel;
  int changes = 0;
};

TEST_F(StyleChooser, FreshPanelShowsTheFirstStyleButHoldsAZeroRecord) {
  makePanel();
  // The list shows Body, yet Current is all zeros and StyleFont the default until a style is
  // picked.
  EXPECT_EQ(bytesOf(panel->Current), Bytes(444, 0));
  EXPECT_EQ(panel->StyleFont(), FontSpec{});
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(items(child<QComboBox>("cbStyles")), (QStringList{"Body", "Head"}));
  EXPECT_EQ(child<QComboBox>("cbStyles")->currentIndex(), 0);
  EXPECT_EQ(child<TFontComboBox>("cbFName")->ReadFontName(), "Arial");
  EXPECT_EQ(child<QComboBox>("cbFSize")->currentText(), "10");
  EXPECT_EQ(items(child<QComboBox>("cbFSize")),
            (QStringList{"6",  "8",  "10", "12", "14", "16", "18", "20", "22", "24", "26", "28", "30", "32", "34",
                         "36", "38", "40", "42", "44", "46", "48", "50", "52", "54", "56", "58", "60", "64", "72"}));
  EXPECT_EQ(panel->size(), QSize(252, 129));
  EXPECT_EQ(panel->styleEditor()->fileName(), "quartzmint.qms");
  EXPECT_TRUE(scripted().boxes.empty());
}

// A size chosen before any font is drawn at that size, in the family the
// font box shows.
TEST_F(StyleChooser, ASizeWithoutAFontStillApplies) {
  makePanel();
  child<QComboBox>("cbFSize")->setEditText(QStringLiteral("20"));
  ASSERT_EQ(panel->Current.size(), 20);
  ASSERT_EQ(panel->Current.fontName(), "");
  // Only the size field changed, so Current's font name is empty; StyleFont then uses the family
  // the font box shows, drawing the same as that family at 20 and unlike the default font.
  auto drawn = [](const FontSpec &font) {
    TBitmap b(200, 40);
    b.edit().fill(Qt::white);
    drawText(b, font, {0, 0, 200, 40}, "Sample", HAlign::Center, VAlign::Center);
    return b.image().convertToFormat(QImage::Format_RGB32);
  };
  const QString shown = child<TFontComboBox>("cbFName")->ReadFontName();
  const QImage asShown = drawn({toAnsi(shown), 20});
  EXPECT_EQ(drawn(panel->StyleFont()), asShown);
  EXPECT_NE(drawn(FontSpec{}), asShown);
}

TEST_F(StyleChooser, PickingANamedStyleCopiesItWithTheUnchangedFlag) {
  makePanel();
  pick(1);
  EXPECT_EQ(bytesOf(panel->Current), withFlag(head, 1));
  EXPECT_EQ(changes, 2) << "the font box reports first, then the copy";
  EXPECT_EQ(child<TFontComboBox>("cbFName")->ReadFontName(), "Courier New");
  EXPECT_EQ(child<QComboBox>("cbFSize")->currentText(), "18");
  EXPECT_FALSE(child<QToolButton>("btnBold")->isChecked());
  EXPECT_TRUE(child<QToolButton>("btnUnder")->isChecked());
  EXPECT_EQ(panel->StyleFont(), (FontSpec{"Courier New", 18, 0x000000FF, false, false, true}));

  // Picking the same style again adds one change, the font box staying as it was; picking Body
  // then adds two again.
  pick(1);
  EXPECT_EQ(changes, 3) << "picking the same style again";
  pick(0);
  EXPECT_EQ(bytesOf(panel->Current), withFlag(body, 1));
  EXPECT_EQ(changes, 5);
}

TEST_F(StyleChooser, HandSetChangesTouchOneFieldAndClearTheFlag) {
  const QPoint at(30, 9);
  // The spectrum case releases the mouse at (30, 9) and expects this colour in the record.
  const TColor strip = colorRef(spectrumPicture().pixelColor(at));
  // Each case makes one user edit on a freshly picked Head and names the bytes it should change:
  // bold, italic and underline at 140 to 142, size at 132, the font's length at 81 and its text
  // from 82, and the colour as four little-endian bytes from 136.
  struct Case {
    const char *what;
    std::function<void(StyleChooser &)> act;
    std::function<void(Bytes &)> expect;
  } cases[] = {
      {"bold", [](StyleChooser &t) { t.child<QToolButton>("btnBold")->click(); }, [](Bytes &r) { r[140] = 1; }},
      {"italic", [](StyleChooser &t) { t.child<QToolButton>("btnItalic")->click(); }, [](Bytes &r) { r[141] = 1; }},
      {"underline off", [](StyleChooser &t) { t.child<QToolButton>("btnUnder")->click(); },
       [](Bytes &r) { r[142] = 0; }},
      {"size", [](StyleChooser &t) { t.child<QComboBox>("cbFSize")->setEditText("36"); },
       [](Bytes &r) { r[132] = 36; }},
      {"font", [](StyleChooser &t) { t.child<TFontComboBox>("cbFName")->WriteFontName("Times New Roman"); },
       [](Bytes &r) {
         const std::string f = "Times New Roman";
         r[81] = static_cast<uint8_t>(f.size());
         std::copy(f.begin(), f.end(), r.begin() + 82);
       }},
      {"long font",
       [](StyleChooser &t) { t.child<TFontComboBox>("cbFName")->WriteFontName(QString::fromStdString(kLongFont)); },
       [](Bytes &r) {
         // The 60-byte name is kept as its first 50 bytes, with length 50.
         r[81] = 50;
         std::fill(r.begin() + 82, r.begin() + 132, 'L');
       }},
      {"spectrum",
       [at](StyleChooser &t) { sendMouse(t.child<SpectrumImage>("Spectr"), QEvent::MouseButtonRelease, at); },
       [strip](Bytes &r) {
         for (int i = 0; i < 4; ++i) r[136 + size_t(i)] = static_cast<uint8_t>(strip >> (8 * i));
       }},
      {"colour dialog",
       [](StyleChooser &t) {
         // The colour dialog takes its answer from this queue, and the answer lands low byte first
         // in bytes 136 to 139.
         scripted().colors = {0x00ABCDEF};
         t.child<QPushButton>("btnColor")->click();
       },
       [](Bytes &r) {
         r[136] = 0xEF;
         r[137] = 0xCD;
         r[138] = 0xAB;
         r[139] = 0;
       }},
  };
  for (const Case &c : cases) {
    // A fresh panel, Head picked and the count reset, so each case is measured alone: it must
    // clear the flag and report exactly one change.
    makePanel();
    pick(1);
    changes = 0;
    c.act(*this);
    Bytes expected = withFlag(head, 0);
    c.expect(expected);
    EXPECT_EQ(bytesOf(panel->Current), expected) << c.what;
    EXPECT_EQ(changes, 1) << c.what;
  }
}

TEST_F(StyleChooser, WhatLeavesTheRecordAlone) {
  makePanel();
  pick(1);
  changes = 0;
  sendMouse(child<SpectrumImage>("Spectr"), QEvent::MouseMove, {10, 5});
  // A move only updates the swatch; Current is left as it was.
  EXPECT_EQ(panel->swatchColor(), colorRef(spectrumPicture().pixelColor(10, 5)));
  // A release beside the strip picks nothing.
  sendMouse(child<SpectrumImage>("Spectr"), QEvent::MouseButtonRelease, {-5, 5});
  // A cancelled colour dialog, scripted as nullopt, leaves the colour as it was.
  scripted().colors = {std::nullopt};
  child<QPushButton>("btnColor")->click();
  EXPECT_EQ(scripted().colors.size(), 0u) << "the colour dialog was asked";
  // A size that is not an integer shows the message checked below and changes nothing, so the
  // unchanged flag stays set.
  child<QComboBox>("cbFSize")->setEditText("1x");
  EXPECT_EQ(bytesOf(panel->Current), withFlag(head, 1));
  EXPECT_EQ(changes, 0);
  ASSERT_EQ(scripted().boxes.size(), 1u);
  EXPECT_EQ(scripted().boxes[0].text, "'1x' is not a valid integer value.");
}

TEST_F(StyleChooser, ColourDialogStartsFromTheCurrentColour) {
  makePanel();
  pick(1);
  scripted().colors = {std::nullopt};
  child<QPushButton>("btnColor")->click();
  ASSERT_EQ(scripted().colorRequests.size(), 1u);
  // The dialog starts from Head's colour, 0xFF.
  EXPECT_EQ(scripted().colorRequests[0], 0x000000FFu);
}

// Closes the Styles Editor, once shown, with `button` after adding `style`.
void answerEditor(const char *button, const QString &style) {
  // The timer fires only once an event loop runs, which the modal editor's own loop does after it
  // opens, so answerEditor must be called before the click that opens the editor.
  QTimer::singleShot(0, [button, style] {
    auto *dlg = qobject_cast<TfrmStyleEditor *>(QApplication::activeModalWidget());
    if (!dlg) {
      ADD_FAILURE() << "no Styles Editor shown";
      return;
    }
    layoutChild<QLineEdit>(dlg, "edName")->setText(style);
    layoutChild<QPushButton>(dlg, "btnAdd")->click();
    layoutChild<QPushButton>(dlg, QString::fromLatin1(button))->click();
  });
}

TEST_F(StyleChooser, StyleEditorRunsReportAChangeAndOkReloads) {
  makePanel();
  pick(1);
  changes = 0;
  const Bytes before = bytesOf(panel->Current);

  // Cancel still reports one change but leaves the list as it was; OK reloads it with Aaa sorted
  // first and selects index 0, while Current keeps its bytes.
  answerEditor("btnCancel", "Aaa");
  child<QPushButton>("btnStyleEdit")->click();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(items(child<QComboBox>("cbStyles")), (QStringList{"Body", "Head"}));
  EXPECT_EQ(child<QComboBox>("cbStyles")->currentIndex(), 1) << "not reloaded";

  answerEditor("btnOk", "Aaa");
  child<QPushButton>("btnStyleEdit")->click();
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(items(child<QComboBox>("cbStyles")), (QStringList{"Aaa", "Body", "Head"}));
  EXPECT_EQ(child<QComboBox>("cbStyles")->currentIndex(), 0);
  EXPECT_EQ(bytesOf(panel->Current), before);
}

TEST_F(StyleChooser, StylesFileProblems) {
  // A missing file gives an empty list and no message; a folder in its place gives the open error
  // with the full path and a closing full stop.
  QFile::remove(home.filePath("quartzmint.qms"));
  makePanel();
  EXPECT_EQ(child<QComboBox>("cbStyles")->count(), 0) << "missing file";
  EXPECT_TRUE(scripted().boxes.empty());

  ASSERT_TRUE(QDir(home.path()).mkdir("quartzmint.qms"));
  makePanel();
  EXPECT_EQ(child<QComboBox>("cbStyles")->count(), 0);
  ASSERT_EQ(scripted().boxes.size(), 1u);
  EXPECT_EQ(scripted().boxes[0].text, "Cannot open file " + home.path() + "/quartzmint.qms.");

  // The editor cannot open either: the error shows and no change is reported.
  const test::ModalGuard guard;
  // The guard fails the test if the Styles Editor opens; instead the same open error must show and
  // no change be reported.
  changes = 0;
  child<QPushButton>("btnStyleEdit")->click();
  EXPECT_EQ(changes, 0);
  ASSERT_EQ(scripted().boxes.size(), 2u);
  EXPECT_EQ(scripted().boxes[1].text, scripted().boxes[0].text);
}

TEST_F(StyleChooser, LooksRight) {
  makePanel();
  panel->show();
  // layoutProblems lists what is wrong with the shown panel's layout, each reported as its own
  // failure.
  for (const QString &p : test::layoutProblems(panel.get())) ADD_FAILURE() << p.toStdString();
}

}  // namespace
}  // namespace qm
