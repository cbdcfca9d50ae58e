/*
 * Tests the TBox and TModuleBox containers. Creating a box reads the layout text registered for
 * its class and for each ancestor class, builds the child widgets, and runs the slots named in "on
 * created" and "on destroying". Errors thrown by those slots are shown as message boxes and do not
 * propagate, while a class chain with no layout at all throws EResNotFound. The fixture registers
 * its layouts in SetUp and removes them in TearDown so later tests see none of them. Separate
 * tests cover the layout properties a module box writes, the order children are streamed in, and
 * how bevels, border and fill are painted.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QPointer>

#include "app/core/containers/Box.h"
#include "app/core/containers/ModuleBox.h"
#include "platform/ui/Layout.h"
#include "platform/ui/StreamOrder.h"
#include "support/QtPrinters.h"
#include "support/ScriptedSeams.h"

namespace qm {

// A box whose handlers record what they could see.
class TBoxA : public TBox {
  Q_OBJECT
 public:
  using TBox::TBox;
  // creates counts runs of the created handler; captionAtCreate keeps the label's text at that
  // moment, showing the children already exist.
  int creates = 0;
  QStringList *destroyLog = nullptr;
  QString captionAtCreate;

 public slots:
  void BoxCreate() {
    ++creates;
    captionAtCreate = layoutChild<QLabel>(this, "Caption")->text();
  }
  void BoxDestroy() {
    if (destroyLog) *destroyLog << layoutChild<QLabel>(this, "Caption")->text();
  }
};

// TBoxB has no layout of its own, so it gets only TBoxA's.
class TBoxB : public TBoxA {
  Q_OBJECT
 public:
  using TBoxA::TBoxA;
};

// TBoxC's layout sets only the label's text; the geometry still comes from TBoxA's layout, and
// only one label is built.
class TBoxC : public TBoxA {
  Q_OBJECT
 public:
  using TBoxA::TBoxA;
};

// Neither this class nor TBox has a layout, so creating it must fail.
class TNoLayout : public TBox {
  Q_OBJECT
 public:
  using TBox::TBox;
};

class TFailingCreate : public TBox {
  Q_OBJECT
 public:
  using TBox::TBox;
 public slots:
  void Fail() { throw Exception(QStringLiteral("Cannot open styles")); }
};

class TFailingDestroy : public TBox {
  Q_OBJECT
 public:
  using TBox::TBox;
 public slots:
  void Fail() { throw Exception(QStringLiteral("Cannot write styles")); }
};

class TModA : public TModuleBox {
  Q_OBJECT
 public:
  using TModuleBox::TModuleBox;
  int creates = 0;
 public slots:
  void ModCreate() { ++creates; }
};

class TModNoLayout : public TModuleBox {
  Q_OBJECT
 public:
  using TModuleBox::TModuleBox;
};

namespace {

class BoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    addLayoutText("TBoxA", R"(object BoxA: TBoxA
  geometry = 0, 0, 120, 40
  on created = BoxCreate
  on destroying = BoxDestroy
  object Caption: QLabel
    geometry = 4, 4, 80, 16
    text = "from A"
  end
end)");
    addLayoutText("TBoxC", R"(object BoxC: TBoxC
  object Caption: QLabel
    text = "from C"
  end
end)");
    addLayoutText("TFailingCreate", R"(object F: TFailingCreate
  on created = Fail
  object Inside: QLabel
    text = "still here"
  end
end)");
    // A layout with no children, only a destroying handler.
    addLayoutText("TFailingDestroy", "object F: TFailingDestroy\n  on destroying = Fail\nend\n");
    addLayoutText("TModA", R"(object ModA: TModA
  Left = 271
  Top = 198
  Height = 138
  Width = 187
  on created = ModCreate
end)");
  }
  void TearDown() override {
    for (const char *n : {"TBoxA", "TBoxC", "TFailingCreate", "TFailingDestroy", "TModA"}) removeLayoutText(n);
  }
};

TEST_F(BoxTest, ReadsTheLayoutsOfTheClassChainAncestorsFirst) {
  QWidget owner;
  auto *a = TBox::create<TBoxA>(&owner);
  auto *b = TBox::create<TBoxB>(&owner);
  auto *c = TBox::create<TBoxC>(&owner);
  struct Row {
    TBoxA *box;
    const char *caption;
  };
  for (Row r : {Row{a, "from A"}, Row{b, "from A"}, Row{c, "from C"}}) {
    auto *label = layoutChild<QLabel>(r.box, "Caption");
    EXPECT_EQ(label->parentWidget(), r.box);
    EXPECT_EQ(label->geometry(), QRect(4, 4, 80, 16));
    EXPECT_EQ(label->text(), r.caption);
    EXPECT_EQ(r.box->creates, 1);
    EXPECT_EQ(r.box->captionAtCreate, r.caption);
    // One label per box shows that a descendant's layout adds to the ancestor's child of the same
    // name instead of creating a second one.
    EXPECT_EQ(r.box->findChildren<QLabel *>().size(), 1);
    EXPECT_EQ(r.box->parentWidget(), &owner);
  }
  EXPECT_EQ(a->objectName(), "BoxA");
  EXPECT_TRUE(test::scripted().boxes.empty());
}

TEST_F(BoxTest, WithoutAnyLayoutFailsWithItsOwnNameAndLeavesNothing) {
  QWidget owner;
  const auto before = owner.children().size();
  try {
    TBox::create<TNoLayout>(&owner);
    FAIL() << "no error";
  } catch (const EResNotFound &e) {
    EXPECT_EQ(e.message(), "Resource for TNoLayout is not found.");
  }
  // After the failure the owner's child count is unchanged, so no half-built box stays attached.
  EXPECT_EQ(owner.children().size(), before);
  try {
    TModuleBox::create<TModNoLayout>(&owner);
    FAIL() << "no error";
  } catch (const EResNotFound &e) {
    EXPECT_EQ(e.message(), "Resource for TModNoLayout is not found.");
  }
  EXPECT_EQ(owner.children().size(), before);
}

TEST_F(BoxTest, PlainBoxesReadNothing) {
  // TBox itself reads nothing and raises no error, unlike TNoLayout.
  auto box = TBox::make<TBox>();
  EXPECT_TRUE(box->children().empty());
  QObject owner;
  auto *child = TModuleBox::create<TModA>(&owner);
  EXPECT_EQ(child->creates, 1);
  EXPECT_EQ(child->parent(), &owner);
  EXPECT_EQ(child->width(), 187);
  EXPECT_EQ(child->height(), 138);
  EXPECT_EQ(child->left(), 271);
  EXPECT_EQ(child->top(), 198);
}

TEST_F(BoxTest, AnOwnerThatIsNotAWidgetOwnsAParentlessBox) {
  auto owner = std::make_unique<QObject>();
  QPointer<TBoxA> box = TBox::create<TBoxA>(owner.get());
  ASSERT_TRUE(box);
  EXPECT_EQ(box->parentWidget(), nullptr);
  // With a non-widget owner the box has no parent widget but is still deleted along with its
  // owner.
  owner.reset();
  EXPECT_TRUE(box.isNull());
}

TEST_F(BoxTest, ARaisingOnCreateIsShownOnceAndLeavesAUsableBox) {
  QWidget owner;
  auto *box = TBox::create<TFailingCreate>(&owner);
  ASSERT_EQ(test::scripted().boxes.size(), 1u);
  // The shown text ends with a full stop that the thrown message lacks.
  EXPECT_EQ(test::scripted().boxes[0].text, "Cannot open styles.");
  // The label still exists and the box still shows, so a failing created handler does not undo the
  // build.
  EXPECT_EQ(layoutChild<QLabel>(box, "Inside")->text(), "still here");
  owner.resize(100, 100);
  owner.show();
  EXPECT_TRUE(box->isVisible());
}

TEST_F(BoxTest, OnDestroyRunsOnceWhileTheChildrenLive) {
  QStringList log;
  {
    QWidget owner;
    TBox::create<TBoxA>(&owner)->destroyLog = &log;
    TBox::create<TBoxC>(&owner)->destroyLog = &log;
  }
  // The handlers run in creation order, and each one can still read its label.
  EXPECT_EQ(log, QStringList({"from A", "from C"}));
}

TEST_F(BoxTest, ARaisingOnDestroyIsShownAndTheBoxIsStillFreed) {
  QWidget owner;
  QPointer<TFailingDestroy> box = TBox::create<TFailingDestroy>(&owner);
  delete box.data();
  EXPECT_TRUE(box.isNull());
  // The box is freed and detached from its owner even though its handler threw.
  EXPECT_TRUE(owner.children().isEmpty());
  ASSERT_EQ(test::scripted().boxes.size(), 1u);
  EXPECT_EQ(test::scripted().boxes[0].text, "Cannot write styles.");
}

TEST(ModuleBoxLayoutProperties, AreWrittenWhenTheyDifferOrMatter) {
  struct Case {
    int height, hOffset, vOffset, width;
    bool hasAncestor;
    int aHeight, aHOffset, aVOffset, aWidth;
    std::vector<std::pair<QString, int>> written;
  };
  const Case cases[] = {
      {150, 0, 0, 215, false, 0, 0, 0, 0, {{"Height", 150}, {"Width", 215}}},
      {150, 5, 0, 215, false, 0, 0, 0, 0, {{"Height", 150}, {"HorizontalOffset", 5}, {"Width", 215}}},
      {0, 0, -3, 0, false, 0, 0, 0, 0, {{"Height", 0}, {"VerticalOffset", -3}, {"Width", 0}}},
      {150, 5, 7, 215, true, 150, 5, 7, 215, {}},
      {150, 5, 7, 216, true, 150, 5, 7, 215, {{"Width", 216}}},
      {151, 0, 0, 215, true, 150, 5, 0, 215, {{"Height", 151}, {"HorizontalOffset", 0}}},
  };
  for (const Case &c : cases) {
    TModuleBox self, ancestor;
    self.setDesignSize(c.width, c.height);
    self.setDesignOffset(c.hOffset, c.vOffset);
    ancestor.setDesignSize(c.aWidth, c.aHeight);
    ancestor.setDesignOffset(c.aHOffset, c.aVOffset);
    EXPECT_EQ(writeLayoutProperties(self, c.hasAncestor ? &ancestor : nullptr), c.written);
  }
}

TEST(StreamOrder, ListsControlsThenParentlessComponents) {
  auto box = TBox::make<TBox>();
  auto *comp1 = new QAction(box.get());
  auto *ctrl1 = new QLabel(box.get());
  auto *comp2 = new QObject(box.get());
  auto *ctrl2 = new QLabel(box.get());
  using List = std::vector<QObject *>;
  // Widgets come first, then the other children, each group in child order; false leaves the
  // non-widget children out.
  EXPECT_EQ(streamChildren(*box, false), (List{ctrl1, ctrl2}));
  EXPECT_EQ(streamChildren(*box, true), (List{ctrl1, ctrl2, comp1, comp2}));

  // Indexes run over the whole list, controls first (0 and 1) and then components (2 and 3), so 3
  // is the last component.
  setChildOrder(*box, *comp1, 3);  // second component
  EXPECT_EQ(streamChildren(*box, true), (List{ctrl1, ctrl2, comp2, comp1}));
  // An index inside the controls' range, past the end, or negative leaves the order unchanged.
  for (int outside : {1, 4, -1}) {
    setChildOrder(*box, *comp1, outside);
    EXPECT_EQ(streamChildren(*box, true), (List{ctrl1, ctrl2, comp2, comp1}));
  }
  setChildOrder(*box, *ctrl2, 0);
  EXPECT_EQ(streamChildren(*box, true), (List{ctrl2, ctrl1, comp2, comp1}));

  TModuleBox mod;
  auto *m1 = new QObject(&mod);
  auto *m2 = new QObject(&mod);
  // A module box has only non-widget children, so moving m2 to index 0 puts it first.
  setChildOrder(mod, *m2, 0);
  EXPECT_EQ(streamChildren(mod, true), (List{m2, m1}));
}

// Pixels of a 20x20 box drawn with a fixed palette (Light white, Dark grey)
// and Color red.
QImage paintBox(const std::function<void(TBox &)> &setup) {
  // A fixed Light and Dark palette makes the bevel pixels independent of the platform style.
  auto box = TBox::make<TBox>();
  QPalette pal = box->palette();
  pal.setColor(QPalette::Light, QColor(0xFF, 0xFF, 0xFF));
  pal.setColor(QPalette::Dark, QColor(0x80, 0x80, 0x80));
  box->setPalette(pal);
  // The colour uses the same 0x00BBGGRR order as the styles, so 0xFF in the low byte is the red
  // the cases expect.
  box->setColor(0x000000FF);
  box->resize(20, 20);
  setup(*box);
  return box->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(BoxPainting, DrawsBevelsBorderAndFill) {
  const QRgb light = qRgb(0xFF, 0xFF, 0xFF), dark = qRgb(0x80, 0x80, 0x80), red = qRgb(0xFF, 0, 0);
  struct Case {
    const char *what;
    std::function<void(TBox &)> setup;
    std::vector<std::pair<QPoint, QRgb>> pixels;
  };
  const Case cases[] = {
      {"raised", [](TBox &) {}, {{{0, 0}, light}, {{19, 19}, dark}, {{10, 10}, red}, {{1, 1}, red}}},
      {"lowered",
       [](TBox &b) { b.setBevelOuter(TBox::bvLowered); },
       {{{0, 0}, dark}, {{19, 19}, light}, {{10, 10}, red}}},
      {"space draws raised", [](TBox &b) { b.setBevelOuter(TBox::bvSpace); }, {{{0, 0}, light}, {{19, 19}, dark}}},
      {"width 2", [](TBox &b) { b.setBevelWidth(2); }, {{{1, 1}, light}, {{18, 18}, dark}, {{2, 2}, red}}},
      {"no bevel", [](TBox &b) { b.setBevelOuter(TBox::bvNone); }, {{{0, 0}, red}, {{19, 19}, red}}},
      {"border and inner bevel",
       [](TBox &b) {
         b.setBorderWidth(3);
         b.setBevelInner(TBox::bvRaised);
       },
       {{{0, 0}, light}, {{1, 1}, red}, {{3, 3}, red}, {{4, 4}, light}, {{15, 15}, dark}, {{10, 10}, red}}},
  };
  for (const Case &c : cases) {
    QImage img = paintBox(c.setup);
    for (auto [p, rgb] : c.pixels) EXPECT_EQ(img.pixel(p), rgb) << c.what << " at " << p.x() << "," << p.y();
  }
}

TEST(BoxPainting, SystemColorsComeFromThePalette) {
  QImage img = paintBox([](TBox &b) {
    QPalette pal = b.palette();
    pal.setColor(QPalette::Base, QColor(0x12, 0x34, 0x56));
    b.setPalette(pal);
    b.setColor(0x80000005);
  });
  // The fill equals the palette's Base colour set just above, so this colour value is resolved
  // through the palette rather than read as RGB.
  EXPECT_EQ(img.pixel(10, 10), qRgb(0x12, 0x34, 0x56));
}

}  // namespace
}  // namespace qm

#include "BoxTest.moc"
