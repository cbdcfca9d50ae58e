/*
 * Checks the object views: each shows an object's fields in labels named by a view prefix plus the
 * field, and sizes and places a preview of its picture. The tests build model objects with
 * one-colour bitmaps, hand them to a view made by TBox::make, show it, then find children through
 * layoutChild and compare texts, geometry and grabbed pixels. Layout checks beyond exact numbers
 * come from layoutProblems.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "app/core/model/QmPage.h"
#include "app/views/BannerView.h"
#include "app/views/ButtonView.h"
#include "app/views/ImageView.h"
#include "app/views/LabelView.h"
#include "app/views/PageView.h"
#include "app/model/Project.h"
#include "platform/ui/Layout.h"
#include "support/LayoutCheck.h"
#include "support/QtPrinters.h"

namespace qm {
namespace {

// A w×h bitmap of one colour, green by default, so a grabbed pixel tells picture from background.
TBitmap filled(int w, int h, QRgb rgb = qRgb(0, 0x80, 0)) {
  TBitmap b(w, h);
  b.edit().fill(rgb);
  return b;
}

// The text of the QLabel the view lays out under `name`, such as "btnCaption".
QString text(QWidget *view, const char *name) { return layoutChild<QLabel>(view, name)->text(); }

TEST(ObjectViews, ButtonAndLabelShowTheirTexts) {
  TqmButton button;
  button.Name = "Home";
  button.Group = "Nav\xE9";  // é in Windows-1252
  button.Style.setName("Head");
  button.Style.setFontName("Arial");
  button.Style.setSize(12);
  button.Caption = "Go";
  button.setBitmap(filled(120, 28));
  auto bv = TBox::make<TButtonView>();
  bv->ShowButton(button);

  TqmLabel label;
  label.Name = "Title";
  label.Group = "";
  label.Style.setName("Body");
  label.Style.setFontName("Courier New");
  label.Style.setSize(-9);
  label.Caption = "Welcome";
  label.setBitmap(filled(7, 300));
  auto lv = TBox::make<TLabelView>();
  lv->ShowLabel(label);

  struct Row {
    QWidget *view;
    const char *prefix;
    QStringList texts;  // Name Group Style FontName FontSize Caption Size
  };
  // The expected texts show the Windows-1252 group decoded to é, an empty group shown empty, the
  // negative font size shown as written, and the size as the bitmap's width x height.
  const Row rows[] = {
      {bv.get(), "btn", {"Home", QString::fromUtf8("Nav\u00E9"), "Head", "Arial", "12", "Go", "120x28"}},
      {lv.get(), "lbl", {"Title", "", "Body", "Courier New", "-9", "Welcome", "7x300"}},
  };
  const char *fields[] = {"Name", "Group", "Style", "FontName", "FontSize", "Caption", "Size"};
  // Each child name is the prefix plus the field, e.g. "lbl" + "FontSize" gives "lblFontSize"; the
  // failure message names it.
  for (const Row &r : rows)
    for (int i = 0; i < 7; ++i)
      EXPECT_EQ(text(r.view, (QByteArray(r.prefix) + fields[i]).constData()), r.texts[i]) << r.prefix << fields[i];
}

// The view's background is the object's colour; the picture sits centred in
// the preview below the panel.
TEST(ObjectViews, ButtonPreviewIsCentredOnTheObjectsColour) {
  struct Case {
    uint32_t color;
    QRgb expected;
  };
  // The first colour is expected as pure red, so its low byte is red; the second is expected to
  // show the palette's Base colour, which is filled in below once the palette is set.
  for (Case c : {Case{0x000000FF, qRgb(0xFF, 0, 0)}, Case{0x80000005, 0}}) {
    auto view = TBox::make<TButtonView>();
    QPalette pal = view->palette();
    pal.setColor(QPalette::Base, QColor(0x10, 0x20, 0x30));
    view->setPalette(pal);
    if (c.color == 0x80000005) c.expected = qRgb(0x10, 0x20, 0x30);
    view->resize(306, 292);
    TqmButton b;
    b.Color = c.color;
    b.setBitmap(filled(40, 20, qRgb(0, 0, 0xFF)));
    view->ShowButton(b);
    view->show();
    // Converted to RGB32 so each pixel compares against qRgb values with full alpha.
    QImage img = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QRect preview = layoutChild<QLabel>(view.get(), "BtnPreview")->geometry();
    EXPECT_EQ(preview.top(), 2 + 63);
    QPoint centre = preview.center();
    // Five pixels in from the preview's corner is background, well away from the centred 40x20
    // picture.
    EXPECT_EQ(img.pixel(preview.left() + 5, preview.top() + 5), c.expected);
    EXPECT_EQ(img.pixel(centre), qRgb(0, 0, 0xFF));
    // The picture reaches 20 pixels either side of the centre across and 10 up and down, so 21 and
    // 11 away are the first background pixels.
    EXPECT_EQ(img.pixel(centre.x() - 21, centre.y()), c.expected);
    EXPECT_EQ(img.pixel(centre.x() + 21, centre.y()), c.expected);
    EXPECT_EQ(img.pixel(centre.x(), centre.y() - 11), c.expected);
    EXPECT_EQ(img.pixel(centre.x(), centre.y() + 11), c.expected);
  }
}

// With a 300x200 scroll box: smaller pictures are centred along each axis,
// larger ones stay at the origin and scroll.
TEST(ObjectViews, PicturesAreCentredWhileSmallerThanTheScrollBox) {
  struct Case {
    QSize picture;
    QSize grownTo;  // empty: the view keeps its size
    QPoint at;
    bool scrolls;
  };
  // The scroll box is 300x200: 100x50 sits at ((300-100)/2, (200-50)/2) = (100, 75); 400x300
  // overflows and stays at 0,0; grown to 500x400 it centres at (50, 50); 300x50 fills the width,
  // so only y is centred, at 75.
  const Case cases[] = {
      {{100, 50}, {}, {100, 75}, false},
      {{400, 300}, {}, {0, 0}, true},
      {{400, 300}, {500, 400}, {50, 50}, false},
      {{300, 50}, {}, {0, 75}, false},
  };
  for (const char *prefix : {"img", "bnr"}) {
    for (const Case &c : cases) {
      std::unique_ptr<TBox> view;
      if (QByteArray(prefix) == "img") {
        auto v = TBox::make<TImageView>();
        TqmImage image;
        image.Name = "Logo";
        image.setBitmap(filled(c.picture.width(), c.picture.height()));
        v->ShowImage(image);
        EXPECT_EQ(text(v.get(), "imgName"), "Logo");
        view = std::move(v);
      } else {
        auto v = TBox::make<TBannerView>();
        TqmBanner banner;
        banner.Name = "Top";
        banner.setBitmap(filled(c.picture.width(), c.picture.height()));
        v->ShowBanner(banner);
        EXPECT_EQ(text(v.get(), "bnrName"), "Top");
        view = std::move(v);
      }
      // 227 high gives the scroll box its 200 pixels below a 27-pixel strip at the top, as the
      // ASSERT below checks.
      view->resize(300, 227);
      view->show();
      auto *scroll = layoutChild<QScrollArea>(view.get(), QString(prefix) + "Scroll");
      auto *preview = layoutChild<QLabel>(view.get(), QString(prefix) + "Preview");
      ASSERT_EQ(scroll->geometry(), QRect(0, 27, 300, 200));
      if (!c.grownTo.isEmpty()) {
        view->resize(c.grownTo.width(), c.grownTo.height() + 27);
        // Runs the events the resize posted so the layout re-centres the preview before it is
        // measured.
        QCoreApplication::processEvents();
      }
      EXPECT_EQ(preview->size(), c.picture);
      EXPECT_EQ(preview->pos(), c.at) << prefix << " " << c.picture.width();
      EXPECT_EQ(scroll->horizontalScrollBar()->maximum() > 0, c.scrolls);
      EXPECT_EQ(text(view.get(), (QByteArray(prefix) + "Size").constData()),
                QString("%1x%2").arg(c.picture.width()).arg(c.picture.height()));
      if (c.scrolls) {
        scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
        // Scrolled fully right, the picture's last column meets the viewport's last, so that end
        // is neither clipped nor padded.
        EXPECT_EQ(preview->geometry().right(), scroll->viewport()->width() - 1);
      }
    }
  }
}

TEST(ObjectViews, ANewPictureStartsAtTheContentOrigin) {
  auto view = TBox::make<TImageView>();
  view->resize(300, 227);
  view->show();
  TqmImage big;
  big.setBitmap(filled(800, 600));
  view->ShowImage(big);
  auto *scroll = layoutChild<QScrollArea>(view.get(), "imgScroll");
  // Scrolling moves the preview up inside the scroll area, so a (0, 0) position after showing the
  // image again means the scroll went back to the start.
  scroll->verticalScrollBar()->setValue(100);
  view->ShowImage(big);
  EXPECT_EQ(layoutChild<QLabel>(view.get(), "imgPreview")->pos(), QPoint(0, 0));
}

TEST(ObjectViews, PageViewShowsThePageName) {
  auto view = TBox::make<TPageView>();
  TProject project;
  TqmPage page;
  page.Name = "index";
  view->ShowPage(page, project);
  EXPECT_EQ(text(view.get(), "pgName"), "index");
  // The view keeps the project it was given, by address.
  EXPECT_EQ(view->project(), &project);
}

// Values take the room their text needs, as labels do by default: long
// names and font names are not cut, and the views still look right.
TEST(ObjectViews, ValuesSizeToTheirTextAndLookRight) {
  TqmButton button;
  button.Name = "Navigation: home";
  button.Group = "Top row buttons";
  button.Style.setName("Button caption");
  button.Style.setFontName("Liberation Sans");
  button.Style.setSize(12);
  button.Caption = "Home page";
  button.setBitmap(filled(120, 28));
  TqmLabel label;
  label.Name = "Welcome title";
  label.Style.setFontName("Times New Roman");
  label.Style.setSize(-9);
  label.setBitmap(filled(140, 22));
  TqmImage image;
  image.Name = "Background picture";
  image.setBitmap(filled(1024, 768));
  TqmBanner banner;
  banner.Name = "Spring sale banner";
  banner.setBitmap(filled(468, 60));
  TqmPage page;
  page.Name = "A page with a long name";
  TProject project;

  auto bv = TBox::make<TButtonView>();
  auto lv = TBox::make<TLabelView>();
  auto iv = TBox::make<TImageView>();
  auto nv = TBox::make<TBannerView>();
  auto pv = TBox::make<TPageView>();
  // Each view gets its object through ShowObject, the same call for every kind of object.
  bv->ShowObject(button, project);
  lv->ShowObject(label, project);
  iv->ShowObject(image, project);
  nv->ShowObject(banner, project);
  pv->ShowObject(page, project);
  const std::pair<TBox *, QStringList> views[] = {
      {bv.get(), {"btnName", "btnGroup", "btnStyle", "btnFontName", "btnFontSize", "btnCaption", "btnSize"}},
      {lv.get(), {"lblName", "lblGroup", "lblStyle", "lblFontName", "lblFontSize", "lblCaption", "lblSize"}},
      {iv.get(), {"imgName", "imgSize"}},
      {nv.get(), {"bnrName", "bnrSize"}},
      {pv.get(), {"pgName"}},
  };
  for (const auto &[view, values] : views) {
    view->show();
    for (const QString &name : values) {
      auto *value = layoutChild<QLabel>(view, name);
      // The width in pixels the label's own font needs for its whole text; a narrower label would
      // cut it, and a label starting further right than the view's width minus this runs past the
      // view's edge.
      const int needs = value->fontMetrics().horizontalAdvance(value->text());
      EXPECT_GE(value->width(), needs) << name.toStdString();
      EXPECT_LE(value->x() + needs, view->width()) << name.toStdString() << " runs off the view";
    }
    // Each problem layoutProblems finds is reported as a failure of its own.
    for (const QString &p : test::layoutProblems(view)) ADD_FAILURE() << p.toStdString();
  }
}

TEST(ObjectViews, LookRightAtTheirLayoutSize) {
  std::vector<std::unique_ptr<TBox>> views;
  views.push_back(TBox::make<TButtonView>());
  views.push_back(TBox::make<TLabelView>());
  views.push_back(TBox::make<TImageView>());
  views.push_back(TBox::make<TBannerView>());
  views.push_back(TBox::make<TPageView>());
  for (auto &v : views) {
    v->show();
    auto problems = test::layoutProblems(v.get());
    // The text after << is built only when the expectation fails, so front() is reached only when
    // there is at least one problem.
    EXPECT_TRUE(problems.empty()) << v->objectName().toStdString() << ": " << problems.front().toStdString();
  }
}

}  // namespace
}  // namespace qm
