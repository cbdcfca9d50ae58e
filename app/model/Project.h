#pragma once
// The document: the objects of one project, its group names (shown as
// folders), the file it is stored in and whether it changed since it was
// last read or written. An object belongs to the group whose name equals its
// Group text exactly; groups hold no lists of their own.
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/core/model/QmObject.h"
#include "platform/io/FileIO.h"

namespace qm {

class TProject {
 public:
  using ObjectList = std::vector<std::unique_ptr<TqmObject>>;

  TProject();
  TProject(const TProject &) = delete;
  TProject &operator=(const TProject &) = delete;

  const QString &fileName() const { return fileName_; }
  const ObjectList &objects() const { return objects_; }
  const std::vector<std::string> &groups() const { return groups_; }

  // Set by every change that alters what a save would write; cleared by
  // loading and saving. The project window sets it after a plug-in run that
  // changed an object.
  bool modified() const { return modified_; }
  void setModified(bool modified) { modified_ = modified; }

  // False, and nothing changes, when a group of exactly that name exists.
  bool addGroup(const std::string &name);
  // Every group and every object's Group named `oldName` takes `newName`.
  void renameGroup(const std::string &oldName, const std::string &newName);
  // Removes the first group of that name and discards every object in it.
  void deleteGroup(const std::string &name);

  // Puts the object into `group` and takes it over.
  TqmObject &addObject(const std::string &group, std::unique_ptr<TqmObject> object);
  // Hands the object back to the caller; null when it is not in the project.
  std::unique_ptr<TqmObject> removeObject(const TqmObject *object);
  void renameObject(TqmObject &object, const std::string &name);

  // Reads a project file into this new, empty project. The file name is
  // taken first, so a file of the wrong format still names the project.
  // Raises EFOpenError, EFormatError ("Error file format."), or the record's
  // errors; objects read before an error stay.
  void loadFromFile(const QString &name);
  // Writes the project atomically: a failed save leaves the old file and
  // the project's file name as they were. A project whose file would be
  // larger than loading reads is refused (EFileTooLarge) before anything is
  // written, so no save leaves a file that cannot be opened again.
  void saveToFile(const QString &name);
  // The largest file loading reads and saving writes, the reader's own
  // unless a test makes it small.
  size_t maxFileBytes() const { return maxFileBytes_; }
  void setMaxFileBytes(size_t bytes) { maxFileBytes_ = bytes; }
  // The project window calls this before it retitles itself.
  void refresh() {}

  // The file's bytes in a given form; the file operations use these.
  std::vector<uint8_t> saveToBytes(RecordForm form) const;
  // The same, or nothing as soon as they pass `maxBytes`: a project too
  // large for its file takes no more memory than the file could.
  std::optional<std::vector<uint8_t>> saveToBytesWithin(RecordForm form, size_t maxBytes) const;
  void loadFromBytes(std::span<const uint8_t> bytes, RecordForm form);

 private:
  void loadFrom(ByteReader &in, RecordForm form);

  QString fileName_;
  ObjectList objects_;
  std::vector<std::string> groups_;
  bool modified_ = false;
  size_t maxFileBytes_ = size_t(kMaxFileBytes);
};

}  // namespace qm
