// Qt's standard classes that layouts may name.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include "platform/ui/ClassRegistry.h"

// Each registration puts a Qt class into the class registry under its own name, so a layout can
// create it by that name; QWidget serves as a plain container.
QM_REGISTER_CLASS(QWidget);
QM_REGISTER_CLASS(QFrame);
QM_REGISTER_CLASS(QLabel);
QM_REGISTER_CLASS(QPushButton);
QM_REGISTER_CLASS(QToolButton);
QM_REGISTER_CLASS(QCheckBox);
QM_REGISTER_CLASS(QRadioButton);
QM_REGISTER_CLASS(QGroupBox);
QM_REGISTER_CLASS(QLineEdit);
QM_REGISTER_CLASS(QComboBox);
QM_REGISTER_CLASS(QSpinBox);
QM_REGISTER_CLASS(QSlider);
QM_REGISTER_CLASS(QProgressBar);
QM_REGISTER_CLASS(QTextEdit);
QM_REGISTER_CLASS(QPlainTextEdit);
QM_REGISTER_CLASS(QListWidget);
QM_REGISTER_CLASS(QTreeWidget);
QM_REGISTER_CLASS(QTreeView);
QM_REGISTER_CLASS(QScrollArea);
QM_REGISTER_CLASS(QSplitter);
QM_REGISTER_CLASS(QStackedWidget);
QM_REGISTER_CLASS(QTabWidget);
QM_REGISTER_CLASS(QDialogButtonBox);
QM_REGISTER_CLASS(QMenuBar);
// Menus and their actions are registered as well, so a layout can describe a whole menu tree.
QM_REGISTER_CLASS(QMenu);
QM_REGISTER_CLASS(QAction);
// A menu separator: an action that only separates.
QM_REGISTER_FACTORY("Separator", [](QObject *owner) -> QObject * {
  // The registry's owner becomes the action's Qt parent, so the separator is deleted along with
  // it.
  auto *a = new QAction(owner);
  a->setSeparator(true);
  return a;
});
