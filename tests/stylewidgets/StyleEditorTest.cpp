/*
 * Exercises the Styles Editor dialog and its runner through their widgets. Each StyleEditorDialog
 * test fixes the offered fonts through the font-box enumerator, writes a two-style file, then
 * builds the dialog and loads that file. It then clicks, selects rows and sends mouse events, and
 * checks the list, the controls, the preview font and the message boxes the scripted seams record.
 * Colours are checked both as values and as pixels grabbed from the drawn preview. StyleEditorRun
 * tests queue a zero-delay timer that drives the modal editor, call Execute, then compare the
 * saved file's bytes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <array>
#include <functional>
#include <map>

#include "app/core/containers/Box.h"
#include "app/core/styles/SpectrumImage.h"
#include "app/core/styles/StyleChange.h"
#include "app/core/styles/StyleEditor.h"
#include "app/core/styles/StyleEditorDialog.h"
#include "app/core/styles/Styles.h"
#include "platform/base/Exceptions.h"
#include "platform/picture/Color.h"
#include "platform/ui/ClassRegistry.h"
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
using Names = std::vector<std::string>;

// Item texts in display order, so a comparison checks both the content and the order.
QStringList rows(QListWidget *list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// Texts of the message boxes recorded since the last reset; an empty list means no box was shown.
QStringList boxTexts() {
  QStringList out;
  for (const auto &b : scripted().boxes) out << b.text;
  return out;
}

// Delivers a left-button mouse event synchronously at the widget-local point, with the matching
// global point; a release reports no button held, any other type reports the left button held.
void sendMouse(QWidget *w, QEvent::Type type, QPoint pos) {
  QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

class StyleEditorDialog : public test::ProgramFolderTest {
 protected:
  // The enumerator is set before the dialog is created; the test that offers fewer fonts likewise
  // sets a new enumerator first and then creates a new dialog.
  void SetUp() override {
    test::ProgramFolderTest::SetUp();
    TFontComboBox::setEnumerator([](bool) {
      return std::vector<FontFamily>{{"Arial", 4, 0, 2}, {"Courier New", 4, 0, 1}, {"Times New Roman", 4, 0, 2}};
    });
    // Per the later preview checks, the last three numbers are bold, italic, underline: Body is
    // italic only, Head is bold and underlined.
    file = stylesFile({recordBytes("Body", "Times New Roman", 12, 0x00808080, 0, 1, 0),
                       recordBytes("Head", "Courier New", 18, 0x000000FF, 1, 0, 1)});
    writeFile("quartzmint.qms", file);
    dlg = TfrmStyleEditor::create(nullptr);
    dlg->LoadStyles("quartzmint.qms");
  }

  void TearDown() override {
    // The dialog goes first, while the enumerator and the program folder it was built against
    // still exist.
    dlg.reset();
    TFontComboBox::setEnumerator({});
    test::ProgramFolderTest::TearDown();
  }

  template <class T>
  T *child(const char *name) {
    return layoutChild<T>(dlg.get(), QString::fromLatin1(name));
  }
  void click(const char *name) { child<QAbstractButton>(name)->click(); }
  // ASSERT_EQ in a void helper only returns from the helper, so a missing or duplicated row also
  // leaves the selection unchanged.
  void selectRow(const QString &text) {
    const auto found = child<QListWidget>("lbStyles")->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    child<QListWidget>("lbStyles")->setCurrentItem(found[0]);
  }
  // Only the name and size are set; the font, the style buttons and the preview colour keep
  // whatever they had.
  void fill(const QString &name, const QString &size) {
    child<QLineEdit>("edName")->setText(name);
    child<QComboBox>("cbFSize")->setEditText(size);
  }

  Bytes file;
  std::unique_ptr<TfrmStyleEditor> dlg;
};

// With nothing selected the controls fall back to defaults: the first offered font, size 10 from a
// 30-entry list ending at 72, and a preview font that is not any loaded style.
TEST_F(StyleEditorDialog, OpensWithTheStylesListedAndTheControlsAsLaidOut) {
  EXPECT_EQ(dlg->windowTitle(), "Styles Editor");
  EXPECT_EQ(dlg->size(), QSize(434, 311));
  EXPECT_EQ(rows(child<QListWidget>("lbStyles")), (QStringList{"Body", "Head"}));
  EXPECT_TRUE(child<QListWidget>("lbStyles")->selectedItems().isEmpty());
  EXPECT_EQ(child<QLineEdit>("edName")->text(), "");
  EXPECT_EQ(child<TFontComboBox>("cbFName")->ReadFontName(), "Arial");
  EXPECT_EQ(child<QComboBox>("cbFSize")->currentText(), "10");
  EXPECT_EQ(child<QComboBox>("cbFSize")->count(), 30);
  EXPECT_EQ(child<QComboBox>("cbFSize")->itemText(29), "72");
  for (const char *b : {"btnBold", "btnItalic", "btnUnder"}) EXPECT_FALSE(child<QToolButton>(b)->isChecked()) << b;
  EXPECT_EQ(child<QLabel>("Preview")->text(), "Example");
  EXPECT_EQ(dlg->previewFont(), (FontSpec{"MS Sans Serif", 8, 0x80000008, false, false, false}));
}

// Size 18 is drawn at 24 pixels (18 × 96 / 72), and colour 0x000000FF shows as pure red, so the
// colour's low byte is red. Selecting rows raises no message box.
TEST_F(StyleEditorDialog, SelectingARowShowsItsStyleEverywhere) {
  selectRow("Head");
  EXPECT_EQ(child<QLineEdit>("edName")->text(), "Head");
  EXPECT_EQ(child<TFontComboBox>("cbFName")->ReadFontName(), "Courier New");
  EXPECT_EQ(child<QComboBox>("cbFSize")->currentText(), "18");
  EXPECT_TRUE(child<QToolButton>("btnBold")->isChecked());
  EXPECT_FALSE(child<QToolButton>("btnItalic")->isChecked());
  EXPECT_TRUE(child<QToolButton>("btnUnder")->isChecked());
  EXPECT_EQ(dlg->previewFont(), (FontSpec{"Courier New", 18, 0x000000FF, true, false, true}));
  const QFont shown = child<QLabel>("Preview")->font();
  EXPECT_EQ(shown.pixelSize(), 24);
  EXPECT_TRUE(shown.bold());
  EXPECT_TRUE(shown.underline());
  EXPECT_EQ(child<QLabel>("Preview")->palette().color(QPalette::WindowText), QColor(255, 0, 0));

  selectRow("Body");
  EXPECT_EQ(dlg->previewFont(), (FontSpec{"Times New Roman", 12, 0x00808080, false, true, false}));
  EXPECT_TRUE(boxTexts().isEmpty());
}

// Times New Roman is left out of the offered fonts, so Body's font cannot be shown, while its
// other fields still are.
TEST_F(StyleEditorDialog, AStyleWhoseFontIsNotOfferedEmptiesTheFontBoxAndThePreviewName) {
  TFontComboBox::setEnumerator([](bool) {
    return std::vector<FontFamily>{{"Arial", 4, 0, 2}, {"Courier New", 4, 0, 1}};
  });
  dlg = TfrmStyleEditor::create(nullptr);
  dlg->LoadStyles("quartzmint.qms");
  selectRow("Body");
  EXPECT_EQ(child<TFontComboBox>("cbFName")->ReadFontName(), "");
  EXPECT_EQ(dlg->previewFont(), (FontSpec{"", 12, 0x00808080, false, true, false}));
  EXPECT_EQ(child<QLineEdit>("edName")->text(), "Body");
}

TEST_F(StyleEditorDialog, TabOrderAndPlacement) {
  QStringList chain;
  QWidget *w = child<QWidget>("lbStyles");
  // Skips widgets that take no focus, Qt's internal "qt_" children and unnamed ones, and keeps the
  // first ten named stops.
  for (int i = 0; i < 10; ++i, w = w->nextInFocusChain()) {
    while (w->focusPolicy() == Qt::NoFocus || w->objectName().startsWith("qt_") || w->objectName().isEmpty())
      w = w->nextInFocusChain();
    chain << w->objectName();
  }
  EXPECT_EQ(chain, (QStringList{"lbStyles", "btnAdd", "btnChange", "btnDelete", "btnColor", "btnOk", "btnCancel",
                                "cbFName", "edName", "cbFSize"}));
  dlg->show();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // The shown dialog's frame is centred on the primary screen to within one pixel on each axis.
  EXPECT_LE(std::abs(dlg->frameGeometry().center().x() - screen.center().x()), 1);
  EXPECT_LE(std::abs(dlg->frameGeometry().center().y() - screen.center().y()), 1);
}

TEST_F(StyleEditorDialog, RowsFindTheirStyleByName) {
  // Rows list the styles in byte order ("Z" before "b"), each showing its own.
  fill("b", "8");
  click("btnAdd");
  fill("Z", "9");
  click("btnAdd");
  EXPECT_EQ(rows(child<QListWidget>("lbStyles")), (QStringList{"Body", "Head", "Z", "b"}));
  // Selecting by text checks that a row finds its style by name, not by its position in the list.
  selectRow("b");
  EXPECT_EQ(child<QComboBox>("cbFSize")->currentText(), "8");
  selectRow("Z");
  EXPECT_EQ(child<QComboBox>("cbFSize")->currentText(), "9");
}

TEST_F(StyleEditorDialog, AddChecksNameAndSize) {
  const struct {
    const char *name;
    const char *size;
    Names after;
    QStringList boxes;
  } cases[] = {
      {"", "10", {"Body", "Head"}, {"Your should enter a name."}},
      {"Head", "10", {"Body", "Head"}, {"This style already exist."}},
      {"head", "10", {"Body", "Head", "head"}, {}},
      {"X", "abc", {"Body", "Head"}, {"'abc' is not a valid integer value."}},
      {"X", "14", {"Body", "Head", "X"}, {}},
  };
  for (const auto &c : cases) {
    // Reloading resets the list to Body and Head for every case, and the scripted reset happens
    // after fill, so only the boxes Add raises are counted.
    dlg->LoadStyles("quartzmint.qms");
    fill(c.name, c.size);
    test::resetScripted();
    click("btnAdd");
    EXPECT_EQ(dlg->styles().names(), c.after) << c.name << " " << c.size;
    EXPECT_EQ(rows(child<QListWidget>("lbStyles")).size(), static_cast<qsizetype>(c.after.size()));
    EXPECT_EQ(boxTexts(), c.boxes) << c.name << " " << c.size;
  }
}

TEST_F(StyleEditorDialog, AddTakesTheControlsAndThePreviewColour) {
  fill("New", "20");
  child<TFontComboBox>("cbFName")->WriteFontName("Courier New");
  click("btnItalic");
  // A release on the strip gives the preview the pixel's colour; Add then stores that colour with
  // the other controls, and the flags 0, 1, 0 mean italic only.
  sendMouse(child<SpectrumImage>("Spectr"), QEvent::MouseButtonRelease, {10, 5});
  const TColor picked = colorRef(spectrumPicture().pixelColor(10, 5));
  click("btnAdd");
  const int i = dlg->styles().indexOf("New");
  ASSERT_GE(i, 0);
  const auto &got = dlg->styles().getStyle(i).bytes();
  EXPECT_EQ(Bytes(got.begin(), got.end()), recordBytes("New", "Courier New", 20, picked, 0, 1, 0));
}

TEST_F(StyleEditorDialog, ChangeReplacesByNameAndABadSizeChangesNothing) {
  selectRow("Head");
  child<QComboBox>("cbFSize")->setEditText("30");
  // An existing name replaces that style in place at index 1 and clears the list's selection.
  click("btnChange");
  ASSERT_EQ(dlg->styles().names(), (Names{"Body", "Head"}));
  EXPECT_EQ(dlg->styles().getStyle(1).size(), 30);
  EXPECT_TRUE(child<QListWidget>("lbStyles")->selectedItems().isEmpty());

  // A new name adds a style and leaves the one shown before as it was.
  child<QLineEdit>("edName")->setText("Headline");
  click("btnChange");
  EXPECT_EQ(dlg->styles().names(), (Names{"Body", "Head", "Headline"}));
  EXPECT_EQ(dlg->styles().getStyle(1).size(), 30);

  const StyleList before = dlg->styles();
  // A size that does not parse leaves every style equal to the copy taken before, and the only
  // effect is the message box.
  child<QComboBox>("cbFSize")->setEditText("1x");
  click("btnChange");
  EXPECT_EQ(dlg->styles().names(), before.names());
  for (int k = 0; k < before.count(); ++k) EXPECT_EQ(dlg->styles().getStyle(k), before.getStyle(k));
  EXPECT_EQ(boxTexts().back(), "'1x' is not a valid integer value.");

  fill("", "10");
  click("btnChange");
  EXPECT_EQ(boxTexts().back(), "Your should enter a name.");
  EXPECT_EQ(dlg->styles().count(), 3);
}

TEST_F(StyleEditorDialog, DeleteRemovesTheSelectedRowAndChangeBringsItBack) {
  // With no row selected, Delete does nothing.
  click("btnDelete");
  EXPECT_EQ(dlg->styles().count(), 2) << "no row selected";
  selectRow("Body");
  click("btnDelete");
  EXPECT_EQ(dlg->styles().names(), Names{"Head"});
  EXPECT_EQ(rows(child<QListWidget>("lbStyles")), QStringList{"Head"});
  EXPECT_EQ(child<QLineEdit>("edName")->text(), "Body") << "the controls keep the deleted style";
  // The controls still hold Body, so Change adds it back, sorted to index 0 with size 12 and
  // italic.
  click("btnChange");
  EXPECT_EQ(dlg->styles().names(), (Names{"Body", "Head"}));
  EXPECT_EQ(dlg->styles().getStyle(0).size(), 12);
  EXPECT_TRUE(dlg->styles().getStyle(0).italic());
}

TEST_F(StyleEditorDialog, SpectrumMovesTheSwatchAndReleasesTheColour) {
  auto *strip = child<SpectrumImage>("Spectr");
  const FontSpec before = dlg->previewFont();
  // Moving over the strip only updates the swatch; the preview font is untouched.
  sendMouse(strip, QEvent::MouseMove, {10, 5});
  EXPECT_EQ(dlg->swatchColor(), colorRef(spectrumPicture().pixelColor(10, 5)));
  EXPECT_EQ(dlg->previewFont(), before);
  // A release outside the strip, here at x = -5, changes nothing.
  sendMouse(strip, QEvent::MouseButtonRelease, {-5, 5});
  EXPECT_EQ(dlg->previewFont(), before);
  sendMouse(strip, QEvent::MouseButtonRelease, {100, 12});
  EXPECT_EQ(dlg->previewFont().color, colorRef(spectrumPicture().pixelColor(100, 12)));
}

TEST_F(StyleEditorDialog, ColourDialogStartsFromThePreviewColour) {
  selectRow("Head");
  // The first request is answered as cancelled and the second returns 0x00123456; each request
  // records the colour the dialog was started from.
  scripted().colors = {std::nullopt, 0x00123456};
  click("btnColor");
  EXPECT_EQ(dlg->previewFont().color, 0x000000FFu) << "cancelled";
  click("btnColor");
  EXPECT_EQ(scripted().colorRequests, (std::vector<uint32_t>{0x000000FF, 0x000000FF}));
  EXPECT_EQ(dlg->previewFont().color, 0x00123456u);
  // 0x00123456 is drawn as red 0x56, green 0x34, blue 0x12.
  EXPECT_EQ(child<QLabel>("Preview")->palette().color(QPalette::WindowText), QColor(0x56, 0x34, 0x12));
}

// The colour of the "Example" text as drawn: every pixel that is neither the
// panel's background nor its frame counts; the most frequent one wins.
QRgb drawnTextColour(QLabel *preview) {
  const QImage shot = preview->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The background is sampled at the top centre, three pixels in; the loops stay two pixels inside
  // each edge to skip the frame.
  const QRgb background = shot.pixel(shot.width() / 2, 3);
  std::map<QRgb, int> counts;
  for (int y = 2; y < shot.height() - 2; ++y)
    for (int x = 2; x < shot.width() - 2; ++x)
      if (shot.pixel(x, y) != background) ++counts[shot.pixel(x, y)];
  QRgb most = background;
  int best = 0;
  // The map iterates in ascending QRgb order and only a strictly larger count wins, so a tie goes
  // to the lower value. Alpha is masked off.
  for (const auto &[colour, n] : counts)
    if (n > best) most = colour, best = n;
  return most & 0xFFFFFF;
}

// However the colour reaches the preview, its text is drawn in it.
TEST_F(StyleEditorDialog, PreviewDrawsTheTextInTheStylesColour) {
  writeFile("quartzmint.qms", stylesFile({recordBytes("Head", "Courier New", 18, 0x000000FF, 1, 0, 1),
                                          recordBytes("Plain", "Arial", 10, 0x80000008, 0, 0, 0)}));
  dlg->LoadStyles("quartzmint.qms");
  dlg->show();
  auto *preview = child<QLabel>("Preview");
  // Before any style is chosen, the text is drawn in black.
  EXPECT_EQ(drawnTextColour(preview), 0x000000u) << "the dialog's own text colour";
  // The panel's single border is the window frame's, whatever the style.
  const auto frameColour = [preview] {
    const QImage shot = preview->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return shot.pixel(0, shot.height() / 2) & 0xFFFFFF;
  };
  const QRgb frame = frameColour();
  // Inside the border the panel stands in the window colour, not the dialog's.
  const auto backgroundColour = [preview] {
    const QImage shot = preview->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return shot.pixel(shot.width() / 2, 3) & 0xFFFFFF;
  };
  const QRgb window = widgetColor(systemColor(kColorWindow), preview->palette()).rgb() & 0xFFFFFF;
  // The window colour must differ from the dialog's own Window colour, or the background check
  // below could not tell them apart.
  ASSERT_NE(window, dlg->palette().color(QPalette::Window).rgb() & 0xFFFFFF);
  EXPECT_EQ(backgroundColour(), window);
  // The colours are given as TColor (red in the low byte) and drawn as QRgb (red in the high
  // byte): SpectrMouseUp(0x0000FF00) draws 0x00FF00, and the dialog's 0x00FF0000 draws 0x0000FF.
  struct Way {
    const char *name;
    std::function<void()> choose;
    QRgb drawn;
  } ways[] = {
      {"a style", [&] { selectRow("Head"); }, 0xFF0000},
      {"the spectrum", [&] { dlg->SpectrMouseUp(0x0000FF00); }, 0x00FF00},
      {"the colour dialog",
       [&] {
         scripted().colors = {0x00FF0000};
         click("btnColor");
       },
       0x0000FF},
      // A system colour is the system's, whatever colour the preview had.
      {"a style in the window text's colour", [&] { selectRow("Plain"); }, 0x000000},
  };
  // The ways run in order on one dialog, so the last one shows a system colour replacing the blue
  // left by the colour dialog.
  for (const Way &w : ways) {
    w.choose();
    EXPECT_EQ(drawnTextColour(preview), w.drawn) << w.name;
    EXPECT_EQ(frameColour(), frame) << w.name;
    EXPECT_EQ(backgroundColour(), window) << w.name;
  }
}

TEST_F(StyleEditorDialog, LooksRight) {
  dlg->show();
  // Every layout problem is reported as its own failure.
  for (const QString &p : test::layoutProblems(dlg.get())) ADD_FAILURE() << p.toStdString();
}

// Runs `drive` on the editor once it is shown modally, then closes it with
// the named button.
void whenShown(std::function<void(TfrmStyleEditor &)> drive, const char *closeWith) {
  // A zero-delay timer fires only once the event loop runs, which happens inside the modal
  // Execute. Without an editor it closes whatever modal widget is shown, so Execute cannot wait
  // for ever.
  QTimer::singleShot(0, [drive, closeWith] {
    auto *dlg = qobject_cast<TfrmStyleEditor *>(QApplication::activeModalWidget());
    if (!dlg) {
      ADD_FAILURE() << "no Styles Editor shown";
      if (QApplication::activeModalWidget()) QApplication::activeModalWidget()->close();
      return;
    }
    drive(*dlg);
    layoutChild<QPushButton>(dlg, QString::fromLatin1(closeWith))->click();
  });
}

// Adds a style under the name, with the dialog's current font and size, which are Arial and 10 in
// a fresh dialog.
void addStyle(TfrmStyleEditor &dlg, const QString &name) {
  layoutChild<QLineEdit>(&dlg, "edName")->setText(name);
  layoutChild<QPushButton>(&dlg, "btnAdd")->click();
}

class StyleEditorRun : public test::ProgramFolderTest {};

TEST_F(StyleEditorRun, OkSavesTheFileAndCancelLeavesItAsItWas) {
  const Bytes file = stylesFile({recordBytes("Body", "Arial", 10, 0, 0, 0, 0)});
  writeFile("quartzmint.qms", file);
  auto editor = TModuleBox::make<TStyleEditor>();
  EXPECT_EQ(editor->fileName(), "quartzmint.qms");

  whenShown([](TfrmStyleEditor &d) { addStyle(d, "Zed"); }, "btnCancel");
  // Cancel returns false and leaves the file byte for byte as it was.
  EXPECT_FALSE(editor->Execute());
  EXPECT_EQ(readFile("quartzmint.qms"), file);

  whenShown([](TfrmStyleEditor &d) { addStyle(d, "Zed"); }, "btnOk");
  EXPECT_TRUE(editor->Execute());
  // The added style takes the controls' defaults, including the preview's colour 0x80000008,
  // rather than Body's 0.
  Bytes zed = recordBytes("Zed", "Arial", 10, 0x80000008, 0, 0, 0);
  EXPECT_EQ(readFile("quartzmint.qms"), stylesFile({recordBytes("Body", "Arial", 10, 0, 0, 0, 0), zed}));
}

TEST_F(StyleEditorRun, MissingFileOpensAnEmptyEditorThatCreatesIt) {
  auto editor = TModuleBox::make<TStyleEditor>();
  editor->setFileName("my.qms");
  whenShown(
      [](TfrmStyleEditor &d) {
        EXPECT_EQ(d.styles().count(), 0);
        addStyle(d, "First");
      },
      "btnOk");
  // A missing file raises no message box; the dialog opens with no styles, and Ok creates the
  // file.
  EXPECT_TRUE(editor->Execute());
  EXPECT_TRUE(scripted().boxes.empty());
  EXPECT_EQ(readFile("my.qms"), stylesFile({recordBytes("First", "Arial", 10, 0x80000008, 0, 0, 0)}));
}

TEST_F(StyleEditorRun, FileThatCannotBeOpenedStopsBeforeTheDialog) {
  // A folder at the styles file's path makes opening it fail.
  ASSERT_TRUE(QDir(home.path()).mkdir("quartzmint.qms"));
  auto editor = TModuleBox::make<TStyleEditor>();
  const test::ModalGuard guard;
  try {
    editor->Execute();
    ADD_FAILURE() << "no error";
  } catch (const EFOpenError &e) {
    // The error names the full path under the home folder, and the dialog is never shown.
    EXPECT_EQ(e.message(), "Cannot open file " + home.path() + "/quartzmint.qms");
  }
}

// The style list and the Styles Editor runner are components of their own
// layouts, which hold their design place only; the chooser and the editor
// dialog each hold their list as the component "stlNormal".
TEST_F(StyleEditorRun, StyleComponentsComeFromTheirLayouts) {
  writeFile("quartzmint.qms",
            stylesFile({recordBytes("Body", "Arial", 10, 0, 0, 0, 0), recordBytes("Head", "Arial", 18, 0, 1, 0, 0)}));
  QObject owner;
  struct Place {
    const char *className;
    int left, top, height, width;
  };
  // The fields are given as left, top, height, width, which is the order of the accessors compared
  // below.
  for (const Place &p : {Place{"TStyles", 271, 198, 138, 187}, Place{"TStyleEditor", 264, 184, 150, 215}}) {
    // Each box is built from its class name alone, with owner as its parent, and holds no
    // components of its own.
    auto *box = qobject_cast<TModuleBox *>(createObject(QString::fromLatin1(p.className), &owner));
    ASSERT_NE(box, nullptr) << p.className;
    EXPECT_EQ(box->parent(), &owner);
    EXPECT_EQ((std::array{box->left(), box->top(), box->height(), box->width()}),
              (std::array{p.left, p.top, p.height, p.width}))
        << p.className;
    EXPECT_EQ(box->horizontalOffset(), 0);
    EXPECT_EQ(box->verticalOffset(), 0);
    EXPECT_TRUE(box->findChildren<QObject *>().isEmpty()) << p.className << " holds no components";
  }
  const std::unique_ptr<TStyleChange> chooser = TBox::make<TStyleChange>();
  const std::unique_ptr<TfrmStyleEditor> dialog = TfrmStyleEditor::create(nullptr);
  dialog->LoadStyles("quartzmint.qms");
  // The chooser and the dialog each expose the loaded names through the "Names" property of
  // "stlNormal", which is 187 wide, the same width as TStyles' own layout place.
  for (QObject *holder : {static_cast<QObject *>(chooser.get()), static_cast<QObject *>(dialog.get())}) {
    auto *list = layoutChild<TStyles>(holder, "stlNormal");
    EXPECT_EQ(list->property("Names").toStringList(), (QStringList{"Body", "Head"}));
    EXPECT_EQ(list->width(), 187);
  }
}

}  // namespace
}  // namespace qm
