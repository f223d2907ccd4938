#pragma once
// Letters with marks spelled the way one types them without the marks, in capitals: Ü as UE,
// é as E, ß as SS. The import stores names so, and the find spells what is typed alike, so
// that "müller" finds MUELLER. No library: the letters of Latin-1 and Latin Extended-A.

#include <string>
#include <string_view>

namespace kvmr {

// The plain capitals for a code point, or nullptr when it is no letter or sign these tables
// know (an ASCII character included).
const char* plainCapitals(char32_t u);

// Code page 437 text (as the find prompt reads it) with its letters with marks spelled
// plainly; everything else as it was.
std::string plainFindText(std::string_view cp437);

}  // namespace kvmr
