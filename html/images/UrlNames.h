#pragma once
// Link and image names turned into local file names.
#include <string>
#include <string_view>

namespace qm {

// Characters 0 to 32 removed from both ends.
std::string trimBlanks(std::string_view text);

// Escapes decoded; a text holding "/" is lower-cased, loses its "file:///"
// (or "file://") prefix and gets DOS separators and drive colons. A file URL
// without a drive keeps the root of its path: "file:///a/b" gives "\a\b".
std::string htmlToDos(std::string_view url);

// As htmlToDos, but the name keeps its letter case: on file systems that
// tell cases apart a lower-cased name is another file.
std::string htmlToDosKeepingCase(std::string_view url);

// Whether the text (blanks around it aside) is a "file://" URL. Such a name
// never goes below a server root: it already says where the file is.
bool isFileUrl(std::string_view url);

// As htmlToDos, with the server root put in front of a rooted result.
std::string htmlServerToDos(std::string_view url, std::string_view serverRoot);

}  // namespace qm
