#pragma once
// What the program relies on of the class library's string lists: a text
// cut into lines and lines joined into a text, and its case-insensitive
// comparison of names. Lines are 8-bit bytes.
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// Cuts at every CR LF pair, lone LF and lone CR; a line end at the very end
// gives no empty last line ("a\r\n" is one line, "" none, "\n" one empty one).
std::vector<std::string> splitLines(std::string_view text);

// Every line followed by CR LF.
std::string joinLines(const std::vector<std::string> &lines);

// Compares with ASCII letters folded to upper case; other bytes as unsigned.
int compareText(std::string_view a, std::string_view b);
bool sameText(std::string_view a, std::string_view b);
// ASCII letters to upper case; other bytes unchanged.
std::string upperCase(std::string_view text);
char upperCase(char c);
// ASCII letters to lower case; other bytes unchanged.
std::string lowerCase(std::string_view text);

// Without leading and trailing bytes up to the blank (control characters
// and spaces).
std::string_view trim(std::string_view text);

}  // namespace qm
