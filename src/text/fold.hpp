#pragma once
// The case every find compares in: what the user types and what the items hold, folded alike.

#include <string>
#include <string_view>

namespace kvmr {

// Upper case as the find prompt makes it: a..z and the accented letters of the code page.
std::string foldFindCase(std::string text);
// The text without the blanks at its ends.
std::string trimSpaces(std::string_view text);

}  // namespace kvmr
