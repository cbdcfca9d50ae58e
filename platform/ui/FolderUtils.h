#pragma once
// Folder names: existence, the trailing separator, long and short forms of
// a path, and the program's folder-choice dialog. Paths use '/'.
#include <QString>

class QWidget;

namespace qm {

bool folderExists(const QString &path);

// Without its last character when longer than one character and ending in
// '/', except a drive root such as "C:/".
QString stripTrailingBackslash(const QString &path);

// The name under which `path` is found, empty when nothing is there. This
// system keeps no separate short names, so both forms are the same.
QString longFileName(const QString &path);
QString shortFileName(const QString &path);
// Every component of the path in its found form; a component that is not
// found contributes an empty name between its separators.
QString toLongPath(const QString &path);
QString toShortPath(const QString &path);

enum SelectDirOption { sdAllowCreate = 1, sdPerformCreate = 2, sdPrompt = 4 };

// The folder-choice dialog, started at `directory`. With sdAllowCreate the
// user may name a folder that does not exist: with sdPrompt it is accepted
// only after the user agrees, with sdPerformCreate it is created together
// with its missing parents (raising Exception "Unable to create directory"
// when that fails). Returns true with the chosen folder in `directory`.
bool selectDirectory(QString &directory, int options, QWidget *parent);

inline constexpr char kCreateDirPrompt[] = "The specified directory does not exist. Create it?";
inline constexpr char kSelectDirCaption[] = "Select Directory";

}  // namespace qm
