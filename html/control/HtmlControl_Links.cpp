// Links, anchors, file names and the history of THtmlControl.
#include <QFile>
#include <QFileInfo>

#include "html/control/HtmlControl.h"
#include "html/doc/Forms.h"
#include "html/doc/SectionList.h"
#include "html/images/UrlNames.h"
#include "platform/text/StringList.h"

namespace qm {

namespace {

// kMaxExtension caps the slice that extensionOf keeps: substr(dot, 5) holds the dot and at most
// four more characters, so ".JPEG" and ".HTML" stay whole while ".HTMLX" is cut to ".HTML".
constexpr size_t kMaxExtension = 5;  // ".JPEG" and ".HTML" with their dot

// "\" separators as the file system writes them.
std::string localSeparators(std::string s) {
  // Rewrites each backslash as a forward slash, so "dir\page.htm" comes out "dir/page.htm".
  for (char &c : s)
    if (c == '\\') c = '/';
  return s;
}

// Decodes the name with QFile's file name encoding, lets QFileInfo make it absolute against the
// process's current directory, and encodes it back; a relative "a/b.htm" gains that directory in
// front.
std::string fullPath(const std::string &name) {
  const QString path = QFile::decodeName(QByteArray::fromStdString(name));
  return QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString();
}

// The directory part of a name, with its last separator.
std::string directoryOf(const std::string &name) {
  // Either separator counts: "docs/a.htm" gives "docs/", and a bare "a.htm" gives an empty string,
  // so joining the result with a name leaves that name relative.
  const size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// The extension with its dot, upper case, cut as the link rules cut it.
std::string extensionOf(const std::string &name) {
  const size_t dot = name.find_last_of('.');
  // A dot followed by a separator belongs to a directory, not to the file: "v1.2/readme" has no
  // extension, and neither has a name without any dot.
  if (dot == std::string::npos || name.find_first_of("/\\", dot) != std::string::npos) return {};
  return upperCase(name.substr(dot, kMaxExtension));
}

}  // namespace

// Trims and converts the link's file part, then takes one of four routes. A name starting with "\"
// is put under serverRoot_. A rooted result is made absolute. A drive name such as "C:x.htm", or
// any name while base_ equals "DOSPATH" in any case, only has its separators swapped. Everything
// else is joined to base_'s directory, or to currentFile_'s when base_ is empty: with currentFile_
// "/site/index.htm", a plain "b.htm" becomes "/site/b.htm".
std::string THtmlControl::HTMLExpandFilename(const std::string &nameIn) const {
  // Names keep their letter case: the file system tells cases apart.
  std::string name = htmlToDosKeepingCase(trimBlanks(nameIn));
  // isFileUrl is asked about the raw nameIn, not about the trimmed and converted name.
  if (!name.empty() && name[0] == '\\' && !isFileUrl(nameIn)) name.insert(0, serverRoot_);
  // Rooted: by the name's own "\" or by a server root that is a path.
  if (!name.empty() && (name[0] == '\\' || name[0] == '/')) return fullPath(localSeparators(name));
  // The second character being ':' marks a drive name; these names and the DOSPATH case skip
  // fullPath, so they are not made absolute.
  const bool drive = name.size() > 1 && name[1] == ':';
  if (drive || sameText(base_, "DOSPATH")) return localSeparators(name);
  const std::string directory =
      !base_.empty() ? directoryOf(localSeparators(htmlToDosKeepingCase(base_))) : directoryOf(currentFile_);
  return fullPath(directory + localSeparators(name));
}

// Anchors are looked up in upper case, so "#Top" and "top" find the same entry. An empty name, "#"
// alone or an unknown name returns false without scrolling. A match scrolls to the top of the
// anchor's block and back to the left edge.
bool THtmlControl::PositionTo(const std::string &destIn) {
  std::string dest = destIn;
  if (!dest.empty() && dest[0] == '#') dest.erase(0, 1);
  if (dest.empty()) return false;
  const auto it = doc_->Anchors.find(upperCase(dest));
  if (it == doc_->Anchors.end()) return false;
  scrollVertically(it->second->BlockTop);
  scrollHorizontally(0);
  return true;
}

// A hotSpotClick handler that sets handled takes over the link completely. Otherwise "#name" jumps
// within the page. Other URLs are split at the first "#": "page.htm#sec2" gives the name
// "page.htm" and the destination "#sec2". HTML names that are not the current file load with the
// destination appended. Image extensions go to LoadImageFile, and any other extension does
// nothing.
void THtmlControl::followLink() {
  if (assigned(&THtmlControl::hotSpotClick)) {
    bool handled = false;
    emit hotSpotClick(this, hotSpotUrl_, handled);
    if (handled) return;
  }
  // The position is taken before any scroll, so the history records where the jump started.
  const ViewPosition old = position();
  const std::string url = hotSpotUrl_;
  if (!url.empty() && url[0] == '#') {
    if (PositionTo(url)) addHistory(currentFile_, title_, loadMode_, old);
    return;
  }
  std::string name = url, dest;
  if (const size_t hash = url.find('#'); hash != std::string::npos) {
    name = url.substr(0, hash);
    dest = url.substr(hash);
  }
  name = HTMLExpandFilename(name);
  const std::string ext = extensionOf(name);
  if (ext == ".HTM" || ext == ".HTML") {
    // A link to the current file without a "#" part reaches PositionTo(""), which returns false,
    // so nothing moves and no history is added.
    if (name != currentFile_) LoadFromFile(name + dest);
    else if (PositionTo(dest)) addHistory(currentFile_, title_, LoadMode::Html, old);
  } else if (ext == ".BMP" || ext == ".GIF" || ext == ".JPG" || ext == ".JPEG" || ext == ".PNG") {
    LoadImageFile(name);
  }
}

// Entry 0 always describes the page being shown. Before a new entry goes on top, entry 0 is
// rewritten with the state being left, so returning to it restores where the reader was. Nothing
// is recorded when historyMaxCount_ is below 1, when no file is shown, or when file, mode and
// position are all unchanged.
void THtmlControl::addHistory(const std::string &oldName, const std::string &oldTitle, LoadMode oldMode,
                              ViewPosition oldPosition) {
  if (historyMaxCount_ < 1 || currentFile_.empty()) return;
  const ViewPosition now = position();
  if (oldName == currentFile_ && oldMode == loadMode_ && oldPosition == now) return;
  if (!history_.empty() && !oldName.empty()) history_[0] = {oldName, oldTitle, oldPosition, oldMode};
  history_.insert(history_.begin(), {currentFile_, title_, now, loadMode_});
  // With historyMaxCount_ 3 and four entries, the entry at index 3, the oldest, is dropped.
  if (history_.size() > size_t(historyMaxCount_)) history_.erase(history_.begin() + historyMaxCount_);
  if (assigned(&THtmlControl::historyChange)) emit historyChange(this);
}

// Expresses the scroll as a section number plus the pixels YOffset lies inside that section,
// rather than as an absolute offset. If SectionAtY finds no section, the result is a default
// ViewPosition.
ViewPosition THtmlControl::position() const {
  int top = 0, number = 0;
  if (!doc_->SectionAtY(doc_->YOffset, top, number)) return {};
  return {number, doc_->YOffset - top};
}

void THtmlControl::setPosition(ViewPosition p) {
  // A position whose section does not exist in the current document is ignored.
  if (p.section < 0 || size_t(p.section) >= doc_->count()) return;
  scrollVertically(doc_->SectionTop(p.section) + p.offset);
}

// Packs the position into one int: the section, clamped to 0..32767, fills bits 16-30, and the
// offset, clamped to 0..65535, fills the low 16 bits, so the sign bit stays clear. Section 3 at
// offset 40 packs to 3*65536+40 = 196648.
int THtmlControl::GetPackedPosition() const {
  const ViewPosition p = position();
  const uint32_t section = uint32_t(std::clamp(p.section, 0, 0x7FFF));
  const uint32_t offset = uint32_t(std::clamp(p.offset, 0, 0xFFFF));
  return int((section << 16) | offset);
}

void THtmlControl::SetPackedPosition(int packed) {
  // Negative values cannot come from GetPackedPosition and are ignored; 196648 unpacks to section
  // 196648>>16 = 3 and offset 196648&0xFFFF = 40.
  if (packed < 0) return;
  setPosition({packed >> 16, packed & 0xFFFF});
}

}  // namespace qm
