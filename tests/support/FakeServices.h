#pragma once
// Services for a project window that record what the window asked of them
// and answer as the test tells them.
#include <QSize>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/core/model/QmObject.h"
#include "app/windows/ProjectServices.h"
#include "platform/picture/Bitmap.h"

namespace qm::test {

class FakeServices : public ProjectServices {
 public:
  struct PluginCall {
    int kind;
    std::string name;
    TqmObject *object;
  };
  struct ExportCall {
    ImageFileFormat format;
    QSize size;
    bool operator==(const ExportCall &) const = default;
  };

  // Plug-ins: the names of each kind and what a run does to the object.
  // With `host` set, both go to that host instead (the calls are still kept).
  std::map<int, std::vector<std::string>> pluginNames;
  std::function<void(TqmObject &object, const std::function<void()> &changed)> plugin;
  PluginRunner *host = nullptr;
  std::vector<PluginCall> calls;

  // What each creation dialog hands back; unset, every dialog is cancelled.
  std::function<std::unique_ptr<TqmObject>(int32_t kindCode)> newObject;
  std::vector<int32_t> creations;

  std::vector<ExportCall> exports;
  // The clip-art dialog; unset, it changes nothing and reports a change.
  std::function<bool(TqmButton &)> clipArt;
  int clipArtRuns = 0;
  int publishes = 0;

  std::vector<std::string> GetNames(int kind) const override {
    if (host) return host->GetNames(kind);
    const auto it = pluginNames.find(kind);
    return it == pluginNames.end() ? std::vector<std::string>{} : it->second;
  }
  void StartPlugin(int kind, const std::string &name, TqmObject &object,
                   const std::function<void()> &changed) override {
    calls.push_back({kind, name, &object});
    if (host) host->StartPlugin(kind, name, object, changed);
    else if (plugin) plugin(object, changed);
  }
  std::unique_ptr<TqmObject> NewObject(int32_t kindCode) override {
    creations.push_back(kindCode);
    return newObject ? newObject(kindCode) : nullptr;
  }
  void ShowExport(const TBitmap &picture, ImageFileFormat format) override {
    exports.push_back({format, QSize(picture.width(), picture.height())});
  }
  bool ButtonClipArt(TqmButton &button) override {
    ++clipArtRuns;
    return clipArt ? clipArt(button) : true;
  }
  void PublishProject(TProject &) override { ++publishes; }
};

}  // namespace qm::test
