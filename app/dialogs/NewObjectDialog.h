#pragma once
// The creation dialogs, one per object kind: a new object with a default
// name and, for the kinds with a picture, a blank bitmap of the size in the
// width and height fields; "Select Plugin" runs a plug-in of the kind on it.
// OK hands the object to the caller.
#include <QDialog>
#include <memory>
#include <string>
#include <string_view>

#include "app/core/model/QmObject.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;

namespace qm {

class TBitmap;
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
  struct Kind {
    int pluginKind;
    int32_t objectKind;
  };

  // Builds dialog T from its layout and makes its object.
  template <class T>
  static std::unique_ptr<T> create(QWidget *parent) {
    std::unique_ptr<T> dlg(new T(parent));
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
  TfrmNewObject(QWidget *parent, Kind kind);
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void build();
  void FormCreate();
  void fillPluginMenu();
  void PluginClick(QAction *item);
  void resizePicture(TKitSpinEdit *edit, bool width);
  void showPicture();
  void placeImagePreview();
  TBitmap *picture() const;

  Kind kind_;
  std::unique_ptr<TqmObject> object_;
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

// Each shows its dialog modally: the new object on OK, null on Cancel.
std::unique_ptr<TqmObject> NewButton();
std::unique_ptr<TqmObject> NewLabel();
std::unique_ptr<TqmObject> NewImage();
std::unique_ptr<TqmObject> NewBanner();
std::unique_ptr<TqmObject> NewPage();

// Makes the project windows' creation commands open these dialogs.
void installCreationDialogs();

}  // namespace qm
