#pragma once
// Layouts: every window, dialog, view and box gets its children from a small
// text file in resources/layouts/ named after its class ("TButtonView.layout";
// names compare without case). The format:
//
//   // comment
//   object ButtonView: TButtonView        the root: its name and class
//     Color = 0x80000005                  a Q_PROPERTY of the object
//     on resized = ButtonViewResize       signal of the object -> root's slot
//     object Panel1: TBox                 a child, created from the class registry
//       align = top                       pseudo-properties: align, left, top, width, height, items
//       height = 63
//       object btnName: QLabel
//         geometry = 40, 4, 100, 13
//         text = "Name:"
//       end
//     end
//   end
//
// A QComboBox or QListWidget takes its list with items = "6", "8", "10".
// A QDialog root takes BorderStyle = bsDialog (a fixed dialog border, see
// DialogBorder.h, at the size its layouts leave it) and BorderIcons =
// biSystemMenu|biHelp (the title bar's buttons; the system menu alone by
// default).
// Values: integers (decimal or 0x hex), true/false, "quoted text" (with \" and
// \\ escapes), enum keys (AlignLeft|AlignVCenter), tuples "x, y, w, h" for QRect,
// "w, h" for QSize/QPoint, #rrggbb for QColor, "Ctrl+G" for QKeySequence,
// "Family", size[, bold] for QFont, ":/images/x.png" for QPixmap/QIcon,
// "a", "b" for a QStringList.
// A child whose name already exists under the root (made by an ancestor's
// layout) is reused, so a derived layout can override its properties.
// Children of a QSplitter, QStackedWidget, QTabWidget (tab text = the child's
// windowTitle) and QScrollArea are added to it; actions and menus go into
// their menu, menu bar or widget.
#include <QObject>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/Exceptions.h"

namespace qm {

struct LayoutProperty {
  QString name;
  QString value;
  int line = 0;
};

struct LayoutEvent {
  QString signal;
  QString slot;
  int line = 0;
};

struct LayoutNode {
  QString source;  // the layout's name, for messages
  QString name;
  QString className;
  int line = 0;
  std::vector<LayoutProperty> properties;
  std::vector<LayoutEvent> events;
  std::vector<LayoutNode> children;
};

// Raises Exception "Layout <source>, line <n>: <what>" on a syntax error.
LayoutNode parseLayout(const QString &text, const QString &source);

// The layout text of a class, from the resources or added by addLayoutText.
std::optional<QString> findLayoutText(const QString &className);
// Every shipped layout's class name (file names without extension).
std::vector<QString> shippedLayouts();
// For tests: layouts that are not shipped. They take precedence.
void addLayoutText(const QString &className, const QString &text);
void removeLayoutText(const QString &className);

// Reads one layout into `root`: creates, names, places the children, sets
// properties and binds events. Raises Exception on any unknown class,
// property, signal or handler.
void readLayout(QObject *root, const LayoutNode &layout);

// Reads the layouts of every class from the first descendant of `base` down
// to root's own class, ancestors first. Returns whether any was found.
bool readLayoutChain(QObject *root, const QMetaObject *base);
// The same, raising ELayoutNotFound with root's class name when none is found.
void loadLayout(QObject *root, const QMetaObject *base);

// True while a layout is being read into `root`.
bool isLoading(const QObject *root);

enum class Align { None, Top, Bottom, Left, Right, Client };
// Docks `w` along a side of its parent's contents rectangle, or to fill what
// the others leave; siblings are stacked in creation order.
void setAlign(QWidget *w, Align align);
Align alignOf(const QWidget *w);
void realign(QWidget *parent);

// Finds a named descendant of `root` of type T; raises Exception when the
// layout does not hold it.
QObject *requireChild(const QObject *root, const QString &name, const QMetaObject *meta);
template <class T>
T *layoutChild(const QObject *root, const QString &name) {
  return static_cast<T *>(requireChild(root, name, &T::staticMetaObject));
}

}  // namespace qm
