#pragma once
// Words broken into lines: the terminal's notices and the import's long address lines.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kvmr {

// What becomes of a word longer than a whole line.
enum class LongWord {
  kSplit,  // it goes on over as many lines as it needs
  kCut,    // it is cut to one line's width, the rest left out
};

struct Wrapped {
  std::vector<std::string> wrappedLines;
  std::vector<std::string> cut;  // each word that lost its end, as it was kept (kCut only)
};

// `text`'s words (runs of characters between blanks) in lines of at most `width` bytes, one
// blank between two words; runs of blanks fold into one.
Wrapped wrapWords(std::string_view text, std::size_t width, LongWord longWord = LongWord::kSplit);

}  // namespace kvmr
