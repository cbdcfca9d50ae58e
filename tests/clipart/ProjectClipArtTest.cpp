/*
 * Drives the project window's clip-art command with the real dialog behind it. SetUp plugs
 * ButtonClipArt into the window's services and points QUARTZMINT_HOME at an empty temporary
 * folder, saving any earlier value so TearDown restores it or unsets it. runCommand queues a zero
 * timer that types a caption and clicks a button, then triggers the menu action, which blocks
 * while the dialog is shown. The test checks that cancel leaves both the picture and the modified
 * flag alone, and that OK draws on the button and marks the project modified.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "app/dialogs/ClipArtDialog.h"
#include "platform/ui/Layout.h"
#include "windows/ProjectWindowFixture.h"

namespace qm {
namespace {

// The project window's clip-art command with the real dialog behind it, in
// a program folder of its own without any clip art.
class ProjectClipArt : public test::ProjectWindowTest {
 protected:
  void SetUp() override {
    test::ProjectWindowTest::SetUp();
    services.clipArt = ButtonClipArt;
    // Keeping whether the variable was set separates "unset" from "set to empty", so TearDown
    // unsets it instead of leaving an empty value.
    hadHome_ = qEnvironmentVariableIsSet("QUARTZMINT_HOME");
    savedHome_ = qgetenv("QUARTZMINT_HOME");
    qputenv("QUARTZMINT_HOME", QFile::encodeName(home_.path()));
  }
  void TearDown() override {
    if (hadHome_) qputenv("QUARTZMINT_HOME", savedHome_);
    else qunsetenv("QUARTZMINT_HOME");
    test::ProjectWindowTest::TearDown();
  }

  // Triggers the command; the dialog gets `text` as caption and is closed
  // with `close`.
  void runCommand(const QString &text, const char *close) {
    QTimer::singleShot(0, [text, close] {
      auto *dlg = qobject_cast<TfrmBClipArt *>(QApplication::activeModalWidget());
      if (!dlg) {
        ADD_FAILURE() << "no clip-art dialog shown";
        if (QApplication::activeModalWidget()) QApplication::activeModalWidget()->close();
        return;
      }
      layoutChild<QLineEdit>(dlg, "edCaption")->setText(text);
      layoutChild<QPushButton>(dlg, QString::fromLatin1(close))->click();
    });
    trigger("miBtnClipArt");
  }

 private:
  QTemporaryDir home_;
  QByteArray savedHome_;
  bool hadHome_ = false;
};

TEST_F(ProjectClipArt, OkChangesTheButtonAndMarksTheProjectModified) {
  open();
  TqmButton &b = add<TqmButton>("", "btn", 80, 24);
  b.Bitmap.edit().fill(Qt::white);
  window->RefreshTree();
  select("btn");
  // The flag is cleared so that only the command can set it again.
  window->project().setModified(false);
  // copy() detaches the image, so later edits to the button's picture cannot alter this reference.
  const QImage before = b.Bitmap.image().copy();

  runCommand(QStringLiteral("Go"), "Button2");
  EXPECT_FALSE(window->project().modified()) << "cancelled";
  EXPECT_EQ(b.Bitmap.image(), before);

  runCommand(QStringLiteral("Go"), "Button1");
  EXPECT_TRUE(window->project().modified());
  // Without clip art the picture keeps its 80-pixel width and the caption is drawn on the button's
  // own picture.
  EXPECT_EQ(b.Bitmap.width(), 80);
  EXPECT_NE(b.Bitmap.image().convertToFormat(QImage::Format_RGB32), before.convertToFormat(QImage::Format_RGB32))
      << "caption drawn on the button's own picture";
  EXPECT_TRUE(test::scripted().boxes.empty());
}

}  // namespace
}  // namespace qm
