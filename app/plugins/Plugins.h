#pragma once
// The plug-in host: finds and loads the plug-in libraries of each object kind
// under PLUGINS/, lists their display names and runs one on an object through
// the exchange file.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/model/ObjectKinds.h"
#include "app/core/plugin/QuartzMintPlugin.h"
#include "app/plugins/PluginRunner.h"
#include "platform/base/DynamicLibrary.h"

namespace qm {

class TqmObject;

// The exchange file's name, in the current directory.
inline constexpr char kExchangeFileName[] = "quartzmint.cpy";

class TPlugins final : public PluginRunner {
 public:
  using StatusCallback = std::function<void(const QString &status)>;

  // `pluginsDir` holds the kind folders; it ends with '/'.
  explicit TPlugins(QString pluginsDir);
  TPlugins(const TPlugins &) = delete;
  TPlugins &operator=(const TPlugins &) = delete;

  // The program folder's "PLUGINS/".
  static QString defaultPluginsDir();

  // Loads the kinds in the order buttons, images, pages, labels, banners,
  // reporting "<Kind> Plugins Loading..." before each.
  void LoadAllKinds(const StatusCallback &status);
  // Loads every "*.qmp" library of one kind's folder in byte order of the
  // names. Libraries that do not load, or lack Start or GetName, are skipped
  // without a message; a kind above 4 loads nothing.
  void LoadPlugins(int kind);

  // The display names of the loaded plug-ins of `kind`, in load order,
  // duplicates kept; asked afresh of each plug-in.
  std::vector<std::string> GetNames(int kind) const override;

  // Runs every loaded plug-in of `kind` named `name`, in load order, each on
  // the object as the previous one left it. A plug-in gets the object through
  // the exchange file; when it reports a change the file is read back into a
  // fresh object, which replaces the object's fields only when the whole
  // record was read. `changed` runs after each such replacement. Any failure
  // (writing or reading the file, or the plug-in's own, raised again here
  // with its text) ends the whole run.
  void StartPlugin(int kind, const std::string &name, TqmObject &object,
                   const std::function<void()> &changed = {}) override;

  size_t count() const { return records_.size(); }

 private:
  struct Record {
    DynamicLibrary library;
    uint8_t kind = 0;
    QmPluginAbout about = nullptr;
    QmPluginGetName getName = nullptr;
    QmPluginStart start = nullptr;
  };

  static std::string nameOf(const Record &record);
  // Calls Start; a failure's text is raised as an error.
  static bool start(const Record &record, const QString &exchangeFile);

  QString pluginsDir_;
  std::vector<Record> records_;
};

// The one host of the program: created and loaded at start-up, freed (which
// unloads every library) at exit.
void LoadAllPlugins(const TPlugins::StatusCallback &status);
void FreePlugins();
// The host, or nullptr outside LoadAllPlugins ... FreePlugins.
TPlugins *Plugins();

}  // namespace qm
