/*
 * Both find helpers read one 256-entry byte table, built on first use, so folding a whole text and
 * folding byte by byte agree.
 */
#include "text/fold.hpp"

namespace kvmr {

const ByteFolding& findCaseFolding() {
  static const ByteFolding kFolded = [] {
    ByteFolding t{};
    // Each byte starts as itself, so digits, signs and unlisted letters pass through unchanged.
    for (size_t b = 0; b < t.size(); ++b) t[b] = static_cast<unsigned char>(b);
    for (unsigned char b = 'a'; b <= 'z'; ++b) t[b] = static_cast<unsigned char>(b - 'a' + 'A');
    // ä ö ü é ñ å ç and their capitals, as code page 437 numbers them.
    const unsigned char lower[] = {132, 148, 129, 130, 164, 134, 135};
    // Paired with lower by index: 132 becomes 142. The loop takes its length from lower alone.
    const unsigned char upper[] = {142, 153, 154, 144, 165, 143, 128};
    for (size_t i = 0; i < sizeof lower; ++i) t[lower[i]] = upper[i];
    return t;
  }();
  return kFolded;
}

std::string foldFindCase(std::string text) {
  const ByteFolding& folded = findCaseFolding();
  for (char& c : text) c = static_cast<char>(folded[static_cast<unsigned char>(c)]);
  return text;
}

std::string trimSpaces(std::string_view text) {
  const size_t end = text.find_last_not_of(' ');
  if (end == std::string_view::npos) return "";
  const size_t begin = text.find_first_not_of(' ');
  return std::string(text.substr(begin, end - begin + 1));
}

}  // namespace kvmr
