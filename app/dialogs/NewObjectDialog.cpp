/*
 * Runs the creation dialogs of the five object kinds; each subclass of TfrmNewObject only passes
 * its kind code. create sets the plug-in source and calls build, which finds the layout's widgets
 * and then lets FormCreate make the object: a page gets the HTML template, and a kind with a
 * picture gets a blank bitmap sized from the fields. Typed sizes, plug-in runs and viewport
 * resizes rework the picture or its placement, and unsized_ is the base each typed size starts
 * from. The New* functions and NewObject show a dialog modally and hand over its object on OK.
 */
#include "app/dialogs/NewObjectDialog.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QScrollArea>
#include <QSignalBlocker>
#include <cmath>

#include "app/core/model/ObjectFactory.h"
#include "app/core/model/QmPage.h"
#include "app/plugins/PluginRunner.h"
#include "app/util/PluginMenu.h"
#include "platform/picture/Bitmap.h"
#include "platform/text/Ansi.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ErrorHandler.h"
#include "platform/ui/Layout.h"
#include "widgets/KitGraphics.h"
#include "widgets/KitSpeedButton.h"
#include "widgets/KitSpinEdit.h"

namespace qm {

namespace {

// A value that is not finite, or whose magnitude is 1e9 or more, maps to -1 or kMaxTypedSide + 1
// rather than overflowing int, so it lands in a refused range: 1e12 gives 4097, NaN gives 4097,
// -5e9 gives -1, and 199.6 gives 200.
int rounded(double v) {
  if (!(std::fabs(v) < 1e9)) return v < 0 ? -1 : kMaxTypedSide + 1;
  return static_cast<int>(std::nearbyint(v));
}

template <class T>
std::unique_ptr<TqmObject> runDialog(PluginRunner &plugins) {
  const std::unique_ptr<T> dlg = TfrmNewObject::create<T>(nullptr, plugins);
  // On Cancel the dialog and its unfinished object are destroyed together.
  if (dlg->exec() != QDialog::Accepted) return nullptr;
  return dlg->takeObject();
}

}  // namespace

std::string pageTemplate(std::string_view name) {
  std::string text;
  const std::string lines[] = {
      "<html>",
      "<head>",
      "<meta http-equiv=\"Content-Type\" content=\"text/html;\">",
      "<title>" + std::string(name) + "</title>",
      "<meta name=\"GENERATOR\" content=\"Tolvesen QuartzMint 1.5\">",
      "</head>",
      "<body>",
      "</body>",
      "</html>",
  };
  for (const std::string &line : lines) {
    // The separator goes only between lines, so the text neither starts nor ends with one.
    if (!text.empty()) text += "\n\r";
    text += line;
  }
  return text;
}

// kindOfCode's result is dereferenced, so the code must name a kind; NewObject checks the code
// before any dialog is made.
TfrmNewObject::TfrmNewObject(QWidget *parent, int32_t kindCode) : QDialog(parent), kind_(*kindOfCode(kindCode)) {}

void TfrmNewObject::build() {
  loadLayout(this, &QDialog::staticMetaObject);
  CenterWindowWhenShown(this);
  edName_ = layoutChild<QLineEdit>(this, "edName");
  // These widgets are looked up with findChild because a kind's layout may lack them; a null
  // pointer stands for a missing one.
  edWidth_ = findChild<TKitSpinEdit *>(QStringLiteral("edWidth"));
  edHeight_ = findChild<TKitSpinEdit *>(QStringLiteral("edHeight"));
  shape_ = findChild<QWidget *>(QStringLiteral("Shape1"));
  preview_ = findChild<QLabel *>(QStringLiteral("Preview"));
  view_ = findChild<QScrollArea *>(QStringLiteral("View"));
  // The visible area gets its size only when the dialog is laid out.
  if (view_) view_->viewport()->installEventFilter(this);
  for (TKitSpinEdit *edit : {edWidth_, edHeight_})
    if (edit) connect(edit, &QLineEdit::editingFinished, this, [this] { showPictureSize(); });
  pmPlugins_ = new QMenu(this);
  pmPlugins_->setObjectName(QStringLiteral("pmPlugins"));
  layoutChild<TKitSpeedButton>(this, "KitSpeedButton1")->setDropDownMenu(pmPlugins_);
  QWidget *order[] = {edName_, findChild<QWidget *>(QStringLiteral("btnOK")),
                      findChild<QWidget *>(QStringLiteral("btnCancel")), edWidth_, edHeight_};
  QWidget *prev = nullptr;
  for (QWidget *w : order) {
    if (!w) continue;
    if (prev) setTabOrder(prev, w);
    prev = w;
  }
  FormCreate();
}

void TfrmNewObject::FormCreate() {
  object_ = kind_.create();
  object_->Name = toAnsi(edName_->text());
  // A page gets the template titled with the new name; a kind with a picture gets a blank bitmap
  // of the fields' size, which also becomes the base for typed sizes.
  if (auto *page = dynamic_cast<TqmPage *>(object_.get())) {
    page->HTML = pageTemplate(page->Name);
  } else if (TBitmap *bitmap = picture()) {
    *bitmap = TBitmap();
    bitmap->setSize(rounded(edWidth_->value()), rounded(edHeight_->value()));
    unsized_ = *bitmap;
    showPicture();
  }
  fillPluginMenu();
}

// Every plug-in of the kind is listed, whatever its display name holds.
void TfrmNewObject::fillPluginMenu() {
  pmPlugins_->clear();
  addPluginItems(*pmPlugins_, plugins_->GetNames(kind_.pluginKind), this,
                 [this](const std::string &name) { PluginClick(name); });
}

TBitmap *TfrmNewObject::picture() const { return object_ ? object_->picture() : nullptr; }

void TfrmNewObject::PluginClick(const std::string &name) {
  if (!object_) return;
  // The plug-in works on the object itself, so afterwards its picture and a page's name may differ
  // from what the dialog shows.
  plugins_->StartPlugin(kind_.pluginKind, name, *object_, {});
  if (TBitmap *bitmap = picture()) {
    // The plug-in's picture becomes the new base, so later typed sizes are cut from it.
    unsized_ = *bitmap;
    showPicture();
    // The fields follow the plug-in's picture, whatever its size.
    const QSignalBlocker blockWidth(edWidth_);
    const QSignalBlocker blockHeight(edHeight_);
    edWidth_->setValue(bitmap->width());
    edHeight_->setValue(bitmap->height());
  }
  if (auto *page = dynamic_cast<TqmPage *>(object_.get())) {
    const QSignalBlocker block(edName_);
    edName_->setText(fromAnsi(page->Name));
  }
}

void TfrmNewObject::edNameChange() {
  if (!object_) return;
  const std::string name = toAnsi(edName_->text());
  if (auto *page = dynamic_cast<TqmPage *>(object_.get())) {
    // The title follows the name while the page is still the template.
    if (page->HTML == pageTemplate(page->Name)) page->HTML = pageTemplate(name);
  }
  object_->Name = name;
}

bool TfrmNewObject::eventFilter(QObject *watched, QEvent *event) {
  if (view_ && watched == view_->viewport() && event->type() == QEvent::Resize) placeImagePreview();
  return QDialog::eventFilter(watched, event);
}

void TfrmNewObject::edWidthChange() { resizePicture(edWidth_, true); }
void TfrmNewObject::edHeightChange() { resizePicture(edHeight_, false); }

// A typed side outside 1..kMaxTypedSide is refused: the picture keeps its
// size, and a value too large is replaced by the current one at once (one
// too small once the field is left, so that typing may pass through it).
// Every size is cut from the picture as it was before any was typed, so
// typing 200 digit by digit gives what 200 gives, not what 2 left of it.
void TfrmNewObject::resizePicture(TKitSpinEdit *edit, bool width) {
  TBitmap *bitmap = picture();
  if (!bitmap || !edit) return;
  const int side = rounded(edit->value());
  // The field keeps a side below 1 until editing finishes; showPictureSize then restores the
  // picture's side.
  if (side < 1) return;
  if (side > kMaxTypedSide) {
    const QSignalBlocker block(edit);
    // For example, typing 5000 into the width of a 300-wide picture puts 300 back into the field
    // at once, and the blocker keeps that change from emitting the field's signals.
    edit->setValue(width ? bitmap->width() : bitmap->height());
    return;
  }
  // Only the typed side changes; the other side comes from the picture as it is now, so a width
  // typed after a height keeps that height.
  const int newWidth = width ? side : bitmap->width();
  const int newHeight = width ? bitmap->height() : side;
  *bitmap = unsized_;
  bitmap->setSize(newWidth, newHeight);
  showPicture();
}

void TfrmNewObject::showPictureSize() {
  const TBitmap *bitmap = picture();
  if (!bitmap) return;
  const QSignalBlocker blockWidth(edWidth_);
  const QSignalBlocker blockHeight(edHeight_);
  if (rounded(edWidth_->value()) != bitmap->width()) edWidth_->setValue(bitmap->width());
  if (rounded(edHeight_->value()) != bitmap->height()) edHeight_->setValue(bitmap->height());
}

void TfrmNewObject::showPicture() {
  TBitmap *bitmap = picture();
  if (!bitmap || !preview_) return;
  preview_->setPixmap(QPixmap::fromImage(bitmap->image()));
  placeImagePreview();
}

// The hatch covers the whole visible area and the whole picture, which lies
// in its middle.
void TfrmNewObject::placeImagePreview() {
  TBitmap *bitmap = picture();
  if (!bitmap || !preview_ || !view_ || !shape_) return;
  const QSize client = view_->viewport()->size();
  // The shape is at least as large as both the viewport and the picture: a 400x300 viewport and a
  // 100x500 picture give a 400x500 shape, with the preview at (150, 0).
  shape_->resize(Max(client.width(), bitmap->width()), Max(client.height(), bitmap->height()));
  preview_->resize(bitmap->width(), bitmap->height());
  preview_->move((shape_->width() - bitmap->width()) / 2, (shape_->height() - bitmap->height()) / 2);
}

TfrmNewButton::TfrmNewButton(QWidget *parent) : TfrmNewObject(parent, kind::Button) {}
TfrmNewLabel::TfrmNewLabel(QWidget *parent) : TfrmNewObject(parent, kind::Label) {}
TfrmNewImage::TfrmNewImage(QWidget *parent) : TfrmNewObject(parent, kind::Image) {}
TfrmNewBanner::TfrmNewBanner(QWidget *parent) : TfrmNewObject(parent, kind::Banner) {}
TfrmNewPage::TfrmNewPage(QWidget *parent) : TfrmNewObject(parent, kind::Page) {}

// Built by name from a layout, a dialog lists the program's loaded plug-ins.
#define QM_REGISTER_NEW_DIALOG(T)                                                               \
  QM_REGISTER_FACTORY(#T, [](QObject *owner) -> QObject * {                                     \
    return TfrmNewObject::create<T>(qobject_cast<QWidget *>(owner), loadedPlugins()).release(); \
  })
QM_REGISTER_NEW_DIALOG(TfrmNewButton);
QM_REGISTER_NEW_DIALOG(TfrmNewLabel);
QM_REGISTER_NEW_DIALOG(TfrmNewImage);
QM_REGISTER_NEW_DIALOG(TfrmNewBanner);
QM_REGISTER_NEW_DIALOG(TfrmNewPage);

std::unique_ptr<TqmObject> NewButton(PluginRunner &plugins) { return runDialog<TfrmNewButton>(plugins); }
std::unique_ptr<TqmObject> NewLabel(PluginRunner &plugins) { return runDialog<TfrmNewLabel>(plugins); }
std::unique_ptr<TqmObject> NewImage(PluginRunner &plugins) { return runDialog<TfrmNewImage>(plugins); }
std::unique_ptr<TqmObject> NewBanner(PluginRunner &plugins) { return runDialog<TfrmNewBanner>(plugins); }
std::unique_ptr<TqmObject> NewPage(PluginRunner &plugins) { return runDialog<TfrmNewPage>(plugins); }

std::unique_ptr<TqmObject> NewObject(int32_t kindCode, PluginRunner &plugins) {
  static constexpr std::pair<int32_t, std::unique_ptr<TqmObject> (*)(PluginRunner &)> kLaunchers[] = {
      {kind::Button, NewButton},
      {kind::Label, NewLabel},
      {kind::Image, NewImage},
      {kind::Banner, NewBanner},
      {kind::Page, NewPage}};
  // The table is searched by code, so an unknown code returns null without building a dialog.
  for (const auto &[code, launch] : kLaunchers)
    if (code == kindCode) return launch(plugins);
  return nullptr;
}

}  // namespace qm
