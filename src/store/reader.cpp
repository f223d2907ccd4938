/*
 * Expands an item's stored bytes into text and takes the name heading it.
 */
#include "store/reader.hpp"

namespace kvmr {

std::string expandText(std::string_view stored, const PairTable& pairs) {
  std::string out;
  out.reserve(stored.size() * 2);
  for (char c : stored) {
    const auto b = static_cast<unsigned char>(c);
    if (b <= 122) {
      out += c;
    } else if (b <= 254) {
      // 123 gives pair 0, 254 pair 131; byte 255 adds nothing.
      const auto& pair = pairs[static_cast<size_t>(b - 123)];
      out += pair[0];
      out += pair[1];
    }
  }
  return out;
}

std::string extractName(std::string_view text) {
  // With neither mark present, the whole text is the name.
  return std::string(text.substr(0, text.find_first_of(":*")));
}

}  // namespace kvmr
