/*
 * Tests layoutProblems, which walks a widget tree, including nested panels, and returns readable
 * messages. It reports named controls that overlap and controls too small for their caption.
 * Unnamed widgets, hidden widgets and stack pages that are not shown are left out.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include "support/LayoutCheck.h"
#include "support/QtPrinters.h"

namespace qm::test {
namespace {

// Returns the widget, so callers can hide it or use it as the parent of further children.
QWidget *add(QWidget *parent, QWidget *w, const char *name, QRect geometry) {
  w->setParent(parent);
  w->setObjectName(name);
  w->setGeometry(geometry);
  return w;
}

TEST(LayoutCheck, AcceptsSeparateControlsWithRoomForTheirCaptions) {
  QWidget root;
  root.resize(300, 200);
  add(&root, new QLabel("Name:"), "lblName", {4, 4, 60, 16});
  add(&root, new QPushButton("&Cancel"), "btnCancel", {70, 4, 80, 24});
  add(&root, new QCheckBox("Bold"), "cbBold", {160, 4, 80, 20});
  // Unnamed and hidden widgets are not controls of the layout.
  add(&root, new QLabel("a very long text that fits nowhere"), "", {0, 0, 10, 10});
  add(&root, new QLabel("hidden"), "lblHidden", {4, 4, 5, 5})->hide();
  EXPECT_TRUE(layoutProblems(&root).empty());
}

TEST(LayoutCheck, ReportsOverlapsAndClippedCaptionsAtAnyDepth) {
  QWidget root;
  root.resize(300, 200);
  add(&root, new QLabel("Name:"), "lblName", {4, 4, 60, 16});
  // lblName spans x 4 to 64 and lblValue spans x 50 to 110 in the same row, which gives the single
  // overlap reported.
  add(&root, new QLabel(""), "lblValue", {50, 4, 60, 16});
  QWidget *panel = add(&root, new QWidget, "Panel", {0, 100, 300, 100});
  add(panel, new QPushButton("Run Style Editor..."), "btnRun", {4, 4, 40, 24});
  // btnRun is 40 wide for a long caption and cbBold is 6 high, so each is reported as a clipped
  // caption from inside the panel.
  add(panel, new QCheckBox("Bold"), "cbBold", {100, 4, 80, 6});
  auto problems = layoutProblems(&root);
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[0], "lblName overlaps lblValue");
  EXPECT_TRUE(problems[1].startsWith("caption of btnRun needs ")) << problems[1].toStdString();
  EXPECT_TRUE(problems[2].startsWith("caption of cbBold needs ")) << problems[2].toStdString();
}

TEST(LayoutCheck, IgnoresThePagesAStackDoesNotShow) {
  QWidget root;
  root.resize(300, 200);
  auto *stack = static_cast<QStackedWidget *>(add(&root, new QStackedWidget, "Notes", {0, 0, 300, 200}));
  auto *shown = new QWidget;
  auto *other = new QWidget;
  stack->addWidget(shown);
  stack->addWidget(other);
  add(other, new QLabel("too long for this"), "lblOther", {0, 0, 10, 10});
  // The root is shown so that page visibility is real. The clipped label on the other page is only
  // reported once that page is current.
  root.show();
  EXPECT_TRUE(layoutProblems(&root).empty());
  stack->setCurrentWidget(other);
  EXPECT_EQ(layoutProblems(&root).size(), 1u);
}

}  // namespace
}  // namespace qm::test
