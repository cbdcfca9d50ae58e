#pragma once
// What sets the five object kinds apart outside their records: the kind code
// of the project file, the plug-ins that draw them and where those live, the
// message a command for another kind shows, and the project window's view.
#include <cstdint>
#include <memory>
#include <span>

#include "app/core/model/QmObject.h"

namespace qm {

// Plug-in kind numbers; each picks a sub-folder of PLUGINS/.
enum PluginKind : int {
  kLabelPlugins = 0,
  kButtonPlugins = 1,
  kImagePlugins = 2,
  kPagePlugins = 3,
  kBannerPlugins = 4,
};
inline constexpr int kPluginKinds = 5;

struct ObjectKind {
  int32_t code;              // before each record in a project file
  PluginKind pluginKind;     // the plug-ins that run on objects of the kind
  const char *pluginFolder;  // their sub-folder of PLUGINS/, with its "/"
  const char *noSelected;    // shown when a command of the kind finds another
  const char *viewPage;      // the project window's notebook page
  std::unique_ptr<TqmObject> (*create)();
};

// Every kind, in kind-code order.
std::span<const ObjectKind> objectKinds();
// Null for a code or number that names no kind.
const ObjectKind *kindOfCode(int32_t code);
const ObjectKind *kindOfPlugins(int pluginKind);
inline const ObjectKind &objectKindOf(const TqmObject &object) { return *kindOfCode(object.kindCode()); }

}  // namespace qm
