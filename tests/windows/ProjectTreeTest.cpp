/*
 * Drives the project window's tree as a user would, through fixture helpers that find nodes by
 * their exact text. The tests cover how the tree orders, draws and selects nodes, reading a file
 * with a repeated folder, new folders and buttons, and renaming through the tree's own editor.
 * They also check the panel layout, scrolling of long names, and clicks on the empty area below
 * the nodes.
 */
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include "app/views/ButtonView.h"
#include "app/views/ImageView.h"
#include "platform/io/FileIO.h"
#include "support/LayoutCheck.h"
#include "windows/ProjectWindowFixture.h"
#include <QHeaderView>
#include <QMenuBar>
#include <QScrollBar>

namespace qm::test {
namespace {

// Item data roles holding a node's image index and its selected-image index.
constexpr int kImageRole = Qt::UserRole + 2;
constexpr int kSelectedImageRole = Qt::UserRole + 3;

// Ungrouped objects come before the folders, and both lists run newest first.
TEST_F(ProjectWindowTest, TreeListsUngroupedObjectsThenFoldersLastFirst) {
  open();
  TProject &p = window->project();
  p.addGroup("A");
  p.addGroup("B");
  add<TqmButton>("", "U1");
  add<TqmLabel>("", "U2");
  add<TqmImage>("A", "a1");
  add<TqmBanner>("A", "a2");
  add<TqmButton>("B", "b1");
  add<TqmPage>("", "P");
  window->RefreshTree();

  ASSERT_EQ(tree()->topLevelItemCount(), 1);
  QTreeWidgetItem *root = tree()->topLevelItem(0);
  EXPECT_EQ(root->text(0), "noname.qm1");
  // U1, U2 and P were added ungrouped in that order and show as P, U2, U1; folders A then B show
  // as B, A.
  EXPECT_EQ(childTexts(root), QStringList({"P", "U2", "U1", "B", "A"}));
  EXPECT_EQ(childTexts(node("A")), QStringList({"a2", "a1"}));
  EXPECT_EQ(childTexts(node("B")), QStringList({"b1"}));
  struct Images {
    const char *node;
    int image, selected;
    bool editable;
  };
  // The project root uses image 0 for both states and is not editable; a folder switches from 0 to
  // 1 when selected; buttons and banners use image 2, pages use 3, and any selected object uses 4.
  // Every node that has children must be expanded.
  for (Images i : {Images{"noname.qm1", 0, 0, false}, Images{"A", 0, 1, true}, Images{"U1", 2, 4, true},
                   Images{"P", 3, 4, true}, Images{"a2", 2, 4, true}}) {
    QTreeWidgetItem *n = node(i.node);
    EXPECT_EQ(n->data(0, kImageRole).toInt(), i.image) << i.node;
    EXPECT_EQ(n->data(0, kSelectedImageRole).toInt(), i.selected) << i.node;
    EXPECT_EQ(bool(n->flags() & Qt::ItemIsEditable), i.editable) << i.node;
    EXPECT_TRUE(n->childCount() == 0 || n->isExpanded()) << i.node;
  }
  // Without a current object or folder the first folder ends selected.
  ASSERT_EQ(tree()->selectedItems().size(), 1);
  EXPECT_EQ(tree()->selectedItems()[0]->text(0), "A");
  EXPECT_EQ(layoutChild<QLabel>(window, "lblCurrent")->text(), "A");
  EXPECT_EQ(window->currentGroup(), "A");
}

TEST_F(ProjectWindowTest, AFileListingAFolderManyTimesShowsItOnce) {
  TProject source;
  source.addGroup("A");
  for (const char *group : {"A", ""}) {
    auto page = std::make_unique<TqmPage>();
    page->Name = std::string("in ") + group;
    source.addObject(group, std::move(page));
  }
  // The saved bytes are patched so the group list holds "A\r\n" 20,000 times, and the tree must
  // still show the folder only once.
  std::vector<uint8_t> bytes = source.saveToBytes(RecordForm::Full);
  // Repeat the group line "A" 20,000 times: the count before it grows too.
  std::string lines;
  for (int i = 0; i < 20000; ++i) lines += "A\r\n";
  const size_t at = 4 + 18;  // after the signature: the group text's length
  // The length field there holds 3, the size of a single "A\r\n".
  ASSERT_EQ(bytes[at], 3u);
  // Removes the four-byte length and its three bytes of text.
  bytes.erase(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + 4 + 3));
  // Writes the new length as four little-endian bytes: 20,000 times 3 is 60,000, or 0xEA60, so the
  // bytes are 0x60, 0xEA, 0x00, 0.
  std::vector<uint8_t> text = {uint8_t(lines.size()), uint8_t(lines.size() >> 8), uint8_t(lines.size() >> 16), 0};
  text.insert(text.end(), lines.begin(), lines.end());
  bytes.insert(bytes.begin() + std::ptrdiff_t(at), text.begin(), text.end());
  QTemporaryDir dir;
  const QString path = dir.filePath("folders.qm1");
  saveFileAtomic(path, bytes);
  open();
  ASSERT_TRUE(window->OpenProject(path));
  QTreeWidgetItem *root = tree()->topLevelItem(0);
  // "in " is the page in the empty group, shown before the single folder A, which holds "in A".
  EXPECT_EQ(childTexts(root), QStringList({"in ", "A"}));
  EXPECT_EQ(node("A")->childCount(), 1);
}

// A second new folder would repeat the name "New Group", so it is refused with an error box and
// the current group does not change.
TEST_F(ProjectWindowTest, NewFolderTwiceKeepsNewGroupCurrentForNewObjects) {
  open();
  window->project().addGroup("A");
  window->project().setModified(false);
  trigger("miCreateNewGroup");
  EXPECT_EQ(window->currentGroup(), "New Group");
  EXPECT_EQ(tree()->selectedItems().value(0)->text(0), "New Group");
  EXPECT_TRUE(window->project().modified());
  trigger("miCreateNewGroup");
  EXPECT_EQ(boxTexts(), QStringList({"Group with this name already exist."}));
  EXPECT_EQ(scripted().boxes[0].icon, MsgIcon::Error);
  EXPECT_EQ(window->currentGroup(), "New Group");

  // The fixture's new-object hook names the next buttons from this list; once it is empty, the
  // hook returns null, which stands for a cancelled dialog.
  nextNames = {"first", "second"};
  trigger("miNewButton");
  trigger("miNewButton");
  nextNames = {};
  trigger("miNewButton");  // cancelled: nothing added
  ASSERT_EQ(window->project().objects().size(), 2u);
  for (auto &o : window->project().objects()) EXPECT_EQ(o->Group, "New Group");
  // Newest first, as in every tree list.
  EXPECT_EQ(childTexts(node("New Group")), QStringList({"second", "first"}));
}

TEST_F(ProjectWindowTest, SelectingAnObjectShowsItsViewAndGroup) {
  open();
  window->project().addGroup("G");
  auto &b = add<TqmButton>("G", "btn", 120, 28);
  add<TqmLabel>("G", "lbl");
  add<TqmImage>("", "img");
  add<TqmBanner>("G", "bnr");
  add<TqmPage>("G", "pg");
  window->RefreshTree();
  auto *notes = layoutChild<QStackedWidget>(window, "Notes");
  // With no object selected yet, the notebook starts on the banner page.
  EXPECT_EQ(notes->currentWidget()->objectName(), "banner");
  struct Case {
    const char *node, *page, *nameLabel;
    std::string group;
  };
  for (Case c : {Case{"btn", "button", "btnName", "G"}, Case{"lbl", "label", "lblName", "G"},
                 Case{"img", "image", "imgName", ""}, Case{"bnr", "banner", "bnrName", "G"},
                 Case{"pg", "page", "pgName", "G"}}) {
    // Selecting the folder first means every case moves the current item from a folder to the
    // object.
    select("G");
    select(c.node);
    EXPECT_EQ(notes->currentWidget()->objectName(), c.page);
    EXPECT_EQ(window->findChild<QLabel *>(c.nameLabel)->text(), c.node);
    // "img" is ungrouped, so selecting it leaves the current group empty.
    EXPECT_EQ(window->currentGroup(), c.group);
    EXPECT_EQ(layoutChild<QLabel>(window, "lblCurrent")->text(), c.node);
  }
  select("btn");
  EXPECT_EQ(window->findChild<QLabel *>("btnSize")->text(), "120x28");
  (void)b;
  // Selecting the project root clears the current group.
  select("noname.qm1");
  EXPECT_EQ(window->currentGroup(), "");
}

// Renames through the tree's own editor, as a user would.
void rename(QTreeWidget *tree, QTreeWidgetItem *item, const QString &text) {
  tree->setCurrentItem(item);
  tree->editItem(item);
  // Finds the line edit that editItem opened in the viewport; the assertion returns early if there
  // is none.
  auto *editor = tree->viewport()->findChild<QLineEdit *>();
  ASSERT_NE(editor, nullptr);
  editor->setText(text);
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();  // the delegate commits queued
  // Deletes the closed editor now, so the next call's findChild cannot pick up the old one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Renaming a folder moves its objects to the new name; an empty name or a name that is already
// taken is refused with a message and changes nothing.
TEST_F(ProjectWindowTest, RenamingMovesFoldersAndRefusesEmptyOrTakenNames) {
  open();
  window->project().addGroup("A");
  window->project().addGroup("B");
  auto &a1 = add<TqmButton>("A", "a1");
  auto &b1 = add<TqmButton>("B", "b1");
  window->RefreshTree();
  window->project().setModified(false);

  rename(tree(), node("A"), "X");
  EXPECT_TRUE(scripted().boxes.empty());
  EXPECT_EQ(a1.Group, "X");
  EXPECT_EQ(window->currentGroup(), "X");
  EXPECT_NE(node("X"), nullptr);
  EXPECT_TRUE(window->project().modified());

  struct Refused {
    const char *name, *message;
  };
  for (Refused r : {Refused{"", "A folder needs a name."}, Refused{"B", "Group with this name already exist."}}) {
    scripted().boxes.clear();
    rename(tree(), node("X"), r.name);
    EXPECT_EQ(boxTexts(), QStringList({r.message}));
    EXPECT_NE(node("X"), nullptr);
    EXPECT_EQ(a1.Group, "X");
    EXPECT_EQ(b1.Group, "B");
  }
  // The renamed folder keeps its place in the group order.
  EXPECT_EQ(window->project().groups(), (std::vector<std::string>{"X", "B"}));

  rename(tree(), node("b1"), "renamed");
  EXPECT_EQ(b1.Name, "renamed");
  EXPECT_EQ(node("b1"), nullptr);
}

// The tree shows a name as it is stored: characters the 8-bit text cannot
// hold become "?" in the tree as in the project.
TEST_F(ProjectWindowTest, RenamingShowsTheNameAsStored) {
  open();
  window->project().addGroup("A");
  auto &a1 = add<TqmButton>("A", "a1");
  window->RefreshTree();
  // Only the Δ has no 8-bit form.
  const QString typed = QString::fromUtf8("Caf\u00e9 \u0394\u20ac");  // é and € are 8-bit, Δ is not
  rename(tree(), node("a1"), typed);
  // é is stored as byte 0xE9, Δ as "?", and € as byte 0x80.
  EXPECT_EQ(a1.Name, "Caf\xe9 ?\x80");
  EXPECT_NE(node(QString::fromUtf8("Caf\u00e9 ?\u20ac")), nullptr);
  // The tree does not show the name as typed.
  EXPECT_EQ(node(typed), nullptr);
  // A folder name goes through the same conversion, so "Δ" becomes "?".
  rename(tree(), node("A"), QString::fromUtf8("\u0394"));
  EXPECT_EQ(window->project().groups(), std::vector<std::string>{"?"});
  EXPECT_EQ(a1.Group, "?");
  EXPECT_NE(node("?"), nullptr);
}

// Only the notebook grows with the window; the tree keeps its width.
TEST_F(ProjectWindowTest, TheTreePanelKeepsItsWidthWhenTheWindowGrows) {
  open();
  auto *panel = layoutChild<QWidget>(window, "Panel1");
  auto *notes = layoutChild<QWidget>(window, "Notes");
  // The tree panel is 185 pixels wide before and after every resize, and the notebook takes all
  // 400 added pixels.
  ASSERT_EQ(panel->width(), 185);
  const int notesBefore = notes->width();
  sub->resize(sub->width() + 400, sub->height() + 100);
  QCoreApplication::processEvents();
  EXPECT_EQ(panel->width(), 185);
  EXPECT_EQ(notes->width(), notesBefore + 400);
  sub->showMaximized();
  QCoreApplication::processEvents();
  EXPECT_EQ(panel->width(), 185);
}

// A name wider than the tree is shown whole and scrolled to, never cut
// short with an ellipsis.
TEST_F(ProjectWindowTest, NamesWiderThanTheTreeScrollInsteadOfBeingCut) {
  open();
  window->project().addGroup("Navigation");
  const QString longName = QStringLiteral("A button with a name far wider than the panel of the tree");
  add<TqmButton>("Navigation", longName.toStdString());
  add<TqmButton>("Navigation", "Home");
  window->RefreshTree();
  QCoreApplication::processEvents();
  QTreeWidget *t = tree();
  QTreeWidgetItem *item = node(longName);
  ASSERT_NE(item, nullptr);
  const QRect shown = t->visualItemRect(item);
  const int textWidth = t->fontMetrics().horizontalAdvance(longName);
  EXPECT_GT(textWidth, t->viewport()->width());
  // The column reaches from the item's left edge to at least the end of the text, so the name is
  // not cut short.
  EXPECT_GE(t->header()->sectionSize(0) - shown.left(), textWidth);
  EXPECT_GT(t->horizontalScrollBar()->maximum(), 0);
  // Without it the tree fits and does not scroll.
  window->project().removeObject(window->project().objects().front().get());
  window->RefreshTree();
  QCoreApplication::processEvents();
  EXPECT_EQ(t->horizontalScrollBar()->maximum(), 0);
}

// As in a tree of the desktop, a click on the empty part below the nodes
// leaves the selection alone, so the commands still find their node.
TEST_F(ProjectWindowTest, AClickBelowTheNodesKeepsTheSelection) {
  open();
  sub->showMaximized();
  window->project().addGroup("A");
  add<TqmButton>("A", "b1");
  add<TqmButton>("A", "b2");
  window->RefreshTree();
  select("b1");
  QCoreApplication::processEvents();
  const QRect last = tree()->visualItemRect(node("b1"));
  // A point three row heights below the last node; the two assertions make sure it lies inside the
  // viewport and on no item.
  const QPoint below(last.center().x(), last.bottom() + 3 * last.height());
  ASSERT_LT(below.y(), tree()->viewport()->height());
  ASSERT_FALSE(tree()->indexAt(below).isValid());
  // Single clicks and double clicks with both the left and the middle button must all leave "b1"
  // selected and the tree focused.
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::MiddleButton}) {
    QTest::mouseClick(tree()->viewport(), button, {}, below);
    QTest::mouseDClick(tree()->viewport(), button, {}, below);
  }
  ASSERT_EQ(tree()->selectedItems().size(), 1);
  EXPECT_EQ(tree()->selectedItems()[0]->text(0), "b1");
  EXPECT_TRUE(tree()->hasFocus());
  // Delete acts on the kept selection without showing any message box.
  trigger("miDeleteObject");
  EXPECT_TRUE(boxTexts().isEmpty());
  EXPECT_EQ(childTexts(node("A")), QStringList({"b2"}));
}

TEST_F(ProjectWindowTest, LooksRightAndShowsInItsSubWindow) {
  open();
  window->NewProject();
  EXPECT_EQ(sub->windowTitle(), "Project - [noname.qm1]");
  // The window's designed size, checked before the layout checks.
  ASSERT_EQ(window->size(), QSize(498, 324));
  // The streamed message is built only when the check fails, so front() is called only on a
  // non-empty list.
  EXPECT_TRUE(layoutProblems(window).empty()) << layoutProblems(window).front().toStdString();
  EXPECT_EQ(layoutChild<QWidget>(window, "Panel1")->width(), 185);
  // When QM_LOOK is set, the window is filled with sample objects and menus and kept on screen for
  // that many seconds.
  if (qEnvironmentVariableIsSet("QM_LOOK")) {
    window->project().addGroup("Navigation");
    add<TqmButton>("Navigation", "Home", 120, 28);
    add<TqmBanner>("", "Top banner", 400, 60);
    window->RefreshTree();
    for (const auto &m : window->mergeMenus()) frame.menuBar()->addMenu(m.menu);
    select("Home");
    QTest::qWait(qEnvironmentVariableIntValue("QM_LOOK") * 1000);
  }
}

}  // namespace
}  // namespace qm::test
