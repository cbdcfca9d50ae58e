/*
 * Tests the directory edit's folder choice and its supporting behaviour. Scripted seams queue
 * folders for the choice dialog in folders, browser results in browsed and message-box answers in
 * answers. They also record start folders, browses and boxes, and an empty folders queue means the
 * dialog is cancelled. Each fixture makes fresh A and B folders in a temporary dir and an edit
 * that allows, performs and prompts for creation. The tests cover start folders, how a choice
 * enters the text, the dialog events, the browser kind, keys and read-only, button layout, the
 * glyph, drops and path text.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "support/ScriptedSeams.h"
#include "widgets/DirectoryEdit.h"

namespace qm {
namespace {

using test::scripted;

class DirectoryEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    a_ = tmp_.path() + QStringLiteral("/A");
    b_ = tmp_.path() + QStringLiteral("/B");
    ASSERT_TRUE(QDir().mkpath(a_));
    ASSERT_TRUE(QDir().mkpath(b_));
    // The 383 by 21 size is what the button geometry numbers in ButtonWidthAndTextMargin are
    // derived from.
    edit_.setGeometry(18, 52, 383, 21);  // as the publish wizard lays it out
    // These three options together let a missing folder be created after one Yes in
    // ANewFolderIsCreatedAfterTheQuestion.
    edit_.setDialogOptions(TDirectoryEdit::sdAllowCreate | TDirectoryEdit::sdPerformCreate | TDirectoryEdit::sdPrompt);
  }
  QTemporaryDir tmp_;
  QString a_, b_;
  TDirectoryEdit edit_;
};

TEST_F(DirectoryEditTest, StartsAtTheTextOrInitialDirOrTheRoot) {
  struct Case {
    QString text, initialDir, start;
  };
  // This folder is never created, so it exercises the fall-through to the root.
  const QString missing = tmp_.path() + QStringLiteral("/missing");
  // Expected rule: the text is used if it names an existing folder, otherwise initialDir if that
  // exists, otherwise the root "/". A missing text with no initialDir therefore starts at "/".
  const Case cases[] = {
      {QString(), QString(), QStringLiteral("/")},
      {missing, QString(), QStringLiteral("/")},
      {a_, b_, a_},
      {QString(), b_, b_},
      {QString(), missing, QStringLiteral("/")},
  };
  for (const auto &c : cases) {
    test::resetScripted();
    edit_.setText(c.text);
    edit_.setInitialDir(c.initialDir);
    // The folders queue is empty here, so the dialog is cancelled.
    edit_.buttonAction();  // cancelled: nothing changes
    ASSERT_EQ(scripted().folderStarts.size(), 1u);
    EXPECT_EQ(scripted().folderStarts[0], c.start) << c.text.toStdString();
    EXPECT_EQ(edit_.text(), c.text);
    // A cancelled dialog leaves initialDir untouched as well as the text.
    EXPECT_EQ(edit_.initialDir(), c.initialDir);
  }
}

TEST_F(DirectoryEditTest, TheChosenFolderReplacesOrIsAppended) {
  struct Case {
    bool multiple;
    QString text;
    bool selectAll;
    QString expected;
  };
  // With multiple dirs, the choice is appended after ';' unless the whole text is selected, in
  // which case it replaces the text. An empty text gets no leading ';'.
  const Case cases[] = {
      {false, a_, false, b_},
      {true, a_, false, a_ + QLatin1Char(';') + b_},
      {true, a_, true, b_},  // the selection goes first
      {true, QString(), false, b_},
  };
  for (const auto &c : cases) {
    test::resetScripted();
    edit_.setMultipleDirs(c.multiple);
    edit_.setText(c.text);
    if (c.selectAll) edit_.selectAll();
    else edit_.deselect();
    scripted().folders.push_back(b_);
    QSignalSpy clicks(&edit_, &TCustomComboEdit::buttonClick);
    edit_.button()->Click();
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(edit_.text(), c.expected);
    // initialDir follows the chosen folder in every case, so the next dialog starts there.
    EXPECT_EQ(edit_.initialDir(), b_);
  }
}

TEST_F(DirectoryEditTest, DialogEventsMayChangeOrStopTheChoice) {
  // Before: a new start folder; after: refuse the result.
  QObject::connect(&edit_, &TFileDirEdit::beforeDialog, [this](QString &name, bool &) { name = a_; });
  QObject::connect(&edit_, &TFileDirEdit::afterDialog, [](QString &, bool &action) { action = false; });
  scripted().folders.push_back(b_);
  edit_.setText(QStringLiteral("keep"));
  edit_.buttonAction();
  EXPECT_EQ(scripted().folderStarts, std::vector<QString>{a_});
  EXPECT_EQ(edit_.text(), QStringLiteral("keep"));

  TDirectoryEdit other;
  // action set to false in beforeDialog stops the dialog from running at all, so no start folder
  // is recorded.
  QObject::connect(&other, &TFileDirEdit::beforeDialog, [](QString &, bool &action) { action = false; });
  test::resetScripted();
  other.buttonAction();
  EXPECT_TRUE(scripted().folderStarts.empty());
}

TEST_F(DirectoryEditTest, TheWin32KindRunsTheFolderBrowser) {
  struct Case {
    QString text, start;
  };
  // The browser follows the same start rule: the text if it exists, otherwise the root.
  const Case cases[] = {{a_, a_}, {tmp_.path() + QStringLiteral("/missing"), QStringLiteral("/")}};
  for (const Case &c : cases) {
    test::resetScripted();
    edit_.setDialogKind(TDirectoryEdit::dkWin32);
    edit_.setDialogText(QStringLiteral("Publish to"));
    edit_.setText(c.text);
    edit_.deselect();
    // The browser's trailing separator is stripped before the choice enters the text and
    // initialDir.
    scripted().browsed.push_back(b_ + QLatin1Char('/'));
    edit_.buttonAction();
    EXPECT_TRUE(scripted().folderStarts.empty()) << "not the folder-choice dialog";
    ASSERT_EQ(scripted().browses.size(), 1u);
    EXPECT_EQ(scripted().browses[0].folder, c.start);
    EXPECT_EQ(scripted().browses[0].text, QStringLiteral("Publish to"));
    EXPECT_EQ(edit_.text(), b_);
    EXPECT_EQ(edit_.initialDir(), b_);
  }
}

TEST_F(DirectoryEditTest, ANewFolderIsCreatedAfterTheQuestion) {
  // Neither site nor out exists yet, so both levels must be created.
  const QString fresh = tmp_.path() + QStringLiteral("/site/out");
  scripted().folders.push_back(fresh);
  // One queued Yes answers the creation prompt, and boxes confirms exactly one question was asked.
  scripted().answers.push_back(MsgResult::Yes);
  edit_.buttonAction();
  EXPECT_TRUE(QDir(fresh).exists());
  EXPECT_EQ(edit_.text(), fresh);
  EXPECT_EQ(scripted().boxes.size(), 1u);
}

TEST_F(DirectoryEditTest, ClickKeyAndReadOnly) {
  struct Case {
    int buttonWidth;
    bool readOnly;
    Qt::KeyboardModifiers mods;
    bool opens;
  };
  // Alt+Down alone opens the dialog, and only when there is a visible button and the combo is not
  // read-only.
  const Case cases[] = {
      {21, false, Qt::AltModifier, true},
      {21, false, Qt::NoModifier, false},
      {21, false, Qt::AltModifier | Qt::ShiftModifier, false},
      {0, false, Qt::AltModifier, false},  // no button: the key goes to the edit
      {21, true, Qt::AltModifier, false},
  };
  for (const auto &c : cases) {
    test::resetScripted();
    edit_.setComboReadOnly(c.readOnly);
    edit_.setButtonWidth(c.buttonWidth);
    QTest::keyClick(&edit_, Qt::Key_Down, c.mods);
    EXPECT_EQ(scripted().folderStarts.size(), c.opens ? 1u : 0u) << c.buttonWidth << c.readOnly;
    edit_.button()->Click();
    // A programmatic Click on the button object runs the dialog whenever the combo is not
    // read-only, even at width 0 where the key does not.
    EXPECT_EQ(scripted().folderStarts.size(), (c.opens ? 1u : 0u) + (c.readOnly ? 0u : 1u));
  }
  // The last case left the combo read-only, which also makes the edit read-only.
  EXPECT_TRUE(edit_.isReadOnly());
  edit_.setComboReadOnly(false);
  edit_.setDirectInput(false);
  // With direct input off, the text cannot be typed, yet buttonAction below still runs the dialog.
  EXPECT_TRUE(edit_.isReadOnly());  // no typing, but the button still works
  test::resetScripted();
  edit_.setButtonWidth(21);
  edit_.buttonAction();
  EXPECT_EQ(scripted().folderStarts.size(), 1u);
}

TEST_F(DirectoryEditTest, ButtonWidthAndTextMargin) {
  edit_.show();
  EXPECT_EQ(edit_.buttonWidth(), 21);  // 14-pixel folder + 6 is less than 21
  // The holder is inset 2 pixels from the right and top: x = 383 - 21 - 2 = 360 and height = 21 -
  // 4 = 17. The right text margin is 21 + 2 = 23.
  EXPECT_EQ(edit_.buttonHolder()->geometry(), QRect(383 - 21 - 2, 2, 21, 17));
  EXPECT_EQ(edit_.textMargins().right(), 23);
  edit_.setButtonWidth(1);
  // A width of 1 keeps the value but hides the button.
  EXPECT_TRUE(edit_.buttonHolder()->isHidden());
  edit_.setButtonWidth(400);  // not less than the width: ignored
  EXPECT_EQ(edit_.buttonWidth(), 1);
  edit_.setButtonWidth(30);
  EXPECT_FALSE(edit_.buttonHolder()->isHidden());
  // With width 30: x = 383 - 30 - 2 = 351 and the text margin is 30 + 2 = 32.
  EXPECT_EQ(edit_.buttonHolder()->geometry(), QRect(383 - 30 - 2, 2, 30, 17));
  EXPECT_EQ(edit_.textMargins().right(), 32);
}

TEST_F(DirectoryEditTest, DefaultPictureIsTheFolder) {
  const QImage folder = TFileDirEdit::folderGlyph();
  EXPECT_EQ(folder.size(), QSize(14, 12));
  EXPECT_EQ(edit_.glyphKind(), TCustomComboEdit::gkDefault);
  // Both sides are converted to RGB32 so that only pixel colours, not storage formats, are
  // compared.
  EXPECT_EQ(edit_.glyph().toImage().convertToFormat(QImage::Format_RGB32),
            folder.convertToFormat(QImage::Format_RGB32));
  edit_.setGlyph(QPixmap(5, 5));
  // Any pixmap the user sets switches the kind from default to custom.
  EXPECT_EQ(edit_.glyphKind(), TCustomComboEdit::gkCustom);
}

TEST_F(DirectoryEditTest, DroppedNames) {
  QFile file(a_ + QStringLiteral("/page.htm"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  QSignalSpy drops(&edit_, &TFileDirEdit::dropFiles);
  edit_.setText(QString());
  // With a single dir, only the first name is used, and a file contributes its folder with a
  // trailing separator; b_ is ignored.
  edit_.dropNames({file.fileName(), b_});
  EXPECT_EQ(edit_.text(), a_ + QLatin1Char('/'));  // a file gives its folder
  edit_.setMultipleDirs(true);
  edit_.dropNames({b_, a_});
  // With multiple dirs, every dropped name is appended after ';', and the earlier entry keeps its
  // trailing separator.
  EXPECT_EQ(edit_.text(), a_ + QStringLiteral("/;") + b_ + QLatin1Char(';') + a_);
  EXPECT_EQ(drops.count(), 2);
  // An empty drop changes nothing and emits no dropFiles.
  edit_.dropNames({});
  EXPECT_EQ(drops.count(), 2);
}

TEST_F(DirectoryEditTest, LongAndShortPathText) {
  edit_.setText(a_);
  EXPECT_EQ(edit_.longPathText(), a_);
  edit_.setMultipleDirs(true);
  edit_.setText(a_ + QStringLiteral(";;") + b_);
  // Empty entries between ";;" are left out of the short form.
  EXPECT_EQ(edit_.shortPathText(), a_ + QLatin1Char(';') + b_);
}

TEST(ComboEdit, EllipsisPicture) {
  struct Case {
    int buttonWidth;
    int width;
    std::vector<int> dotX;
  };
  const Case cases[] = {
      {21, 15, {1, 6, 11}},  // gap 3 (capped), start (15 - 6 - 6) / 2 = 1
      {16, 10, {0, 4, 8}},   // gap (10 - 6) / 2 = 2, start 0
      {12, 6, {-1, 2, 5}},   // gap 0 raised to 1, start (6 - 6 - 2) / 2 = -1
      {3, 1, {}},
  };
  for (const auto &c : cases) {
    const QImage img = TCustomComboEdit::ellipsisGlyph(c.buttonWidth);
    ASSERT_EQ(img.size(), QSize(c.width, 4));
    QImage expected(c.width, 4, QImage::Format_RGB32);
    expected.fill(Qt::white);
    for (int x0 : c.dotX)
      for (int x = x0; x < x0 + 2; ++x)
        for (int y = 1; y < 3; ++y)
          if (x >= 0 && x < c.width) expected.setPixel(x, y, qRgb(0, 0, 0));
    // At width 1 there is no room for dots, and the single column is expected to be black in rows
    // 1 and 2.
    if (c.dotX.empty()) expected.setPixel(0, 1, qRgb(0, 0, 0)), expected.setPixel(0, 2, qRgb(0, 0, 0));
    EXPECT_EQ(img.convertToFormat(QImage::Format_RGB32), expected) << c.buttonWidth;
  }
}

TEST(ComboEdit, ShortcutCodes) {
  struct Case {
    int code, key;
    Qt::KeyboardModifiers mods;
    bool match;
  };
  // Each code is checked against one key and modifier set. The same code with a different modifier
  // does not match, and code 0 matches nothing.
  const Case cases[] = {
      {0x8028, Qt::Key_Down, Qt::AltModifier, true},        {0x8028, Qt::Key_Down, Qt::NoModifier, false},
      {0x4000 | 'O', Qt::Key_O, Qt::ControlModifier, true}, {0x2000 | 0x71, Qt::Key_F2, Qt::ShiftModifier, true},
      {0x0D, Qt::Key_Return, Qt::NoModifier, true},         {0, Qt::Key_Down, Qt::NoModifier, false}};
  for (const auto &c : cases)
    EXPECT_EQ(TCustomComboEdit::matchesShortcut(c.code, c.key, c.mods), c.match) << std::hex << c.code;
}

}  // namespace
}  // namespace qm
