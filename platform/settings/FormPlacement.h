#pragma once
// Remembers where a window was. Made a child of its window, the placement
// restores the saved placement from a section of an INI file each time the
// window is shown, and saves it when the window closes (or, failing that,
// when the window is destroyed without a save since the last restore).
//
// The section (key names exact, integers in decimal):
//   Flags           2 when minimized from maximized, else 0
//   ShowCmd         1 normal, 2 minimized, 3 maximized; a window maximized
//                   in name only (it leaves part of its screen's work area
//                   uncovered: no window manager made it so) is written as
//                   normal, with its current geometry as NormPos
//   PixelsPerInch   the screen's; the position is applied only when equal
//   MinMaxPos       minimized x, y (-1 when unset), maximized x, y
//   NormPos         left, top, right, bottom of the normal geometry
//   ActiveControl   the name of the focused control (with fpActiveControl)
//   Visible         "1" when written while the window is destroyed, else "0"
// MinMaxPos and NormPos are written first under the key followed by the
// screen size ("NormPos(1024x768)"), then under the plain key; reading
// prefers the first. Missing values and values that are not numbers take
// defaults; a main window (a QMainWindow) with no stored show command opens
// maximized.
//
// MinMaxInfo limits the sizes the window may be dragged to and gives the
// maximized position it records (the window manager places maximized
// windows itself), and PreventResize keeps the window at the size it is
// shown at, without a maximize button. Both are enforced by the widget kit's window hook on the
// window (made through the class registry, as the kit lies above this
// layer), which runs only while either is set. Linked objects
// (TPlacementLink) save and load with the placement.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/settings/WinMinMaxInfo.h"

namespace qm {

class IniFile;
class TPlacementLink;

class TFormPlacement : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool Active READ active WRITE setActive)
  Q_PROPERTY(QString IniFileName READ iniFileName WRITE setIniFileName)
  Q_PROPERTY(QString IniSection READ iniSection WRITE setIniSection)
  Q_PROPERTY(TPlacementOptions Options READ options WRITE setOptions)
  Q_PROPERTY(qm::TWinMinMaxInfo *MinMaxInfo READ minMaxInfo WRITE setMinMaxInfo)
  Q_PROPERTY(bool PreventResize READ preventResize WRITE setPreventResize)
  Q_PROPERTY(bool UseRegistry READ useRegistry WRITE setUseRegistry)

 public:
  enum TPlacementOption { fpState = 1, fpPosition = 2, fpActiveControl = 4 };
  Q_DECLARE_FLAGS(TPlacementOptions, TPlacementOption)
  Q_FLAG(TPlacementOptions)

  // The placement becomes the owner's child and serves the owner's window.
  explicit TFormPlacement(QObject *owner);
  ~TFormPlacement() override;

  bool active() const { return active_; }
  void setActive(bool on) { active_ = on; }
  QString iniFileName() const { return iniFileName_; }
  void setIniFileName(const QString &name) { iniFileName_ = name; }
  // Used exactly as set; empty means the window's class name.
  QString iniSection() const { return iniSection_; }
  void setIniSection(const QString &section) { iniSection_ = section; }
  TPlacementOptions options() const { return options_; }
  void setOptions(TPlacementOptions o) { options_ = o; }
  TWinMinMaxInfo *minMaxInfo() const { return minMaxInfo_; }
  // Takes the values of `info`; the placement keeps its own object.
  void setMinMaxInfo(TWinMinMaxInfo *info);
  bool preventResize() const { return preventResize_; }
  void setPreventResize(bool on);
  // There is no registry here: the values stay in the INI file either way.
  bool useRegistry() const { return useRegistry_; }
  void setUseRegistry(bool on) { useRegistry_ = on; }

  // Sets the maximized position written under "MinMaxPos" to minus the
  // window's frame width and height ((0, 0) without a frame); only while no
  // limits are set and the window may be resized.
  void updatePlacement();
  QPoint maximizedPosition() const;
  // The window hook that enforces the limits, while it runs; else null.
  QObject *activeHook() const;
  const std::vector<TPlacementLink *> &links() const { return links_; }

  // Empty IniFileName: the program's name with ".INI"; a name without a
  // folder lies in the folder for INI files (see IniFile.h).
  QString resolvedIniFileName() const;
  std::string section() const;

  // Writes only when the placement was restored before.
  void saveFormPlacement();
  void restoreFormPlacement();

  // One value; the file is opened around the call unless a save or restore
  // has it open. Written values are protected against quote stripping.
  std::string readString(const std::string &key, const std::string &defaultValue);
  void writeString(const std::string &key, const std::string &value);

 signals:
  void placementSaved();
  void placementRestored();

 protected:
  virtual void savePlacement();
  virtual void restorePlacement();
  bool eventFilter(QObject *watched, QEvent *event) override;

  IniFile &ini() { return *ini_; }
  QWidget *form() const { return form_; }
  bool restored_ = false;

 private slots:
  // The hook's look at each event of the window after its own processing.
  void hookMessage(QEvent *event, bool &handled);

 private:
  friend class TPlacementLink;
  struct OpenIni;
  void addLink(TPlacementLink *link);
  void removeLink(TPlacementLink *link);
  void tellLinks(void (TPlacementLink::*signal)());
  // Binds the limits to the window (the hook, the maximize button), and
  // lets them go again.
  void bindLimits();
  void unbindLimits();
  // After a change of the limits: the hook runs exactly while they are set.
  void limitsChanged();
  bool limited() const { return preventResize_ || !minMaxInfo_->isDefault(); }
  void updateBorderIcons();
  void applyLimits();
  QSize frameExtra() const;
  void writePlacement();
  void readPosition();
  void readState();
  void focusActiveControl(const std::string &name);
  std::string screenKey(const char *key) const;

  QPointer<QWidget> form_;
  bool active_ = true;
  QString iniFileName_;
  QString iniSection_;
  TPlacementOptions options_ = TPlacementOptions(fpState) | fpPosition;
  bool saved_ = false;
  bool destroying_ = false;
  bool closing_ = false;
  std::unique_ptr<IniFile> ini_;

  TWinMinMaxInfo *minMaxInfo_;  // a child
  QObject *hook_ = nullptr;     // a child; null without the widget kit
  bool preventResize_ = false;
  bool useRegistry_ = false;
  bool hadMaximizeButton_ = false;
  std::optional<QPoint> maxPosition_;
  // The window's own size constraints while the limits replace them.
  std::optional<std::pair<QSize, QSize>> ownConstraints_;
  std::vector<TPlacementLink *> links_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TFormPlacement::TPlacementOptions)

}  // namespace qm
