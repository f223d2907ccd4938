#pragma once
// Text from outside the program (a file name, an argument, TERM, a line of a source) as it
// may be shown on a terminal.

#include <cstddef>
#include <string>
#include <string_view>

namespace kvmr {

// `text` with every byte a terminal could take as a control written as \xHH: the C0 and C1
// controls and DEL, and every byte that is not part of a UTF-8 character (an 8-bit
// terminal takes 0x80 to 0x9F as C1 controls). Other characters stay as they are. Longer
// than `maxBytes`, the text is cut before a whole character and ends in "...".
std::string printable(std::string_view text, size_t maxBytes = std::string_view::npos);

}  // namespace kvmr
