/*
 * TFormPlacement attaches to the top-level window of its owner and saves or restores that window's
 * state and normal rectangle in one section of an INI file. A Show the program asks for restores,
 * a Hide after a Close saves, and destruction saves when nothing was saved since the last restore;
 * no save happens before a first restore. Each save, restore or single value opens the file
 * through OpenIni unless it is open already, and only the outermost save writes it back. Positions
 * go under a key tagged with the screen size and under a plain key, so reading prefers a value
 * saved at the same screen size.
 */
#include "platform/settings/FormPlacement.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cmath>

#include "platform/text/Ansi.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ErrorHandler.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/MaximizedFit.h"
#include "platform/settings/PlacementFit.h"
#include "platform/settings/PlacementLink.h"
#include "platform/text/StringList.h"
#include "platform/text/Words.h"

namespace qm {
namespace {

QScreen *screenOf(const QWidget *w) {
  // May still be null when no screen exists, so callers fall back to 96 pixels per inch and a zero
  // size.
  QScreen *s = w ? w->screen() : nullptr;
  return s ? s : QGuiApplication::primaryScreen();
}

int pixelsPerInch(const QWidget *w) {
  const QScreen *s = screenOf(w);
  return s ? int(std::lround(s->logicalDotsPerInchY())) : 96;
}

QSize screenSize(const QWidget *w) {
  const QScreen *s = screenOf(w);
  return s ? s->geometry().size() : QSize(0, 0);
}

// Where the window system has the window now; the widget hears of it later.
QRect placedGeometry(const QWidget &w) {
  const QWindow *window = w.windowHandle();
  return window ? window->geometry() : w.geometry();
}

// Wayland compositors carry out every state a window asks for and tell Qt
// what it is; elsewhere a window that says it is maximized may not be (see
// MaximizedFit.h).
bool maximizedInFact(const QWidget &w) {
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return true;
  const QScreen *s = screenOf(&w);
  // With no screen to compare against, the reported state is believed.
  if (!s) return true;
  if (const QWindow *window = w.windowHandle())
    return fillsWorkArea(window->frameGeometry(), s->availableGeometry(), window->size(), window->maximumSize());
  return fillsWorkArea(w.frameGeometry(), s->availableGeometry(), w.size(), w.maximumSize());
}

bool isMainForm(const QWidget *w) { return qobject_cast<const QMainWindow *>(w) != nullptr; }

// Takes the n-th comma-separated word, counting from 1; a missing word or one that is not an
// integer gives dflt, so "10, 20,x,40" reads as 10, 20, dflt, 40.
int wordAsInt(const std::string &text, int n, int dflt) {
  const std::string word = nthWord(n, text, CharSet{','});
  return parseIniInteger(trim(word)).value_or(dflt);
}

// No spaces: fourInts(1, 2, 3, 4) is "1,2,3,4".
std::string fourInts(int a, int b, int c, int d) {
  return std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," + std::to_string(d);
}

}  // namespace

QM_REGISTER_CLASS(TFormPlacement);

// Opens the INI file for the length of one save, restore or value, unless it
// is open already; a save writes it back.
struct TFormPlacement::OpenIni {
  // A nested OpenIni finds ini_ set, so it neither reopens nor writes; the outermost one owns the
  // file.
  OpenIni(TFormPlacement &p, bool write) : placement(p), writes(write) {
    if (!placement.ini_) {
      placement.ini_ = std::make_unique<IniFile>(placement.resolvedIniFileName());
      owns = true;
    }
  }
  // Only the owning writer writes back; if an exception skips commit, the destructor discards the
  // changes.
  void commit() {
    if (owns && writes) placement.ini_->updateFile();
  }
  ~OpenIni() {
    if (owns) placement.ini_.reset();
  }
  TFormPlacement &placement;
  bool writes;
  bool owns = false;
};

// Walks up to the first widget ancestor and takes its window; null if there is none, in which case
// saving, restoring and event filtering do nothing.
static QWidget *windowOf(QObject *owner) {
  for (QObject *o = owner; o; o = o->parent())
    if (auto *w = qobject_cast<QWidget *>(o)) return w->window();
  return nullptr;
}

TFormPlacement::TFormPlacement(QObject *owner)
    : QObject(owner), form_(windowOf(owner)), minMaxInfo_(new TWinMinMaxInfo(this)) {
  if (form_) form_->installEventFilter(this);
  bindLimits();
}

// Exceptions from this save go to handleException so they never leave the destructor; destroying_
// makes it store Visible as 1.
TFormPlacement::~TFormPlacement() {
  // Destroyed with its window: save unless a close saved already.
  if (form_ && active_ && !saved_) {
    destroying_ = true;
    try {
      saveFormPlacement();
    } catch (...) {
      handleException(std::current_exception());
    }
    destroying_ = false;
  }
  unbindLimits();
}

QString TFormPlacement::resolvedIniFileName() const {
  if (!iniFileName_.isEmpty()) return iniFileName_;
  // Example: an executable "/opt/tool/viewer" gives "viewer.INI".
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".INI");
}

std::string TFormPlacement::section() const {
  if (!iniSection_.isEmpty()) return toAnsi(iniSection_);
  std::string cls = form_ ? form_->metaObject()->className() : "";
  // Drops the namespace, so "qm::TMainForm" becomes "TMainForm"; with no window the section is
  // empty.
  if (const size_t colons = cls.rfind("::"); colons != std::string::npos) cls = cls.substr(colons + 2);
  return cls;
}

std::string TFormPlacement::screenKey(const char *key) const {
  const QSize s = screenSize(form_);
  // Example: "NormPos" on a 1920 by 1080 screen becomes "NormPos(1920x1080)".
  return std::string(key) + "(" + std::to_string(s.width()) + "x" + std::to_string(s.height()) + ")";
}

std::string TFormPlacement::readString(const std::string &key, const std::string &defaultValue) {
  OpenIni open(*this, false);
  return ini_->readString(section(), key, defaultValue);
}

void TFormPlacement::writeString(const std::string &key, const std::string &value) {
  OpenIni open(*this, true);
  ini_->writeString(section(), key, IniDocument::protectQuotes(value));
  open.commit();
}

void TFormPlacement::saveFormPlacement() {
  // Until a restore has happened, saving leaves the file as it is.
  if (!restored_ || !form_) return;
  OpenIni open(*this, true);
  savePlacement();
  // Emitted while the file is open, so listeners connected directly write into it and the commit
  // below stores their values too.
  emit placementSaved();
  open.commit();
  saved_ = true;
}

void TFormPlacement::restoreFormPlacement() {
  if (!form_) return;
  // Cleared so that the next close or destruction saves again.
  saved_ = false;
  {
    OpenIni open(*this, false);
    restorePlacement();
    restored_ = true;
    emit placementRestored();
    if (options_ & fpActiveControl) focusActiveControl(readString("ActiveControl", ""));
  }
  // Runs after the file has been closed.
  updatePlacement();
}

void TFormPlacement::savePlacement() {
  writePlacement();
  if (options_ & fpActiveControl) {
    QWidget *active = form_->focusWidget();
    if (active && active != form_ && !active->objectName().isEmpty())
      writeString("ActiveControl", toAnsi(active->objectName()));
  }
  // 1 when the save comes from the destructor, 0 when it comes from a close.
  writeString("Visible", destroying_ ? "1" : "0");
  tellLinks(&TPlacementLink::saveRequested);
}

void TFormPlacement::restorePlacement() {
  if (options_ & fpPosition) readPosition();
  if (options_ & fpState) readState();
  tellLinks(&TPlacementLink::loadRequested);
}

void TFormPlacement::focusActiveControl(const std::string &name) {
  if (name.empty()) return;
  const QString wanted = fromAnsi(name);
  // Searches all descendants; the first name matching without case is the only one tried, even if
  // it cannot take focus.
  for (QWidget *w : form_->findChildren<QWidget *>()) {
    if (w->objectName().compare(wanted, Qt::CaseInsensitive) != 0) continue;
    if (w->focusPolicy() != Qt::NoFocus && w->isEnabled()) w->setFocus();
    return;
  }
}

void TFormPlacement::writePlacement() {
  const Qt::WindowStates state = form_->windowState();
  const bool minimized = state & Qt::WindowMinimized;
  // Maximized in name only (no window manager made it so, and the user may
  // have sized it since): saved as the normal window it is, where it is.
  const bool inNameOnly = (state & Qt::WindowMaximized) && !minimized && !maximizedInFact(*form_);
  const bool maximized = (state & Qt::WindowMaximized) && !inNameOnly;
  // Flags is 2 only for a minimized window that would come back maximized.
  const int flags = minimized && maximized ? 2 : 0;
  // These codes are the ones readState maps back: 2 minimized, 3 maximized, 1 normal.
  const int showCmd = minimized ? 2 : maximized ? 3 : 1;
  QRect normal = inNameOnly ? placedGeometry(*form_) : form_->normalGeometry();
  // Falls back to the current geometry when normalGeometry gives an invalid rectangle.
  if (!normal.isValid()) normal = form_->geometry();
  const QPoint maxPos = maximizedPosition();
  const std::string minMax = fourInts(-1, -1, maxPos.x(), maxPos.y());
  // Right and bottom are exclusive: x 100, y 50, 640 by 480 gives "100,50,740,530".
  const std::string norm = fourInts(normal.x(), normal.y(), normal.x() + normal.width(), normal.y() + normal.height());
  writeString("Flags", std::to_string(flags));
  writeString("ShowCmd", std::to_string(showCmd));
  writeString("PixelsPerInch", std::to_string(pixelsPerInch(form_)));
  writeString(screenKey("MinMaxPos"), minMax);
  writeString("MinMaxPos", minMax);
  writeString(screenKey("NormPos"), norm);
  writeString("NormPos", norm);
}

void TFormPlacement::readPosition() {
  bool found = false;
  // Either key being present counts as a stored placement, even when NormPos is absent.
  std::string minMax = readString(screenKey("MinMaxPos"), "");
  if (minMax.empty()) minMax = readString("MinMaxPos", "");
  if (!minMax.empty()) found = true;
  const QRect now = form_->geometry();
  int left = now.x(), top = now.y(), right = now.x() + now.width(), bottom = now.y() + now.height();
  std::string norm = readString(screenKey("NormPos"), "");
  if (norm.empty()) norm = readString("NormPos", "");
  if (!norm.empty()) {
    found = true;
    // Words missing from NormPos keep the window's current edges.
    left = wordAsInt(norm, 1, left);
    top = wordAsInt(norm, 2, top);
    right = wordAsInt(norm, 3, right);
    bottom = wordAsInt(norm, 4, bottom);
  }
  // A file without PixelsPerInch reads as the current value and so matches.
  const int ppi = parseIniInteger(readString("PixelsPerInch", "")).value_or(pixelsPerInch(form_));
  // Pixel positions are only trusted at the same density: saved at 96, read at 120, nothing is
  // applied.
  if (ppi != pixelsPerInch(form_)) found = false;
  if (!found) return;
  // 64 bits so that left plus the width cannot overflow int.
  int64_t right64 = right, bottom64 = bottom;
  if (form_->minimumSize() == form_->maximumSize()) {  // not sizeable: keep the size
    right64 = int64_t(left) + now.width();
    bottom64 = int64_t(top) + now.height();
  }
  const QScreen *screen = screenOf(form_);
  if (const auto r = fitPlacement(left, top, right64, bottom64, screen ? screen->virtualGeometry() : QRect()))
    form_->setGeometry(*r);
}

void TFormPlacement::readState() {
  enum class State { Normal, Minimized, Maximized };
  // The main window opens maximized when ShowCmd is missing or not one of the codes below.
  const State dflt = isMainForm(form_) ? State::Maximized : State::Normal;
  State state = dflt;
  switch (parseIniInteger(readString("ShowCmd", "0")).value_or(0)) {
    case 1:
    case 5:
    case 9: state = State::Normal; break;
    case 2:
    case 6:
    case 7: state = State::Minimized; break;
    case 3: state = State::Maximized; break;
    default: break;
  }
  // Other state bits, such as active or full screen, are kept.
  const Qt::WindowStates base = form_->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
  if (state == State::Minimized && isMainForm(form_)) {
    // The window opens normal, then the application goes to the task bar.
    form_->setWindowState(base);
    // Deferred to the event loop; with form_ as the context object the call is dropped if the
    // window is destroyed first.
    QTimer::singleShot(0, form_, [w = form_] {
      if (w) w->showMinimized();
    });
    return;
  }
  if (state == State::Minimized) form_->setWindowState(base | Qt::WindowMinimized);
  else if (state == State::Maximized) form_->setWindowState(base | Qt::WindowMaximized);
  else form_->setWindowState(base);
  form_->update();
}

bool TFormPlacement::eventFilter(QObject *watched, QEvent *event) {
  if (watched == form_ && active_) {
    try {
      switch (event->type()) {
        case QEvent::Show:
          // A spontaneous Show, such as one the window system sends, does not restore; only a show
          // the program asks for does.
          if (event->spontaneous()) break;
          closing_ = false;
          restoreFormPlacement();
          break;
        // A close may still be refused; only the following Hide confirms it.
        case QEvent::Close: closing_ = true; break;
        case QEvent::Hide:
          // A hide that follows a close means the close was allowed.
          if (closing_ && !event->spontaneous()) {
            closing_ = false;
            saveFormPlacement();
          }
          break;
        default: break;
      }
    } catch (...) {
      handleException(std::current_exception());
    }
  }
  // Never consumes the event; the window handles it as usual.
  return QObject::eventFilter(watched, event);
}

}  // namespace qm
