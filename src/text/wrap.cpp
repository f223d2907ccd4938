/*
 * Fills lines greedily, word by word, flushing the current line when the next word does not fit.
 */
#include "text/wrap.hpp"

namespace kvmr {

Wrapped wrapWords(std::string_view text, std::size_t width, LongWord longWord) {
  Wrapped out;
  // With no width the splitting loop below would remove nothing and never end.
  if (width == 0) return out;
  std::string line;
  const auto endLine = [&] {
    if (!line.empty()) out.wrappedLines.push_back(std::move(line));
    // A moved-from string has no guaranteed content, so it is emptied explicitly.
    line.clear();
  };
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t blank = std::min(text.find(' ', at), text.size());
    std::string_view word = text.substr(at, blank - at);
    at = blank + 1;
    if (word.empty()) continue;
    if (word.size() > width) {
      if (longWord == LongWord::kCut) {
        word = word.substr(0, width);
        out.cut.emplace_back(word);
      } else {
        endLine();
        // At width 4, "abcdefghij" yields "abcd" and "efgh"; "ij" stays as the word and can share
        // its line.
        while (word.size() > width) {
          out.wrappedLines.emplace_back(word.substr(0, width));
          word.remove_prefix(width);
        }
      }
    }
    if (!line.empty() && line.size() + 1 + word.size() > width) endLine();
    if (!line.empty()) line += ' ';
    line += word;
  }
  endLine();
  return out;
}

}  // namespace kvmr
