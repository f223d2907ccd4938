#pragma once
// Address book text made into what an item can hold: UTF-8 from any charset, then plain
// capitals of the code page.

#include <string>
#include <string_view>
#include <vector>

namespace kvmr::tool {

// Bytes in `charset` (any set ICU knows; UTF-8 when empty or unknown) as UTF-8. Bytes that
// are not UTF-8 then are read as Windows-1252, as older address books write them, and
// `guessed` is set.
std::string decodeCharset(std::string_view bytes, std::string_view charset, bool& guessed);

// The texts that are not empty, a blank between each two: the parts of a name or a locality.
std::string joinedWords(const std::vector<std::string>& words);

// A text made storable: plain capitals for letters with marks, no ':' or '*'. `changed`
// says whether anything had to be changed beyond upper case.
std::string storableText(std::string_view utf8, bool& changed);

}  // namespace kvmr::tool
