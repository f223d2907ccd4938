#pragma once
// The case every find compares in: what the user types and what the items hold, folded alike.

#include <array>
#include <string>
#include <string_view>

namespace kvmr {

// What each byte counts as in a find (a letter in either case as one byte, say).
using ByteFolding = std::array<unsigned char, 256>;

// Upper case as the find prompt makes it: a..z and the accented letters of the code page.
std::string foldFindCase(std::string text);
// The same for each byte, for a find that folds what it reads as it goes.
const ByteFolding& findCaseFolding();
// The text without the blanks at its ends.
std::string trimSpaces(std::string_view text);

}  // namespace kvmr
