#pragma once
// Drives modal dialogs from inside their own loop, so tests never block.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>

namespace qm::test {

// Once the modal dialog named `dialog` is up, lets `drive` have it and then
// clicks its `button`.
inline void whenModal(const QString &dialog, std::function<void(QWidget &)> drive, const QString &button) {
  QTimer::singleShot(0, [=] {
    QWidget *w = QApplication::activeModalWidget();
    if (!w || w->objectName() != dialog) {
      ADD_FAILURE() << "expected dialog " << dialog.toStdString() << ", found "
                    << (w ? w->objectName().toStdString() : std::string("none"));
      if (w) w->close();
      return;
    }
    drive(*w);
    auto *b = w->findChild<QPushButton *>(button);
    if (b && b->isVisible()) b->click();
    else {
      ADD_FAILURE() << "no visible " << button.toStdString() << " in " << dialog.toStdString();
      w->close();
    }
  });
}

// Answers the New Banner dialog with `name`, picks "Standard Banner" and
// confirms the plug-in's dialog with `title`; `ranPlugin` tells whether the
// plug-in's dialog came up.
inline void answerNewStandardBanner(const QString &name, const QString &title, bool &ranPlugin) {
  whenModal(
      QStringLiteral("frmNewBanner"),
      [name, title, &ranPlugin](QWidget &dlg) {
        auto *item = dlg.findChild<QAction *>(QStringLiteral("miStandard_Banner"));
        if (!item) {
          ADD_FAILURE() << "Standard Banner is not offered";
          return;
        }
        dlg.findChild<QLineEdit *>(QStringLiteral("edName"))->setText(name);
        whenModal(
            QStringLiteral("frmStandard"),
            [title, &ranPlugin](QWidget &banner) {
              ranPlugin = true;
              banner.findChild<QLineEdit *>(QStringLiteral("edTitle"))->setText(title);
            },
            QStringLiteral("Button1"));
        item->trigger();
      },
      QStringLiteral("btnOK"));
}

}  // namespace qm::test
