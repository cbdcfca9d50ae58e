/*
 * Builds one menu action per plug-in display name, each calling back with that name when chosen.
 */
#include "app/util/PluginMenu.h"

#include <QAction>
#include <QMenu>

#include "app/util/MakeIdentifier.h"
#include "platform/text/Ansi.h"
#include "platform/ui/ErrorHandler.h"

namespace qm {

void addPluginItems(QMenu &menu, const std::vector<std::string> &names, QObject *context,
                    const std::function<void(const std::string &name)> &run) {
  for (const std::string &name : names) {
    QString caption = fromAnsi(name);
    // Qt reads a single "&" as a mnemonic marker; doubled, it shows as written.
    caption.replace(QLatin1Char('&'), QLatin1String("&&"));
    QAction *item = menu.addAction(caption);
    item->setObjectName(QStringLiteral("mi") + fromAnsi(MakeIdentifier(name)));
    // `run` and `name` are copied into the slot, so it outlives the caller's vector and function.
    QObject::connect(item, &QAction::triggered, context, [run, name] { guarded([&] { run(name); }); });
  }
}

}  // namespace qm
