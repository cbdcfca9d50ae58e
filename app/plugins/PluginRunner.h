#pragma once
// What windows and dialogs need of the plug-in host: the display names of a
// kind's plug-ins and a run of the plug-ins of one name on an object.
#include <functional>
#include <string>
#include <vector>

namespace qm {

class TqmObject;

class PluginRunner {
 public:
  virtual ~PluginRunner() = default;

  // The display names of the plug-ins of `kind`, in load order.
  virtual std::vector<std::string> GetNames(int kind) const = 0;
  // Runs every plug-in of `kind` named `name` on the object; `changed` runs
  // after each run that replaced the object's fields.
  virtual void StartPlugin(int kind, const std::string &name, TqmObject &object,
                           const std::function<void()> &changed) = 0;
};

// The program's host while it is loaded (LoadAllPlugins ... FreePlugins);
// outside that time it lists no plug-ins and runs none.
PluginRunner &loadedPlugins();

}  // namespace qm
