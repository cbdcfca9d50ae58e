/*
 * Finds plug-in libraries in one sub-folder per kind, keeps one record for each library that
 * exports the name and start entry points, and runs plug-ins on an object through an exchange
 * file. The single host lives from LoadAllPlugins to FreePlugins. loadedPlugins() wraps it, so
 * callers see no plug-ins outside that time. A run writes the object out, starts the library, and
 * reads the result into a fresh object before the original is replaced.
 */
#include "app/plugins/Plugins.h"

#include <QDir>
#include <QFile>
#include <array>
#include <utility>

#include "app/core/model/ObjectFactory.h"
#include "app/core/model/QmObject.h"
#include "app/core/plugin/ExchangeFile.h"
#include "platform/base/Exceptions.h"
#include "platform/io/FileSearch.h"
#include "platform/base/ProgramFolder.h"

namespace qm {
namespace {

struct LoadStep {
  int kind;
  const char *status;
};
// Kinds load in this order, and each step's status text is reported before that kind's folder is
// searched.
constexpr std::array<LoadStep, kPluginKinds> kLoadOrder = {{
    {kButtonPlugins, "Button Plugins Loading..."},
    {kImagePlugins, "Image Plugins Loading..."},
    {kPagePlugins, "Page Plugins Loading..."},
    {kLabelPlugins, "Label Plugins Loading..."},
    {kBannerPlugins, "Banner Plugins Loading..."},
}};

// The extension from the last period, compared exactly: "x.QMP" is no plug-in.
bool isPluginFileName(const QString &name) {
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // So "a.qmp" is a plug-in, while "a.qmp.bak" and "qmp" are not.
  return dot >= 0 && QStringView(name).mid(dot) == QLatin1String(".qmp");
}

std::unique_ptr<TPlugins> &host() {
  // Function-local static, so the pointer is null until LoadAllPlugins runs and null again after
  // FreePlugins.
  static std::unique_ptr<TPlugins> plugins;
  return plugins;
}

}  // namespace

TPlugins::TPlugins(QString pluginsDir) : pluginsDir_(std::move(pluginsDir)) {}

QString TPlugins::defaultPluginsDir() { return programFolder() + QStringLiteral("PLUGINS/"); }

void TPlugins::LoadAllKinds(const StatusCallback &status) {
  for (const LoadStep &step : kLoadOrder) {
    if (status) status(QString::fromLatin1(step.status));
    LoadPlugins(step.kind);
  }
}

void TPlugins::LoadPlugins(int kind) {
  const ObjectKind *objects = kindOfPlugins(kind);
  // A kind with no object description loads nothing.
  if (!objects) return;
  const QString folder = pluginsDir_ + QLatin1String(objects->pluginFolder);
  for (const QString &name : listFiles(folder)) {
    if (!isPluginFileName(name)) continue;
    Record record;
    // Files that cannot be opened as libraries are skipped silently; the about entry point may be
    // missing.
    if (!record.library.open(folder + name)) continue;
    record.kind = static_cast<uint8_t>(kind);
    record.about = reinterpret_cast<QmPluginAbout>(record.library.symbol(QM_PLUGIN_ABOUT));
    record.getName = reinterpret_cast<QmPluginGetName>(record.library.symbol(QM_PLUGIN_GET_NAME));
    record.start = reinterpret_cast<QmPluginStart>(record.library.symbol(QM_PLUGIN_START));
    // Without these two the library cannot serve as a plug-in at all.
    if (!record.getName || !record.start) continue;
    records_.push_back(std::move(record));
  }
}

std::vector<std::string> TPlugins::GetNames(int kind) const {
  std::vector<std::string> names;
  for (const Record &record : records_)
    if (record.kind == kind) names.push_back(nameOf(record));
  return names;
}

std::string TPlugins::nameOf(const Record &record) {
  const char *name = nullptr;
  record.getName(&name);
  // A plug-in that reports no name counts as the empty name.
  return name ? std::string(name) : std::string();
}

void TPlugins::StartPlugin(int kind, const std::string &name, TqmObject &object, const std::function<void()> &changed) {
  // Absolute, so a plug-in that changes directory still finds it.
  const QString exchangeFile = QDir::current().absoluteFilePath(QLatin1String(kExchangeFileName));
  for (const Record &record : records_) {
    // Every record of that kind and name runs in turn, each on the object as the one before left
    // it.
    if (record.kind != kind || nameOf(record) != name) continue;
    writeExchangeFile(exchangeFile, object);
    // The file is rewritten before each start, and a start that returns zero leaves the object as
    // it was.
    if (!start(record, exchangeFile)) continue;
    // A record that cannot be read whole must not leave the object half replaced.
    const std::unique_ptr<TqmObject> fresh = createObject(object.kindCode());
    if (!fresh) throw EFormatError();
    readExchangeFile(exchangeFile, *fresh);
    // The object changes only after the whole record was read, and changed runs once per such
    // replacement.
    object.assign(*fresh);
    if (changed) changed();
  }
}

bool TPlugins::start(const Record &record, const QString &exchangeFile) {
  const QByteArray path = QFile::encodeName(exchangeFile);
  const char *error = nullptr;
  const unsigned char result = record.start(path.constData(), &error);
  // Error text from the plug-in is raised even when the plug-in also returned success, which ends
  // the loop in StartPlugin.
  if (error && *error) throw Exception(QString::fromUtf8(error));
  return result != 0;
}

void LoadAllPlugins(const TPlugins::StatusCallback &status) {
  // Calling this again replaces the previous host and its records.
  host() = std::make_unique<TPlugins>(TPlugins::defaultPluginsDir());
  host()->LoadAllKinds(status);
}

void FreePlugins() { host().reset(); }

TPlugins *Plugins() { return host().get(); }

namespace {
class LoadedPlugins final : public PluginRunner {
 public:
  std::vector<std::string> GetNames(int kind) const override {
    return Plugins() ? Plugins()->GetNames(kind) : std::vector<std::string>{};
  }
  void StartPlugin(int kind, const std::string &name, TqmObject &object,
                   const std::function<void()> &changed) override {
    // Outside the loaded time the run does nothing, and changed never fires.
    if (Plugins()) Plugins()->StartPlugin(kind, name, object, changed);
  }
};
}  // namespace

PluginRunner &loadedPlugins() {
  static LoadedPlugins plugins;
  return plugins;
}

}  // namespace qm
