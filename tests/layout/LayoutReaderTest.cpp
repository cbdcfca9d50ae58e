/*
 * Tests the layout text format. parseLayout turns text into a tree of named objects with
 * properties, event bindings, children and their line numbers. readLayout creates the registered
 * classes, sets property values, adds children to their containers, aligns them along the sides
 * and connects signals to the root's slots. Any failure throws an Exception whose message starts
 * "Layout <name>, line N:". The tests also cover dialog border properties, layouts read along a
 * class chain with addLayoutText and loadLayout, and the layout store. The probe and dialog
 * classes are registered with QM_REGISTER_CLASS, and the moc output is included at the end.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Layout.h"
#include "support/QtPrinters.h"
#include "support/ScriptedSeams.h"

namespace qm {

// A root with handlers of several shapes.
class LayoutRoot : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  // Handler calls in the order they ran, used to check bindings and their arguments.
  QStringList calls;

 public slots:
  void Clicked() { calls << QStringLiteral("Clicked"); }
  void Edited(const QString &text) { calls << QStringLiteral("Edited ") + text; }
  // Throws so the test can follow an exception from a signal handler to the error box.
  void Failing() { throw Exception(QStringLiteral("Handler failed")); }
};

// Records whether its root was loading when the layout set its property.
class LoadProbe : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int Probe READ probe WRITE setProbe)
 public:
  using QWidget::QWidget;
  int probe() const { return 0; }
  // Records whether the parent, which is the root during readLayout, reports that it is loading at
  // the moment the property is set.
  void setProbe(int) { sawLoading = isLoading(parentWidget()); }
  bool sawLoading = false;
};

QM_REGISTER_CLASS(LoadProbe);

// Takes a list of lines as a property.
class LinesProbe : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QStringList Lines READ lines WRITE setLines)
 public:
  using QWidget::QWidget;
  QStringList lines() const { return lines_; }
  void setLines(const QStringList &lines) { lines_ = lines; }

 private:
  QStringList lines_;
};

QM_REGISTER_CLASS(LinesProbe);

// Dialogs whose layouts give them their border; the second one's layout
// is read after its base's.
class BorderDialog : public QDialog {
  Q_OBJECT
 public:
  using QDialog::QDialog;
};

QM_REGISTER_CLASS(BorderDialog);

class WiderBorderDialog : public BorderDialog {
  Q_OBJECT
 public:
  using BorderDialog::BorderDialog;
};

namespace {

// One of each kind of value. It has a quoted string with escaped quote and backslash, a hex
// integer (0x20 = 32), a bool and a flag combination. Geometry is given as four separate
// properties, and there are event bindings and a menu holding an action and a separator.
const char *const kFull = R"(// a root with one of each kind of child
object Root: LayoutRoot
  geometry = 0, 0, 200, 100
  object Edit: QLineEdit
    geometry = 4, 4, 100, 20
    text = "say \"hi\" \\ there"
    maxLength = 0x20
    readOnly = true
    alignment = AlignRight|AlignVCenter
    on textChanged = Edited
  end
  object Go: QPushButton
    left = 110
    top = 4
    width = 60
    height = 22
    text = "&Go"
    on clicked = Clicked
  end
  object Menu: QMenu
    title = "&File"
    object miOpen: QAction
      text = "&Open"
      shortcut = "Ctrl+O"
    end
    object Sep: Separator
    end
  end
  object Probe: LoadProbe
    Probe = 1
  end
end
)";

struct Loaded {
  std::unique_ptr<LayoutRoot> root = std::make_unique<LayoutRoot>();
  // The name "Root" passed to parseLayout is what error messages show as "Layout Root".
  explicit Loaded(const char *text) { readLayout(root.get(), parseLayout(QString::fromUtf8(text), "Root")); }
};

TEST(LayoutReader, CreatesNamesAndSetsEveryKindOfValue) {
  Loaded l(kFull);
  EXPECT_EQ(l.root->objectName(), "Root");
  auto *edit = layoutChild<QLineEdit>(l.root.get(), "Edit");
  EXPECT_EQ(edit->parentWidget(), l.root.get());
  EXPECT_EQ(edit->geometry(), QRect(4, 4, 100, 20));
  EXPECT_EQ(edit->text(), "say \"hi\" \\ there");
  EXPECT_EQ(edit->maxLength(), 32);
  EXPECT_TRUE(edit->isReadOnly());
  EXPECT_EQ(edit->alignment(), Qt::AlignRight | Qt::AlignVCenter);
  auto *go = layoutChild<QPushButton>(l.root.get(), "Go");
  EXPECT_EQ(go->geometry(), QRect(110, 4, 60, 22));
  auto *menu = layoutChild<QMenu>(l.root.get(), "Menu");
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[0]->objectName(), "miOpen");
  EXPECT_EQ(menu->actions()[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
  EXPECT_TRUE(menu->actions()[1]->isSeparator());
  EXPECT_TRUE(layoutChild<LoadProbe>(l.root.get(), "Probe")->sawLoading);
  // The probe saw loading during the read, and loading is over once readLayout returns.
  EXPECT_FALSE(isLoading(l.root.get()));
}

TEST(LayoutReader, BindsEventsToTheRootsHandlersWithTheirArguments) {
  Loaded l(kFull);
  layoutChild<QPushButton>(l.root.get(), "Go")->click();
  layoutChild<QLineEdit>(l.root.get(), "Edit")->setText("x");
  // The click runs Clicked with no argument, and the text change passes its new text to Edited.
  EXPECT_EQ(l.root->calls, QStringList({"Clicked", "Edited x"}));
}

TEST(LayoutReader, AFailingHandlerReachesTheErrorBoxOnce) {
  Loaded l("object Root: LayoutRoot\n object B: QPushButton\n  on clicked = Failing\n end\nend\n");
  layoutChild<QPushButton>(l.root.get(), "B")->click();
  ASSERT_EQ(test::scripted().boxes.size(), 1u);
  // The exception reaches the scripted error box exactly once, and its message is shown with a
  // full stop added.
  EXPECT_EQ(test::scripted().boxes[0].text, "Handler failed.");
  EXPECT_EQ(test::scripted().boxes[0].icon, MsgIcon::Error);
}

TEST(LayoutReader, RejectsWhatItCannotApply) {
  struct Case {
    const char *text;
    const char *message;
  };
  const Case cases[] = {
      {"object R: LayoutRoot\n object X: QNoSuchWidget\n end\nend", "Layout Root, line 2: unknown class QNoSuchWidget"},
      {"object R: LayoutRoot\n object X: QLabel\n  colour = 1\n end\nend",
       "Layout Root, line 3: QLabel has no property colour"},
      {"object R: LayoutRoot\n object X: QLabel\n  text = unquoted\n end\nend",
       "Layout Root, line 3: invalid value unquoted for text"},
      {"object R: LayoutRoot\n object X: QLabel\n  alignment = AlignSideways\n end\nend",
       "Layout Root, line 3: invalid value AlignSideways for alignment"},
      {"object R: LayoutRoot\n object X: QLabel\n  geometry = 1, 2, 3\n end\nend",
       "Layout Root, line 3: invalid value 1, 2, 3 for geometry"},
      {"object R: LayoutRoot\n object X: QLabel\n  width = wide\n end\nend",
       "Layout Root, line 3: invalid value wide for width"},
      {"object R: LayoutRoot\n object X: QLabel\n  align = middle\n end\nend",
       "Layout Root, line 3: invalid value middle for align"},
      {"object R: LayoutRoot\n object X: QPushButton\n  on clicked = NoSuchHandler\n end\nend",
       "Layout Root, line 3: LayoutRoot has no handler NoSuchHandler"},
      {"object R: LayoutRoot\n object X: QPushButton\n  on pressedTwice = Clicked\n end\nend",
       "Layout Root, line 3: QPushButton has no event pressedTwice"},
      {"object R: LayoutRoot\n object X: QPushButton\n  on clicked = Edited\n end\nend",
       "Layout Root, line 3: handler Edited does not fit event clicked"},
      {"object R: LayoutRoot\n object X: QLabel\n end\n object X: QPushButton\n end\nend",
       "Layout Root, line 4: X is not a QPushButton"},
  };
  for (const Case &c : cases) {
    LayoutRoot root;
    try {
      readLayout(&root, parseLayout(QString::fromUtf8(c.text), "Root"));
      // Reached only if readLayout did not throw.
      ADD_FAILURE() << "no error for: " << c.text;
    } catch (const Exception &e) {
      EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.text;
    }
  }
}

TEST(LayoutParser, ReportsSyntaxErrorsWithTheirLine) {
  struct Case {
    const char *text;
    const char *message;
  };
  const Case cases[] = {
      {"", "Layout T, line 1: no object"},
      {"text = \"a\"\n", "Layout T, line 1: expected one \"object Name: Class\""},
      {"object R LayoutRoot\nend\n", "Layout T, line 1: expected \"object Name: Class\""},
      {"object R: Layout Root\nend\n", "Layout T, line 1: expected \"object Name: Class\""},
      {"object R: LayoutRoot\n  text \"a\"\nend\n", "Layout T, line 2: expected \"name = value\""},
      {"object R: LayoutRoot\n  text =\nend\n", "Layout T, line 2: expected \"name = value\""},
      {"object R: LayoutRoot\n  on clicked = \nend\n", "Layout T, line 2: expected \"on signal = handler\""},
      {"object R: LayoutRoot\n  object C: QLabel\nend\n", "Layout T, line 1: object R has no \"end\""},
      {"object R: LayoutRoot\nend\nobject S: LayoutRoot\nend\n",
       "Layout T, line 3: expected one \"object Name: Class\""},
  };
  for (const Case &c : cases) {
    try {
      parseLayout(QString::fromUtf8(c.text), "T");
      ADD_FAILURE() << "no error for: " << c.text;
    } catch (const Exception &e) {
      EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.text;
    }
  }
}

TEST(LayoutParser, KeepsTheTreeInOrder) {
  LayoutNode n = parseLayout(QString::fromUtf8(kFull), "T");
  EXPECT_EQ(n.name, "Root");
  EXPECT_EQ(n.className, "LayoutRoot");
  ASSERT_EQ(n.children.size(), 4u);
  EXPECT_EQ(n.children[0].name, "Edit");
  // Properties keep their raw text, quotes and escapes included. Events are kept apart from
  // properties, so Edit has 5 properties and 1 event.
  EXPECT_EQ(n.children[0].properties.size(), 5u);
  EXPECT_EQ(n.children[0].properties[1].value, "\"say \\\"hi\\\" \\\\ there\"");
  ASSERT_EQ(n.children[0].events.size(), 1u);
  EXPECT_EQ(n.children[0].events[0].signal, "textChanged");
  EXPECT_EQ(n.children[0].events[0].slot, "Edited");
  EXPECT_EQ(n.children[0].events[0].line, 10);
  EXPECT_EQ(n.children[2].children.size(), 2u);
}

TEST(LayoutReader, PutsChildrenIntoTheirContainers) {
  Loaded l(R"(object R: LayoutRoot
  object Split: QSplitter
    object A: QLabel
    end
    object Pages: QStackedWidget
      object first: QWidget
      end
      object second: QWidget
      end
    end
  end
end)");
  auto *split = layoutChild<QSplitter>(l.root.get(), "Split");
  // Children of a splitter or stacked widget become its items or pages, not just child widgets.
  ASSERT_EQ(split->count(), 2);
  EXPECT_EQ(split->widget(0)->objectName(), "A");
  auto *pages = layoutChild<QStackedWidget>(l.root.get(), "Pages");
  ASSERT_EQ(pages->count(), 2);
  EXPECT_EQ(pages->widget(1)->objectName(), "second");
}

TEST(LayoutReader, AlignsChildrenAlongTheSidesInOrder) {
  Loaded l(R"(object R: LayoutRoot
  geometry = 0, 0, 300, 200
  object Client: QWidget
    align = client
  end
  object Top1: QWidget
    align = top
    height = 20
  end
  object Top2: QWidget
    align = top
    height = 30
  end
  object Bottom: QWidget
    align = bottom
    height = 10
  end
  object Left: QWidget
    align = left
    width = 50
  end
  object Right: QWidget
    align = right
    width = 40
  end
end)");
  auto geo = [&](const char *n) { return layoutChild<QWidget>(l.root.get(), n)->geometry(); };
  // Aligned children take space in their listed order, and the client takes what is left. Top1
  // takes rows 0 to 20 and Top2 takes rows 20 to 50. Bottom sits at 200-10 = 190. Left and Right
  // span the 140 rows in between, with Right at x 300-40 = 260. Client is 260-50 = 210 wide.
  EXPECT_EQ(geo("Top1"), QRect(0, 0, 300, 20));
  EXPECT_EQ(geo("Top2"), QRect(0, 20, 300, 30));
  EXPECT_EQ(geo("Bottom"), QRect(0, 190, 300, 10));
  EXPECT_EQ(geo("Left"), QRect(0, 50, 50, 140));
  EXPECT_EQ(geo("Right"), QRect(260, 50, 40, 140));
  EXPECT_EQ(geo("Client"), QRect(50, 50, 210, 140));
  l.root->show();
  l.root->resize(400, 300);
  // After a resize to 400x300 the client grows to 310 by 240.
  EXPECT_EQ(geo("Client"), QRect(50, 50, 310, 240));
  layoutChild<QWidget>(l.root.get(), "Top2")->hide();
  // Hiding Top2 frees its 30 rows, so the client starts at y 20 and is 300-20-10 = 270 high.
  EXPECT_EQ(geo("Client"), QRect(50, 20, 310, 270));
}

TEST(LayoutReader, FillsListsFromItems) {
  Loaded l(R"(object R: LayoutRoot
  object Sizes: QComboBox
    items = "6", "8","1,0" , "say \"x\""
  end
  object Names: QListWidget
    items = "a"
  end
end)");
  auto *sizes = layoutChild<QComboBox>(l.root.get(), "Sizes");
  QStringList texts;
  for (int i = 0; i < sizes->count(); ++i) texts << sizes->itemText(i);
  EXPECT_EQ(texts, QStringList({"6", "8", "1,0", "say \"x\""}));
  EXPECT_EQ(layoutChild<QListWidget>(l.root.get(), "Names")->item(0)->text(), "a");
  // A trailing comma, a missing comma, an unquoted item and an unclosed quote are each rejected.
  for (const char *bad : {"\"a\",", "\"a\" \"b\"", "a", "\"a"}) {
    LayoutRoot root;
    QString text = QStringLiteral("object R: LayoutRoot\n object C: QComboBox\n  items = %1\n end\nend").arg(bad);
    EXPECT_THROW(readLayout(&root, parseLayout(text, "Root")), Exception) << bad;
  }
}

TEST(LayoutReader, SetsListProperties) {
  Loaded l(R"(object R: LayoutRoot
  object P: LinesProbe
    Lines = "", "a, b" ,"say \"x\""
  end
end)");
  // A QStringList property uses the same quoted-list syntax, and an empty string is a valid
  // element.
  EXPECT_EQ(layoutChild<LinesProbe>(l.root.get(), "P")->lines(), QStringList({"", "a, b", "say \"x\""}));
  for (const char *bad : {"\"a\",", "\"a\" \"b\"", "a", "\"a"}) {
    LayoutRoot root;
    QString text = QStringLiteral("object R: LayoutRoot\n object P: LinesProbe\n  Lines = %1\n end\nend").arg(bad);
    EXPECT_THROW(readLayout(&root, parseLayout(text, "Root")), Exception) << bad;
  }
}

TEST(LayoutReader, GivesADialogTheBorderItsLayoutAsksFor) {
  const Qt::WindowFlags border = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  const Qt::WindowFlags systemMenu = Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  // The flags of a default QDialog, expected when no dialog border is asked for.
  const Qt::WindowFlags plain = QDialog().windowFlags();
  struct Case {
    const char *properties;
    Qt::WindowFlags flags;
    bool fixed;
  };
  const Case cases[] = {
      {"BorderStyle = bsDialog", border | systemMenu, true},
      // Qt adds the system menu hint to any button of the title bar.
      {"BorderStyle = bsDialog\n BorderIcons = biHelp",
       border | Qt::WindowSystemMenuHint | Qt::WindowContextHelpButtonHint, true},
      {"BorderIcons = biSystemMenu | biHelp\n BorderStyle = bsDialog",
       border | systemMenu | Qt::WindowContextHelpButtonHint, true},
      {"BorderIcons = biHelp", plain, false},
      {"windowTitle = \"x\"", plain, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.properties);
    BorderDialog dialog;
    const QString text = QStringLiteral("object R: BorderDialog\n geometry = 0, 0, 120, 80\n %1\nend\n")
                             .arg(QString::fromUtf8(c.properties));
    readLayout(&dialog, parseLayout(text, "Root"));
    EXPECT_EQ(dialog.windowFlags(), c.flags);
    EXPECT_EQ(dialog.size(), QSize(120, 80));
    // A fixed size shows as equal minimum and maximum sizes.
    EXPECT_EQ(dialog.minimumSize() == dialog.maximumSize(), c.fixed);
    EXPECT_FALSE(dialog.isSizeGripEnabled());
  }
}

// The size is fixed once every layout of the class chain is read, so a
// derived layout may still resize the dialog.
TEST(LayoutReader, FixesADialogBorderAtTheSizeTheLastLayoutGives) {
  addLayoutText("BorderDialog", "object D: BorderDialog\n BorderStyle = bsDialog\n geometry = 0, 0, 100, 50\nend\n");
  addLayoutText("WiderBorderDialog", "object D: WiderBorderDialog\n geometry = 0, 0, 200, 150\nend\n");
  WiderBorderDialog dialog;
  // Reads the layout of each class from WiderBorderDialog up to QDialog, base class first. The
  // border comes from the base's layout, and the size is fixed at 200x150 from the derived one.
  loadLayout(&dialog, &QDialog::staticMetaObject);
  // The texts are removed so they do not affect other tests.
  removeLayoutText("BorderDialog");
  removeLayoutText("WiderBorderDialog");
  EXPECT_EQ(dialog.size(), QSize(200, 150));
  EXPECT_EQ(dialog.minimumSize(), QSize(200, 150));
  EXPECT_EQ(dialog.maximumSize(), QSize(200, 150));
  EXPECT_EQ(dialog.windowFlags(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                      Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

TEST(LayoutReader, RejectsABorderItDoesNotKnow) {
  struct Case {
    const char *text;
    const char *message;
  };
  const Case cases[] = {
      {"object R: BorderDialog\n BorderStyle = bsSizeable\nend",
       "Layout Root, line 2: invalid value bsSizeable for BorderStyle"},
      {"object R: BorderDialog\n BorderIcons = biMinimize\nend",
       "Layout Root, line 2: invalid value biMinimize for BorderIcons"},
      {"object R: BorderDialog\n BorderIcons = biHelp|\nend",
       "Layout Root, line 2: invalid value biHelp| for BorderIcons"},
      // Only a dialog has a dialog border, and only the layout's own root.
      {"object R: LayoutRoot\n BorderStyle = bsDialog\nend",
       "Layout Root, line 2: LayoutRoot has no property BorderStyle"},
      {"object R: BorderDialog\n object C: BorderDialog\n  BorderStyle = bsDialog\n end\nend",
       "Layout Root, line 3: BorderDialog has no property BorderStyle"},
  };
  for (const Case &c : cases) {
    std::unique_ptr<QWidget> root;
    // The root's type is taken from the text, so the non-dialog case gets a LayoutRoot and the
    // others a BorderDialog.
    if (QString::fromUtf8(c.text).contains(QLatin1String(": LayoutRoot"))) root = std::make_unique<LayoutRoot>();
    else root = std::make_unique<BorderDialog>();
    try {
      readLayout(root.get(), parseLayout(QString::fromUtf8(c.text), "Root"));
      ADD_FAILURE() << "no error for: " << c.text;
    } catch (const Exception &e) {
      EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.text;
    }
  }
}

TEST(LayoutStore, FindsLayoutsWithoutRegardToCase) {
  addLayoutText("TSomeBox", "object S: TSomeBox\nend\n");
  EXPECT_TRUE(findLayoutText("TSOMEBOX").has_value());
  EXPECT_TRUE(findLayoutText("tsomebox").has_value());
  // Removal also ignores case, so "tSomeBox" removes "TSomeBox".
  removeLayoutText("tSomeBox");
  EXPECT_FALSE(findLayoutText("TSomeBox").has_value());
}

}  // namespace
}  // namespace qm

#include "LayoutReaderTest.moc"
