#pragma once
// The menu items that run plug-ins, in the project window's kind menus and
// the creation dialogs' "Select Plugin" menu alike.
#include <functional>
#include <string>
#include <vector>

class QMenu;
class QObject;

namespace qm {

// Appends one item per display name, in order: captioned with the name (an
// "&" in it shows as itself), named "mi" + MakeIdentifier(name). Choosing
// one runs `run` with its display name, its errors going to the error box;
// the connection lives as long as `context`.
void addPluginItems(QMenu &menu, const std::vector<std::string> &names, QObject *context,
                    const std::function<void(const std::string &name)> &run);

}  // namespace qm
