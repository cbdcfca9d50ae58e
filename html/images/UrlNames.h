#pragma once
// Link and image names turned into local file names.
#include <string>
#include <string_view>

namespace qm {

// Characters 0 to 32 removed from both ends.
std::string trimBlanks(std::string_view text);

// Escapes decoded; a text holding "/" is lower-cased, loses its "file:///"
// (or "file://") prefix and gets DOS separators and drive colons.
std::string htmlToDos(std::string_view url);

// As htmlToDos, but the name keeps its letter case: on file systems that
// tell cases apart a lower-cased name is another file.
std::string htmlToDosKeepingCase(std::string_view url);

// As htmlToDos, with the server root put in front of a rooted result.
std::string htmlServerToDos(std::string_view url, std::string_view serverRoot);

}  // namespace qm
