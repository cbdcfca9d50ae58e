#pragma once
// Saving the placement of every tool window of a form, one section per
// window named after it, and reading it back.
//
// Keys, in this order: "Rev" (2), "Visible" (1 or 0), "DockedTo" (the dock's
// name; empty for a dock that forbids dragging; "+" when floating),
// "DockRow", "DockPos", "FloatLeft", "FloatTop"; then whatever the window
// class adds (TCustomToolWindow::WritePositionData).
#include <QString>
#include <cstdint>
#include <string>

class QWidget;

namespace qm {

class IniDocument;

// Where the placements go: a section of named integer and text values.
class TPlacementStore {
 public:
  virtual ~TPlacementStore() = default;
  virtual int32_t readInteger(const std::string &section, const std::string &key, int32_t defaultValue) = 0;
  virtual std::string readString(const std::string &section, const std::string &key,
                                 const std::string &defaultValue) = 0;
  virtual void writeInteger(const std::string &section, const std::string &key, int32_t value) = 0;
  virtual void writeString(const std::string &section, const std::string &key, const std::string &value) = 0;
};

// The placements in an INI document.
class TIniPlacementStore : public TPlacementStore {
 public:
  explicit TIniPlacementStore(IniDocument &document) : document_(&document) {}
  int32_t readInteger(const std::string &section, const std::string &key, int32_t defaultValue) override;
  std::string readString(const std::string &section, const std::string &key, const std::string &defaultValue) override;
  void writeInteger(const std::string &section, const std::string &key, int32_t value) override;
  void writeString(const std::string &section, const std::string &key, const std::string &value) override;

 protected:
  TIniPlacementStore() = default;
  // The document, for a store that opens it on first use.
  virtual IniDocument &document() { return *document_; }

 private:
  IniDocument *document_ = nullptr;
};

// Writes the sections of the form's tool windows, in creation order. A window
// without a name raises "Cannot save tool window's position because Name
// property is not set", one docked in a draggable dock without a name
// "Cannot save tool window's position because DockedTo's Name property not
// set"; the sections written before stay.
void CustomSaveToolWindowPlacements(QWidget *form, TPlacementStore &store);
// The same into an INI file (a name without a folder lies in the INI folder).
// The file is read and written only when the form has tool windows, and it
// keeps its bytes when nothing changes.
void SaveToolWindowPlacements(QWidget *form, const QString &iniFileName);

// Puts the form's tool windows back where their sections say: into the named
// dock at its row and position, or floating at its place (moved into the work
// area when it would lie wholly outside it), shown or hidden. Windows without
// a section of the current revision, and docks that cannot be found, are left
// as they are. Rows, positions and places are held within a million pixels
// of the origin. The docks arrange once, after every window is placed.
void CustomLoadToolWindowPlacements(QWidget *form, TPlacementStore &store);
void LoadToolWindowPlacements(QWidget *form, const QString &iniFileName);

}  // namespace qm
