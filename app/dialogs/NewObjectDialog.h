#pragma once
// The creation dialogs, one per object kind: a new object with a default
// name and, for the kinds with a picture, a blank bitmap of the size in the
// width and height fields; "Select Plugin" runs a plug-in of the kind on it.
// OK hands the object to the caller.
#include <QDialog>
#include <memory>
#include <string>
#include <string_view>

#include "app/core/model/ObjectKinds.h"
#include "app/core/model/QmObject.h"
#include "platform/picture/Bitmap.h"

class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;

namespace qm {

class PluginRunner;
class TKitSpinEdit;

// Sides a typed width or height may take; larger pictures only come from
// plug-ins.
inline constexpr int kMaxTypedSide = 4096;

// The text of a new page: its lines joined by LF CR, the name as its title.
std::string pageTemplate(std::string_view name);

// The larger of two numbers.
inline int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }

class TfrmNewObject : public QDialog {
  Q_OBJECT
 public:
  // Builds dialog T from its layout and makes its object; the plug-ins of
  // its kind come from `plugins`, which outlives the dialog.
  template <class T>
  static std::unique_ptr<T> create(QWidget *parent, PluginRunner &plugins) {
    std::unique_ptr<T> dlg(new T(parent));
    dlg->plugins_ = &plugins;
    dlg->build();
    return dlg;
  }

  TqmObject *object() const { return object_.get(); }
  std::unique_ptr<TqmObject> takeObject() { return std::move(object_); }
  QMenu *pluginMenu() const { return pmPlugins_; }
  int pluginKind() const { return kind_.pluginKind; }

 public slots:
  void edNameChange();
  void edWidthChange();
  void edHeightChange();

 protected:
  TfrmNewObject(QWidget *parent, int32_t kindCode);
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void build();
  void FormCreate();
  void fillPluginMenu();
  void PluginClick(const std::string &name);
  void resizePicture(TKitSpinEdit *edit, bool width);
  void showPicture();
  // The fields show the picture's size where they hold a side it did not take.
  void showPictureSize();
  void placeImagePreview();
  TBitmap *picture() const;

  const ObjectKind &kind_;
  PluginRunner *plugins_ = nullptr;
  std::unique_ptr<TqmObject> object_;
  // The picture before any size was typed: the blank one or the last
  // plug-in run's.
  TBitmap unsized_;
  QMenu *pmPlugins_ = nullptr;
  QLineEdit *edName_ = nullptr;
  TKitSpinEdit *edWidth_ = nullptr;
  TKitSpinEdit *edHeight_ = nullptr;
  QWidget *shape_ = nullptr;
  QLabel *preview_ = nullptr;
  QScrollArea *view_ = nullptr;  // the image dialog's scroll box
};

class TfrmNewButton final : public TfrmNewObject {
  Q_OBJECT
 public:
  explicit TfrmNewButton(QWidget *parent);
};

class TfrmNewLabel final : public TfrmNewObject {
  Q_OBJECT
 public:
  explicit TfrmNewLabel(QWidget *parent);
};

class TfrmNewImage final : public TfrmNewObject {
  Q_OBJECT
 public:
  explicit TfrmNewImage(QWidget *parent);
};

class TfrmNewBanner final : public TfrmNewObject {
  Q_OBJECT
 public:
  explicit TfrmNewBanner(QWidget *parent);
};

class TfrmNewPage final : public TfrmNewObject {
  Q_OBJECT
 public:
  explicit TfrmNewPage(QWidget *parent);
};

// Each shows its dialog modally, with the plug-ins of `plugins`: the new
// object on OK, null on Cancel.
std::unique_ptr<TqmObject> NewButton(PluginRunner &plugins);
std::unique_ptr<TqmObject> NewLabel(PluginRunner &plugins);
std::unique_ptr<TqmObject> NewImage(PluginRunner &plugins);
std::unique_ptr<TqmObject> NewBanner(PluginRunner &plugins);
std::unique_ptr<TqmObject> NewPage(PluginRunner &plugins);
// The dialog of the kind; null for a code that names no kind.
std::unique_ptr<TqmObject> NewObject(int32_t kindCode, PluginRunner &plugins);

}  // namespace qm
