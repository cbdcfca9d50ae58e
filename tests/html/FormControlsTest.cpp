// Forms on the real control: Qt widgets on the surface, submissions
// delivered from the event queue, Enter, reset and radio groups.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "ControlFixture.h"
#include "html/control/QtViewerHost.h"
#include "html/images/ViewerPictures.h"
#include "platform/ui/ScreenCursors.h"

namespace qm::test {
namespace {

// The arguments of one formSubmit signal, copied so they outlive the call.
struct Submitted {
  std::string action, target, encType, method;
  std::vector<std::string> results;
};

class FormTest : public ControlTest {
 public:
  // Runs after the base SetUp has made the control; the connection appends every submission the
  // control delivers to submitted, in order.
  void SetUp() override {
    ControlTest::SetUp();
    control->setViewImages(true);
    QObject::connect(
        control.get(), &THtmlControl::formSubmit,
        [this](THtmlControl *, const std::string &action, const std::string &target, const std::string &encType,
               const std::string &method, const std::vector<std::string> &results) {
          submitted.push_back({action, target, encType, method, results});
        });
  }
  // The Qt widget of the n-th form control that shows one, made now when
  // the control has not come into sight.
  template <class W>
  W *widget(size_t n) {
    // Counts only controls that show a widget, so hidden inputs do not shift n. The dynamic_cast
    // gives null when the widget is of another type, and the caller's ASSERT then stops the test.
    size_t seen = 0;
    for (TFormControlObj *c : control->document().FormControls) {
      if (!c->showsWidget()) continue;
      if (seen++ == n) return dynamic_cast<W *>(qtFocusWidgetOf(*c->widget()));
    }
    // A non-fatal failure, so the caller still gets null and fails on its own check.
    ADD_FAILURE() << "no widget " << n;
    return nullptr;
  }
  // Clicks at the centre of the widget, where any button or box reacts.
  void clickWidget(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2)); }
  // The image of an image input.
  const TImageObj &inputImage() {
    // The first image, over all sections, that belongs to a form control; the throw fails the test
    // when the page has none.
    for (TSection *s : sections())
      for (const auto &image : s->Images)
        if (image->FormControl) return *image;
    throw std::runtime_error("no image input");
  }
  std::vector<Submitted> submitted;
};

TEST_F(FormTest, SubmissionsCarryEveryControlsText) {
  // Each row is a form's body, an optional action on its widgets and the results expected before
  // the submit button's own entry. An unchecked box adds nothing, a checked one without VALUE adds
  // "c=On", a select with no SELECTED option submits its first, and the radio rows show that R and
  // r form one group.
  const struct {
    std::string form;
    std::function<void(FormTest &)> act;
    std::vector<std::string> results;
  } rows[] = {
      {"<INPUT NAME=a VALUE=x>", {}, {"a=x"}},
      {"<INPUT NAME=a VALUE=x>", [](FormTest &t) { t.widget<QLineEdit>(0)->setText("typed"); }, {"a=typed"}},
      {"<INPUT NAME=\"a b\" VALUE=\"x&y=%z\">", {}, {"a b=x&y=%z"}},
      {"<INPUT TYPE=checkbox NAME=c>", {}, {}},
      {"<INPUT TYPE=checkbox NAME=c>", [](FormTest &t) { t.clickWidget(t.widget<QCheckBox>(0)); }, {"c=On"}},
      {"<INPUT TYPE=checkbox NAME=c VALUE=yes CHECKED>", {}, {"c=yes"}},
      {"<INPUT TYPE=radio NAME=R VALUE=1 CHECKED><INPUT TYPE=radio NAME=r VALUE=2>", {}, {"R=1"}},
      {"<INPUT TYPE=radio NAME=R VALUE=1 CHECKED><INPUT TYPE=radio NAME=r VALUE=2>",
       [](FormTest &t) { t.clickWidget(t.widget<QRadioButton>(1)); },
       {"r=2"}},
      {"<SELECT NAME=s><OPTION VALUE=v1>One<OPTION SELECTED>Two</SELECT>", {}, {"s=Two"}},
      {"<SELECT NAME=s><OPTION>One<OPTION VALUE=v2 SELECTED>Two<OPTION>Three</SELECT>", {}, {"s=v2"}},
      {"<SELECT NAME=s><OPTION>One<OPTION>Two</SELECT>", {}, {"s=One"}},
      {"<SELECT NAME=s SIZE=3><OPTION>One<OPTION>Two</SELECT>",
       [](FormTest &t) { t.widget<QListWidget>(0)->setCurrentRow(1); },
       {"s=Two"}},
      {"<SELECT NAME=m MULTIPLE><OPTION SELECTED VALUE=1>a<OPTION>b<OPTION SELECTED>c</SELECT>", {}, {"m=1", "m=c"}},
      {"<SELECT NAME=m MULTIPLE><OPTION>a<OPTION>b</SELECT>", {}, {}},
      {"<SELECT NAME=m MULTIPLE><OPTION>a<OPTION>b<OPTION>c</SELECT>",
       [](FormTest &t) {
         // Selecting items directly on the list widget, as a user would.
         auto *list = t.widget<QListWidget>(0);
         list->item(0)->setSelected(true);
         list->item(2)->setSelected(true);
       },
       {"m=a", "m=c"}},
      {"<INPUT NAME=a VALUE=x><INPUT TYPE=hidden NAME=h VALUE=1><INPUT NAME=b VALUE=y>", {}, {"a=x", "h=1", "b=y"}},
  };
  for (const auto &r : rows) {
    submitted.clear();
    // Every row ends with the same named submit button, which is why "go=Send" closes each
    // expected list.
    load("<FORM ACTION=go METHOD=post TARGET=t ENCTYPE=text/plain>" + r.form +
         " <INPUT TYPE=submit NAME=go VALUE=Send></FORM>");
    if (r.act) r.act(*this);
    // The only push button on the panel is the submit button, since no row adds another.
    const auto buttons = control->paintPanel()->findChildren<QPushButton *>();
    ASSERT_EQ(buttons.size(), 1) << r.form;
    clickWidget(buttons[0]);
    // Submissions go out through the event queue, so nothing has arrived while the click is still
    // being handled.
    EXPECT_TRUE(submitted.empty()) << "delivered inside the click";
    settle();
    ASSERT_EQ(submitted.size(), 1u) << r.form;
    std::vector<std::string> expected = r.results;
    expected.push_back("go=Send");
    EXPECT_EQ(submitted[0].results, expected) << r.form;
    EXPECT_EQ(submitted[0].action, "go");
    EXPECT_EQ(submitted[0].target, "t");
    EXPECT_EQ(submitted[0].encType, "text/plain");
    EXPECT_EQ(submitted[0].method, "post");
  }
}

// Rows show that a named button without VALUE submits "Submit", and a button without NAME adds
// nothing even when it has a VALUE.
TEST_F(FormTest, SubmitButtonsAddTheirNameOnlyWhenTheyHaveOne) {
  const struct {
    const char *button;
    std::vector<std::string> results;
  } rows[] = {
      {"<INPUT TYPE=submit NAME=b>", {"a=x", "b=Submit"}},
      {"<INPUT TYPE=submit NAME=b VALUE=Go>", {"a=x", "b=Go"}},
      {"<INPUT TYPE=submit>", {"a=x"}},
      {"<INPUT TYPE=submit VALUE=Go>", {"a=x"}},
  };
  for (const auto &r : rows) {
    submitted.clear();
    load(std::string("<FORM><INPUT NAME=a VALUE=x>") + r.button + "</FORM>");
    clickWidget(control->paintPanel()->findChild<QPushButton *>());
    settle();
    ASSERT_EQ(submitted.size(), 1u) << r.button;
    EXPECT_EQ(submitted[0].results, r.results) << r.button;
    // A FORM without METHOD submits with "Get".
    EXPECT_EQ(submitted[0].method, "Get");
  }
  // Plain buttons submit nothing.
  submitted.clear();
  // A plain button is the only push button here, and its click must not submit.
  load("<FORM><INPUT NAME=a VALUE=x><INPUT TYPE=button VALUE=Nothing></FORM>");
  clickWidget(control->paintPanel()->findChild<QPushButton *>());
  settle();
  EXPECT_TRUE(submitted.empty());
}

TEST_F(FormTest, AnImageInputSubmitsWhereItWasClicked) {
  const struct {
    const char *input;
    std::vector<std::string> results;
  } rows[] = {
      {"<INPUT TYPE=image NAME=img SRC=go.gif WIDTH=30 HEIGHT=20>", {"h=1", "img.x=3", "img.y=4"}},
      {"<INPUT TYPE=image SRC=go.gif WIDTH=30 HEIGHT=20>", {"h=1", "x=3", "y=4"}},
  };
  for (const auto &r : rows) {
    submitted.clear();
    load(std::string("<FORM ACTION=find><INPUT TYPE=hidden NAME=h VALUE=1>") + r.input + "</FORM>");
    const TImageObj &image = inputImage();
    // DrawX and DrawY are document coordinates; the scroll offset is taken from y to reach panel
    // coordinates, and the point lies 3 right and 4 down inside the image.
    const QPoint at(image.DrawX + 3, image.DrawY - control->VScrollBarPosition() + 4);
    QTest::mouseClick(control->paintPanel(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(submitted.empty());
    settle();
    ASSERT_EQ(submitted.size(), 1u) << r.input;
    EXPECT_EQ(submitted[0].results, r.results);
    EXPECT_EQ(submitted[0].action, "find");
    // The point is used once.
    auto *input = dynamic_cast<TImageFormControlObj *>(image.FormControl);
    // After the submission the stored click point goes back to -1, so no later submission carries
    // it.
    EXPECT_EQ(input->XClick, -1);
  }
}

// The mouse passing over an image input leaves nothing behind: the point
// goes only with a click on the image, and only once.
TEST_F(FormTest, PointingAtAnImageInputAddsNothingToTheNextSubmission) {
  load(
      "<FORM ACTION=find><INPUT TYPE=hidden NAME=h VALUE=1>"
      "<INPUT TYPE=image NAME=img SRC=go.gif WIDTH=30 HEIGHT=20><INPUT TYPE=submit NAME=go VALUE=Send></FORM>");
  const TImageObj &image = inputImage();
  QWidget *panel = control->paintPanel();
  const QPoint onImage(image.DrawX + 3, image.DrawY - control->VScrollBarPosition() + 4);
  auto *send = panel->findChild<QPushButton *>();
  ASSERT_TRUE(send);
  // Runs the event loop, then returns the one submission's results or {"none"} when there is not
  // exactly one, clearing submitted for the next check.
  auto results = [&] {
    settle();
    std::vector<std::string> out = submitted.size() == 1 ? submitted[0].results : std::vector<std::string>{"none"};
    submitted.clear();
    return out;
  };
  const std::vector<std::string> plain{"h=1", "go=Send"};
  // Two moves over the image; the cursor check below shows the document saw them.
  QTest::mouseMove(panel, onImage);
  QTest::mouseMove(panel, onImage + QPoint(1, 1));
  // The moves reached the document: the input shows the link cursor.
  EXPECT_EQ(panel->cursor().pixmap().toImage(), screenCursor(crViewerLink).pixmap().toImage());
  // A submit after merely hovering sends no coordinates.
  clickWidget(send);
  EXPECT_EQ(results(), plain);
  // A click on the image itself adds the point relative to the image.
  QTest::mouseClick(panel, Qt::LeftButton, {}, onImage);
  EXPECT_EQ(results(), (std::vector<std::string>{"h=1", "img.x=3", "img.y=4"}));
  // The point went with the image click only, so the next submit is plain again.
  clickWidget(send);
  EXPECT_EQ(results(), plain);
}

// Enter submits when the form has just one visible text input: a hidden input does not count,
// while a second text input or a check box stops it.
TEST_F(FormTest, EnterSubmitsOnlyTheFormOfOneVisibleControl) {
  const struct {
    const char *html;
    size_t submissions;
  } rows[] = {
      {"<FORM ACTION=a><INPUT NAME=q VALUE=x></FORM>", 1},
      {"<FORM ACTION=a><INPUT NAME=q VALUE=x><INPUT TYPE=hidden NAME=h VALUE=1></FORM>", 1},
      {"<FORM ACTION=a><INPUT NAME=q VALUE=x><INPUT NAME=r></FORM>", 0},
      {"<FORM ACTION=a><INPUT NAME=q VALUE=x><INPUT TYPE=checkbox NAME=c></FORM>", 0},
      // Outside any form: a form of its own, without attributes.
      {"<INPUT NAME=q VALUE=x>", 1},
  };
  for (const auto &r : rows) {
    submitted.clear();
    load(r.html);
    QLineEdit *edit = widget<QLineEdit>(0);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    settle();
    ASSERT_EQ(submitted.size(), r.submissions) << r.html;
    if (r.submissions) {
      EXPECT_EQ(submitted[0].results.front(), "q=x");
      EXPECT_EQ(submitted[0].method, "Get");
    }
  }
  // After the loop, submitted holds the last row's submission, the input outside any form, whose
  // form has an empty action.
  EXPECT_EQ(submitted[0].action, "");
}

TEST_F(FormTest, ResetRestoresTheInitialValues) {
  load(
      "<FORM><INPUT NAME=a VALUE=first><INPUT TYPE=password NAME=p VALUE=pw><INPUT TYPE=checkbox NAME=c CHECKED>"
      "<INPUT TYPE=radio NAME=r VALUE=1><INPUT TYPE=radio NAME=r VALUE=2 CHECKED>"
      "<SELECT NAME=s><OPTION>one<OPTION SELECTED>two<OPTION>three</SELECT>"
      "<SELECT NAME=m MULTIPLE><OPTION>a<OPTION SELECTED>b<OPTION>c</SELECT>"
      "<TEXTAREA NAME=t>line one\nline two</TEXTAREA><INPUT TYPE=reset></FORM>");
  // The indices count controls that show widgets, in document order; the text area and the reset
  // button follow them.
  auto *edit = widget<QLineEdit>(0);
  auto *password = widget<QLineEdit>(1);
  auto *check = widget<QCheckBox>(2);
  auto *radio1 = widget<QRadioButton>(3);
  auto *radio2 = widget<QRadioButton>(4);
  auto *combo = widget<QComboBox>(5);
  auto *list = widget<QListWidget>(6);
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  EXPECT_EQ(password->text(), "pw");
  edit->setText("changed");
  password->setText("other");
  clickWidget(check);
  clickWidget(radio1);
  combo->setCurrentIndex(2);
  list->clearSelection();
  list->item(2)->setSelected(true);
  // Confirms the clicks took effect before the reset: the box is unchecked and the second radio
  // lost its check to the first.
  EXPECT_FALSE(check->isChecked());
  EXPECT_FALSE(radio2->isChecked());
  // The reset input is the only push button on the page.
  clickWidget(control->paintPanel()->findChild<QPushButton *>());
  EXPECT_EQ(edit->text(), "first");
  EXPECT_EQ(password->text(), "pw");
  EXPECT_TRUE(check->isChecked());
  EXPECT_FALSE(radio1->isChecked());
  EXPECT_TRUE(radio2->isChecked());
  EXPECT_EQ(combo->currentIndex(), 1);
  EXPECT_FALSE(list->item(0)->isSelected());
  EXPECT_TRUE(list->item(1)->isSelected());
  EXPECT_FALSE(list->item(2)->isSelected());
  // Reset queues nothing either: even after the event loop no submission arrives.
  settle();
  EXPECT_TRUE(submitted.empty());
}

TEST_F(FormTest, RadioButtonsGroupByNameInAnyLetterCaseWithinTheirForm) {
  load(
      "<FORM><INPUT TYPE=radio NAME=Size VALUE=s CHECKED><INPUT TYPE=radio NAME=SIZE VALUE=m>"
      "<INPUT TYPE=radio NAME=size VALUE=l><INPUT TYPE=radio NAME=colour VALUE=red CHECKED>"
      "<INPUT TYPE=radio VALUE=loose1><INPUT TYPE=radio VALUE=loose2></FORM>"
      "<FORM><INPUT TYPE=radio NAME=size VALUE=other CHECKED></FORM>");
  // Indices 0 to 2 are the Size group in three letter cases, 3 is colour, 4 and 5 have no name,
  // and 6 sits in the second form.
  QRadioButton *r[7];
  for (size_t i = 0; i < 7; ++i) {
    r[i] = widget<QRadioButton>(i);
    ASSERT_TRUE(r[i]);
    // Grouping is done by the control itself, not by Qt's automatic exclusivity.
    EXPECT_FALSE(r[i]->autoExclusive());
  }
  clickWidget(r[2]);
  // Clicking l unchecks s in its own group but leaves colour and the second form's button checked.
  const bool afterLarge[] = {false, false, true, true, false, false, true};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(r[i]->isChecked(), afterLarge[i]) << i;
  // A click on the checked button keeps it checked.
  clickWidget(r[2]);
  EXPECT_TRUE(r[2]->isChecked());
  // Buttons without a name uncheck nothing.
  clickWidget(r[4]);
  clickWidget(r[5]);
  EXPECT_TRUE(r[4]->isChecked());
  EXPECT_TRUE(r[5]->isChecked());
  EXPECT_TRUE(r[2]->isChecked());
}

TEST_F(FormTest, ObjectClicksComeBeforeTheClicksOwnAction) {
  // Each entry records how many submissions had arrived when the handler ran.
  std::vector<std::string> events;
  QObject::connect(
      control.get(), &THtmlControl::objectClick, [&](THtmlControl *, TFormControlObj *obj, const std::string &onClick) {
        events.push_back("object " + obj->Name + " '" + onClick + "' submitted " + std::to_string(submitted.size()));
      });
  load(
      "<FORM><INPUT TYPE=checkbox NAME=c ONCLICK=\"check()\"><INPUT TYPE=radio NAME=r ONCLICK=\"radio()\">"
      "<INPUT TYPE=submit NAME=s ONCLICK=\"send()\"></FORM>");
  clickWidget(widget<QCheckBox>(0));
  clickWidget(widget<QRadioButton>(1));
  clickWidget(widget<QPushButton>(2));
  settle();
  // Every handler saw zero submissions, so object clicks are reported before the submission is
  // delivered.
  EXPECT_EQ(events, (std::vector<std::string>{"object c 'check()' submitted 0", "object r 'radio()' submitted 0",
                                              "object s 'send()' submitted 0"}));
  ASSERT_EQ(submitted.size(), 1u);
  // The radio button has no VALUE, so it submits an empty value; the checkbox adds "On" and the
  // submit button its default caption.
  EXPECT_EQ(submitted[0].results, (std::vector<std::string>{"c=On", "r=", "s=Submit"}));
}

// A click handler may load another page, which frees the form and the
// control clicked: the click goes no further, and the new page works.
TEST_F(FormTest, AClickWhoseHandlerLoadsAnotherPageGoesNoFurther) {
  const std::string second =
      "<FORM ACTION=second><INPUT TYPE=checkbox NAME=kept CHECKED><INPUT TYPE=submit NAME=s2></FORM>";
  bool loadOnClick = true;
  std::vector<std::string> seen;
  QObject::connect(control.get(), &THtmlControl::objectClick,
                   [&](THtmlControl *sender, TFormControlObj *, const std::string &onClick) {
                     if (!loadOnClick) return;
                     // Replaces the document while the click is still being handled, freeing the
                     // control that raised the event.
                     sender->LoadStrings(linesOf(second));
                     // The text handed over outlives the control that raised it.
                     seen.push_back(onClick);
                   });
  const char *inputs[] = {
      "<INPUT TYPE=submit NAME=b ONCLICK=\"go()\">", "<INPUT TYPE=reset ONCLICK=\"go()\">",
      "<INPUT TYPE=button ONCLICK=\"go()\">",        "<INPUT TYPE=checkbox NAME=c ONCLICK=\"go()\">",
      "<INPUT TYPE=radio NAME=r ONCLICK=\"go()\">",
  };
  for (const char *input : inputs) {
    SCOPED_TRACE(input);
    loadOnClick = true;
    seen.clear();
    submitted.clear();
    load(std::string("<FORM ACTION=first><INPUT NAME=a VALUE=x>") + input + "</FORM>");
    // The text input and the input under test, which is at index 1.
    ASSERT_EQ(control->document().FormControls.size(), 2u);
    clickWidget(qtFocusWidgetOf(*control->document().FormControls[1]->widget()));
    settle();
    EXPECT_EQ(seen, (std::vector<std::string>{"go()"}));
    // Even the submit button's click sent nothing once its page was replaced.
    EXPECT_TRUE(submitted.empty());
    ASSERT_EQ(control->document().Forms.size(), 1u);
    EXPECT_EQ(control->document().Forms[0]->Action, "second");
    // The handler no longer loads, so the click on the second page runs through.
    loadOnClick = false;
    // The second page also has two controls, and index 1 is its submit button s2.
    ASSERT_EQ(control->document().FormControls.size(), 2u);
    clickWidget(qtFocusWidgetOf(*control->document().FormControls[1]->widget()));
    settle();
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_EQ(submitted[0].action, "second");
    EXPECT_EQ(submitted[0].results, (std::vector<std::string>{"kept=On", "s2=Submit"}));
  }
}

// The form hands its texts over only while someone listens: a listener
// that comes between the click and the event loop gets nothing.
TEST_F(FormTest, WithoutAListenerNothingIsSubmitted) {
  // A control with no formSubmit listener at the time of the first click.
  THtmlControl quiet;
  quiet.resize(300, 200);
  quiet.show();
  quiet.LoadStrings({"<FORM><INPUT NAME=a VALUE=x><INPUT TYPE=submit></FORM>"});
  // Shown, painted, and the widgets placed after the paint.
  for (int i = 0; i < 2; ++i) {
    QApplication::processEvents();
    quiet.paintPanel()->repaint();
  }
  QApplication::processEvents();
  auto *button = quiet.paintPanel()->findChild<QPushButton *>();
  ASSERT_TRUE(button);
  // Clicked while nobody listens; the listener connected next must receive nothing from this
  // click.
  clickWidget(button);
  int late = 0;
  QObject::connect(&quiet, &THtmlControl::formSubmit, [&] { ++late; });
  QApplication::processEvents();
  EXPECT_EQ(late, 0);
  // With the listener in place, the second click is delivered.
  clickWidget(button);
  QApplication::processEvents();
  EXPECT_EQ(late, 1);
}

TEST_F(FormTest, ControlsTakeTheirSizesFromTheirAttributes) {
  // Widths are counted in this font's characters: with an 'A' 8 pixels wide, SIZE=7 gives 8 * 7 +
  // 5 = 61.
  const QFontMetrics pre(qtFont({"Courier New", 10, 0, 0}));
  const int a = pre.horizontalAdvance(QLatin1Char('A'));
  const struct {
    const char *size;
    int chars;
  } edits[] = {{"3,4", 3}, {"\"3 4\"", 3}, {"7", 7}, {"x,y", 20}, {"-5", 20}, {"100000000", 1000}, {"", 20}};
  for (const auto &e : edits) {
    load(std::string("<INPUT SIZE=") + e.size + ">");
    auto *edit = widget<QLineEdit>(0);
    EXPECT_EQ(edit->width(), a * e.chars + 5) << e.size;
    EXPECT_EQ(edit->height(), 20);
  }
  std::string twelve;
  for (int i = 0; i < 12; ++i) twelve += "<OPTION>option " + std::to_string(i);
  load("<SELECT MULTIPLE>" + twelve + "</SELECT>");
  auto *list = widget<QListWidget>(0);
  ASSERT_TRUE(list);
  // A multiple select with 12 options shows 8 rows inside its frame.
  EXPECT_EQ(list->height() - 2 * list->frameWidth(), 8 * (pre.ascent() + pre.descent()));
  EXPECT_EQ(list->count(), 12);
  load("<SELECT>" + twelve + "</SELECT>");
  auto *combo = widget<QComboBox>(0);
  ASSERT_TRUE(combo);
  EXPECT_EQ(combo->count(), 12);
  // Rows are bounded before they are multiplied.
  load("<SELECT SIZE=100000000><OPTION>a</SELECT>");
  list = widget<QListWidget>(0);
  // A huge SIZE is held at 1000 rows.
  EXPECT_EQ(list->height() - 2 * list->frameWidth(), 1000 * (pre.ascent() + pre.descent()));
  load("<INPUT MAXLENGTH=4 VALUE=abcdefgh>");
  EXPECT_EQ(widget<QLineEdit>(0)->maxLength(), 4);
}

// A check box is 13 x 13 on the page and shows its whole box there, ticked
// or not: the frame runs round all four sides, the right and bottom edges
// as the left and top ones, and the tick stays inside it.
TEST_F(FormTest, CheckBoxesShowTheirWholeBox) {
  load("<FORM><INPUT TYPE=checkbox NAME=a> <INPUT TYPE=checkbox NAME=b CHECKED></FORM>");
  const QImage page = surface();
  QImage boxes[2];
  for (size_t i = 0; i < 2; ++i) {
    QWidget *box = widget<QCheckBox>(i);
    ASSERT_TRUE(box && box->isVisible());
    ASSERT_EQ(box->size(), QSize(13, 13));
    boxes[i] = page.copy(box->geometry());
  }
  // The middle of the unticked box stands for the box's inside colour.
  const QRgb inside = boxes[0].pixel(6, 6);
  for (const QImage &box : boxes) {
    // k runs from 1 to 11 so that the corners are left out.
    for (int k = 1; k < 12; ++k) {
      SCOPED_TRACE(k);
      const QRgb left = box.pixel(0, k), top = box.pixel(k, 0);
      EXPECT_NE(left, inside);
      EXPECT_NE(top, inside);
      // The right edge matches the left at the same height, the bottom edge the top, so the box is
      // not cut off.
      EXPECT_EQ(box.pixel(12, k), left);
      EXPECT_EQ(box.pixel(k, 12), top);
      // The same frame, ticked or not.
      EXPECT_EQ(left, boxes[0].pixel(0, k));
      EXPECT_EQ(top, boxes[0].pixel(k, 0));
    }
  }
  // The tick is more than 10 dark pixels inside the frame; the unticked box is light throughout.
  int ticked = 0;
  for (int y = 1; y < 12; ++y)
    for (int x = 1; x < 12; ++x) ticked += qGray(boxes[1].pixel(x, y)) < 0x80;
  EXPECT_GT(ticked, 10);
  for (int y = 1; y < 12; ++y)
    for (int x = 1; x < 12; ++x) EXPECT_GE(qGray(boxes[0].pixel(x, y)), 0x80) << x << "," << y;
}

// A radio button stands on a panel of the colour round it, the cell's
// BGCOLOR or else the page's background, never the button face: the panel's
// corners, outside the round indicator, show that colour.
TEST_F(FormTest, ARadioButtonsPanelShowsThePageItStandsOn) {
  // The radio button's parent is the panel, 13 x 14; its four corner pixels lie outside the round
  // indicator.
  const auto cornersOf = [this] {
    QWidget *radio = widget<QRadioButton>(0);
    EXPECT_TRUE(radio && radio->isVisible());
    // An empty list makes the caller's loop check nothing after a failure here.
    if (!radio) return std::vector<QRgb>{};
    QWidget *panel = radio->parentWidget();
    EXPECT_EQ(panel->size(), QSize(13, 14));
    const QImage box = surface().copy(panel->geometry());
    return std::vector<QRgb>{box.pixel(0, 0), box.pixel(12, 0), box.pixel(0, 13), box.pixel(12, 13)};
  };
  const QRgb face = QApplication::palette().color(QPalette::Button).rgb();
  // clang-format off
  const struct {
    std::string html;
    QRgb colour;
  } cases[] = {
      {"<BODY BGCOLOR=white><INPUT TYPE=radio>", qRgb(255, 255, 255)},
      {"<TABLE><TR><TD BGCOLOR=yellow><INPUT TYPE=radio CHECKED></TABLE>", qRgb(255, 255, 0)},
      {"<BODY BGCOLOR=#336699><TABLE><TR><TD><INPUT TYPE=radio></TABLE>", qRgb(0x33, 0x66, 0x99)},
  };
  // clang-format on
  for (const auto &c : cases) {
    SCOPED_TRACE(c.html);
    // The expected colour must differ from the button face, or the test could not tell them apart.
    ASSERT_NE(c.colour, face);
    load(c.html);
    for (const QRgb pixel : cornersOf()) EXPECT_EQ(pixel, c.colour) << std::hex << pixel;
  }
  // A system colour as the page's background is the platform's; a change
  // of background repaints the panel too.
  load("<INPUT TYPE=radio>");
  // A system colour as the default background, which must show as the platform's base colour.
  control->setDefBackground(systemColor(kColorWindow));
  settle();
  const QRgb window = QApplication::palette().color(QPalette::Base).rgb();
  ASSERT_NE(window, face);
  // The pixel at 1,1 is page background, so the surface itself was repainted.
  EXPECT_EQ(surface().pixel(1, 1), window);
  for (const QRgb pixel : cornersOf()) EXPECT_EQ(pixel, window) << std::hex << pixel;
}

TEST_F(FormTest, WidgetsArePlacedAfterThePaintNeverInIt) {
  load("<P>Name: <INPUT NAME=a>");
  QLineEdit *edit = widget<QLineEdit>(0);
  ASSERT_TRUE(edit->isVisible());
  const QPoint placed = edit->pos();
  EXPECT_GT(placed.x(), 0);
  // The repaint alone leaves the widget where it was; only once the event loop runs does it move
  // by the change of margin.
  control->setVScrollBarPosition(0);
  control->setMarginWidth(30);
  control->paintPanel()->repaint();
  EXPECT_EQ(edit->pos(), placed);
  QApplication::processEvents();
  EXPECT_EQ(edit->pos(), placed + QPoint(20, 0));
}

TEST_F(FormTest, FocusBringsAControlIntoViewAndKeepsTheOthersReachable) {
  // Sixty paragraphs push the bottom input out of sight.
  std::string page = "<FORM><INPUT NAME=top>";
  for (int i = 0; i < 60; ++i) page += "<P>filler " + std::to_string(i);
  load(page + "<P><INPUT NAME=bottom></FORM>");
  QLineEdit *top = widget<QLineEdit>(0), *bottom = widget<QLineEdit>(1);
  EXPECT_TRUE(top->isVisible());
  EXPECT_FALSE(bottom->isVisible());
  top->setFocus();
  QApplication::processEvents();
  // Parked off the surface, so that Tab can reach it.
  EXPECT_FALSE(bottom->isHidden());
  // -4000 is the x at which out-of-sight widgets wait, still shown, for Tab.
  EXPECT_EQ(bottom->x(), -4000);
  EXPECT_EQ(control->VScrollBarPosition(), 0);
  bottom->setFocus();
  settle();
  const int y = control->document().FormControls[1]->YValue;
  // Focus centres the control unless that would pass the end of the document. With y 1200, a
  // 200-pixel panel and a 1250-pixel document: min(1100, 1050) = 1050.
  EXPECT_EQ(control->VScrollBarPosition(), std::min(y - control->paintPanel()->height() / 2,
                                                    control->documentHeight() - control->paintPanel()->height()));
  EXPECT_GE(bottom->y(), 0);
  EXPECT_LT(bottom->y(), control->paintPanel()->height());
  EXPECT_TRUE(top->isHidden() || top->x() == -4000);
}

// Leaving the page's controls for the page itself hides, at once, those
// parked off the surface, the one just left too once it is scrolled away;
// while another window has the keyboard the focus stays where it was.
TEST_F(FormTest, LeavingTheControlsHidesThoseParkedOffTheSurface) {
  std::string page = "<FORM><INPUT NAME=top>";
  for (int i = 0; i < 60; ++i) page += "<P>filler " + std::to_string(i);
  load(page + "<P><INPUT NAME=bottom></FORM>");
  // The control's window must be active for focus to be given and kept.
  QApplication::setActiveWindow(control.get());
  QLineEdit *top = widget<QLineEdit>(0), *bottom = widget<QLineEdit>(1);
  top->setFocus();
  settle();
  ASSERT_TRUE(top->hasFocus());
  // Halfway down, neither input is in sight.
  control->setVScrollBarPosition(control->documentHeight() / 2);
  settle();
  // Out of sight, both wait off the surface for the keyboard.
  for (QLineEdit *edit : {top, bottom}) {
    ASSERT_FALSE(edit->isHidden());
    ASSERT_EQ(edit->x(), -4000);
  }

  const int middle = control->VScrollBarPosition();
  QWidget other;
  other.show();
  // Another window takes the keyboard; the parked widgets must stay as they were.
  QApplication::setActiveWindow(&other);
  settle();
  EXPECT_FALSE(top->isHidden());
  EXPECT_FALSE(bottom->isHidden());
  // Back in the control, focus returns to top without scrolling to it.
  QApplication::setActiveWindow(control.get());
  settle();
  EXPECT_TRUE(top->hasFocus());
  EXPECT_EQ(control->VScrollBarPosition(), middle) << "the focus came back, not into the control";
  EXPECT_EQ(top->x(), -4000);

  // A click on the page itself moves focus to the control and hides the parked widgets.
  QTest::mouseClick(control->paintPanel(), Qt::LeftButton, {}, QPoint(150, 100));
  settle();
  EXPECT_TRUE(control->hasFocus());
  EXPECT_TRUE(top->isHidden());
  EXPECT_TRUE(bottom->isHidden());
}

// A paint shows only the widgets of the controls in sight: 300 check boxes
// on one line reaching far to the right, 100 text areas in one section
// reaching far down.
TEST_F(FormTest, OnlyControlsInSightAreShown) {
  // In PRE the 300 check boxes stay on one line far wider than the panel; the text areas, each on
  // its own line, reach far down.
  std::string page = "<FORM><PRE>";
  for (int i = 0; i < 300; ++i) page += "<INPUT TYPE=checkbox NAME=c>";
  page += "</PRE>";
  for (int i = 0; i < 100; ++i) page += "<TEXTAREA ROWS=2 COLS=10></TEXTAREA><BR>";
  load(page + "</FORM>");
  const std::vector<TFormControlObj *> &controls = control->document().FormControls;
  ASSERT_EQ(controls.size(), size_t(400));
  // Controls without a widget or with a hidden one count as not shown, and every shown one must
  // overlap the panel.
  auto shown = [&] {
    std::vector<size_t> out;
    for (size_t i = 0; i < controls.size(); ++i) {
      FormWidget *handle = controls[i]->existingWidget();
      QWidget *w = handle ? qtWidgetOf(*handle) : nullptr;
      if (!w || !w->isVisible()) continue;
      EXPECT_TRUE(w->geometry().intersects(control->paintPanel()->rect())) << i;
      out.push_back(i);
    }
    return out;
  };
  const std::vector<size_t> top = shown();
  ASSERT_FALSE(top.empty());
  EXPECT_EQ(top.front(), size_t(0));
  EXPECT_LT(top.size(), size_t(40));
  control->setVScrollBarPosition(control->documentHeight());
  settle();
  const std::vector<size_t> bottom = shown();
  ASSERT_FALSE(bottom.empty());
  EXPECT_EQ(bottom.back(), controls.size() - 1);
  // At the bottom only text areas, indices above 300, are in sight.
  EXPECT_GT(bottom.front(), size_t(300));
  EXPECT_LT(bottom.size(), size_t(10));
}

// A text area hands Tab on like every other control of the page, so the
// keyboard is never caught in it.
TEST_F(FormTest, TabLeavesATextAreaUntouched) {
  load("<FORM><TEXTAREA NAME=t>text</TEXTAREA><INPUT NAME=after></FORM>");
  // The window must be active for key events to move the focus.
  control->activateWindow();
  QApplication::setActiveWindow(control.get());
  auto *memo = control->paintPanel()->findChild<QPlainTextEdit *>();
  ASSERT_NE(memo, nullptr);
  QLineEdit *after = widget<QLineEdit>(1);
  memo->setFocus();
  settle();
  ASSERT_TRUE(memo->hasFocus());
  QTest::keyClick(memo, Qt::Key_Tab);
  settle();
  // Tab inserted nothing into the text area.
  EXPECT_EQ(memo->toPlainText(), "text");
  EXPECT_TRUE(after->hasFocus());
}

// Text tall enough to push what follows out of sight.
std::string filler() {
  // Forty paragraphs, enough to push what follows below the panel.
  std::string page;
  for (int i = 0; i < 40; ++i) page += "<P>filler " + std::to_string(i);
  return page;
}

// Controls far below the top have no widget until they come into sight,
// yet submit, reset and group as if they had one; once in sight their
// widgets show the state they kept, at the size layout gave them.
TEST_F(FormTest, ControlsOutOfSightKeepTheirStateUntilTheirWidgetsCome) {
  load(
      "<FORM ACTION=go><INPUT TYPE=radio NAME=r VALUE=top><INPUT TYPE=submit NAME=go VALUE=Send>"
      "<INPUT TYPE=reset>" +
      filler() +
      "<P><INPUT NAME=e VALUE=typed MAXLENGTH=3><INPUT TYPE=checkbox NAME=c CHECKED>"
      "<INPUT TYPE=radio NAME=R VALUE=bottom CHECKED>"
      "<SELECT NAME=s><OPTION>one<OPTION SELECTED>two</SELECT>"
      "<SELECT NAME=m MULTIPLE><OPTION SELECTED>a<OPTION>b<OPTION SELECTED>c</SELECT>"
      "<TEXTAREA NAME=t>x\ny</TEXTAREA></FORM>");
  const std::vector<TFormControlObj *> &controls = control->document().FormControls;
  ASSERT_EQ(controls.size(), size_t(9));
  // Only the radio button, submit and reset at the top got widgets.
  for (size_t i = 0; i < controls.size(); ++i) ASSERT_EQ(controls[i]->existingWidget() != nullptr, i < 3) << i;
  auto *top = dynamic_cast<QRadioButton *>(qtFocusWidgetOf(*controls[0]->existingWidget()));
  auto *send = dynamic_cast<QPushButton *>(qtFocusWidgetOf(*controls[1]->existingWidget()));
  auto *reset = dynamic_cast<QPushButton *>(qtFocusWidgetOf(*controls[2]->existingWidget()));
  ASSERT_TRUE(top && send && reset);
  auto submit = [&] {
    submitted.clear();
    clickWidget(send);
    settle();
    return submitted.size() == 1 ? submitted[0].results : std::vector<std::string>{"no submission"};
  };
  // MAXLENGTH=3 cuts "typed" to "typ", each line of the text area goes as its own entry, and the
  // unchecked radio r is absent.
  const std::vector<std::string> initial{"e=typ", "c=On", "R=bottom", "s=two", "m=a", "m=c", "t=x", "t=y", "go=Send"};
  EXPECT_EQ(submit(), initial);
  // The click on the top radio button unchecks the one out of sight.
  clickWidget(top);
  EXPECT_EQ(submit(),
            (std::vector<std::string>{"r=top", "e=typ", "c=On", "s=two", "m=a", "m=c", "t=x", "t=y", "go=Send"}));
  clickWidget(reset);
  EXPECT_EQ(submit(), initial);
  // Top is checked again, so R stays unchecked from here on.
  clickWidget(top);
  // The focus went round the top controls, which made widgets for their
  // neighbours only.
  for (size_t i = 4; i < 8; ++i) EXPECT_EQ(controls[i]->existingWidget(), nullptr) << i;

  control->setVScrollBarPosition(control->documentHeight());
  settle();
  for (size_t i = 3; i < controls.size(); ++i) {
    ASSERT_NE(controls[i]->existingWidget(), nullptr) << i;
    QWidget *w = qtWidgetOf(*controls[i]->existingWidget());
    EXPECT_TRUE(w->isVisible()) << i;
    // The widget takes the size layout gave its control.
    EXPECT_EQ(w->size(), controls[i]->Size) << i;
  }
  auto shown = [&](size_t i) { return qtFocusWidgetOf(*controls[i]->existingWidget()); };
  auto *edit = dynamic_cast<QLineEdit *>(shown(3));
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->text(), "typ");
  EXPECT_EQ(edit->maxLength(), 3);
  EXPECT_TRUE(dynamic_cast<QCheckBox *>(shown(4))->isChecked());
  EXPECT_FALSE(dynamic_cast<QRadioButton *>(shown(5))->isChecked());
  EXPECT_EQ(dynamic_cast<QComboBox *>(shown(6))->currentIndex(), 1);
  auto *list = dynamic_cast<QListWidget *>(shown(7));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->count(), 3);
  EXPECT_TRUE(list->item(0)->isSelected());
  EXPECT_FALSE(list->item(1)->isSelected());
  EXPECT_TRUE(list->item(2)->isSelected());
  EXPECT_EQ(dynamic_cast<QPlainTextEdit *>(shown(8))->toPlainText(), "x\ny");
  // With no button given, the submission ends without the button's entry.
  EXPECT_EQ(control->document().Forms[0]->submission(nullptr).results,
            (std::vector<std::string>{"r=top", "e=typ", "c=On", "s=two", "m=a", "m=c", "t=x", "t=y"}));
}

// What a control submits before its widget exists is what the widget
// gives back once made: long and limited texts, every byte, empty and
// blank text areas, selects without options.
TEST_F(FormTest, AWidgetGivesBackWhatItsControlSubmittedWithoutIt) {
  // Every byte from 1 to 255 except the four that would end or break the markup.
  std::string bytes;
  for (int c = 1; c < 0x100; ++c)
    if (c != '"' && c != '&' && c != '<' && c != '>') bytes += char(c);
  const std::string rows[] = {
      "<INPUT NAME=a VALUE=\"" + std::string(40000, 'v') + "\">",
      "<INPUT NAME=a MAXLENGTH=2 VALUE=abc><INPUT NAME=b MAXLENGTH=0 VALUE=abc><INPUT NAME=c MAXLENGTH=-1 VALUE=abc>",
      "<INPUT TYPE=password NAME=p VALUE=secret MAXLENGTH=4>",
      "<INPUT NAME=a VALUE=\"" + bytes + "\"><INPUT NAME=b VALUE=\"&nbsp;&#128;&#129;&#141;&#255;\">",
      "<TEXTAREA NAME=t>" + bytes + "</TEXTAREA>",
      "<TEXTAREA NAME=t>a&nbsp;b\n\n&#129;c\t</TEXTAREA><TEXTAREA NAME=u>a\rb\r\nc&#13;d&#10;e</TEXTAREA>",
      "<INPUT NAME=a VALUE=\"a\nb\r\tc&#10;d&#13;e\">",
      "<TEXTAREA NAME=t>\n</TEXTAREA><TEXTAREA NAME=u></TEXTAREA><TEXTAREA NAME=v>\n\n</TEXTAREA>",
      "<SELECT NAME=s></SELECT><SELECT NAME=l SIZE=3></SELECT><SELECT NAME=m MULTIPLE></SELECT>",
      "<SELECT NAME=l SIZE=3><OPTION>a<OPTION SELECTED>b<OPTION SELECTED>c</SELECT>"
      "<SELECT NAME=m MULTIPLE><OPTION>a<OPTION>b</SELECT>",
      "<INPUT TYPE=checkbox NAME=c><INPUT TYPE=checkbox NAME=d CHECKED VALUE=v>"
      "<INPUT TYPE=radio NAME=r VALUE=1 CHECKED><INPUT TYPE=radio NAME=r VALUE=2 CHECKED>",
  };
  for (const std::string &row : rows) {
    load("<FORM>" + filler() + row + "</FORM>");
    const ThtmlForm &form = *control->document().Forms.at(0);
    // The filler keeps every control out of sight, so none has a widget yet.
    for (const auto &c : form.controls()) ASSERT_EQ(c->existingWidget(), nullptr) << row;
    const std::vector<std::string> before = form.submission(nullptr).results;
    // widget() makes each widget from the state the control held.
    for (const auto &c : form.controls()) ASSERT_NE(c->widget(), nullptr) << row;
    EXPECT_EQ(form.submission(nullptr).results, before) << row;
  }
}

// Widgets come in the order the page is scrolled and the focus moves,
// yet Tab and Shift+Tab meet the controls in the order of the document,
// reaching those that never came into sight.
TEST_F(FormTest, TabReachesControlsInDocumentOrderWhicheverGotWidgetsFirst) {
  // Each input is a filler apart, so only one can be in sight at a time.
  load("<FORM><INPUT NAME=a>" + filler() + "<INPUT NAME=b>" + filler() + "<INPUT NAME=c>" + filler() +
       "<INPUT NAME=d></FORM>");
  const std::vector<TFormControlObj *> &controls = control->document().FormControls;
  ASSERT_EQ(controls.size(), size_t(4));
  // Scrolled to the bottom, only d gets a widget; b and c never came into sight.
  control->setVScrollBarPosition(control->documentHeight());
  settle();
  EXPECT_NE(controls[3]->existingWidget(), nullptr);
  EXPECT_EQ(controls[1]->existingWidget(), nullptr);
  EXPECT_EQ(controls[2]->existingWidget(), nullptr);
  control->activateWindow();
  QApplication::setActiveWindow(control.get());
  // The index of the control whose widget has the focus, or -1 when none has it.
  auto focused = [&]() -> int {
    for (size_t i = 0; i < controls.size(); ++i)
      if (FormWidget *w = controls[i]->existingWidget(); w && qtFocusWidgetOf(*w)->hasFocus()) return int(i);
    return -1;
  };
  qtFocusWidgetOf(*controls[3]->existingWidget())->setFocus();
  settle();
  ASSERT_EQ(focused(), 3);
  // The one before only now gets its widget.
  EXPECT_EQ(controls[1]->existingWidget(), nullptr);
  std::vector<int> order;
  for (int i = 0; i < 3; ++i) {
    // Three Shift+Tabs walk back from d: c, b, a; the three Tabs after walk forward: b, c, d.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    settle();
    order.push_back(focused());
  }
  for (int i = 0; i < 3; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    settle();
    order.push_back(focused());
  }
  EXPECT_EQ(order, (std::vector<int>{2, 1, 0, 1, 2, 3}));
}

}  // namespace
}  // namespace qm::test
