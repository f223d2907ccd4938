/*
 * Walks the text one UTF-8 character at a time, copying it or escaping its bytes in hex.
 */
#include "text/printable.hpp"

#include "text/cp437.hpp"

namespace kvmr {

std::string printable(std::string_view text, size_t maxBytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const Utf8Character c = decodeUtf8(text.substr(i));
    const char32_t u = c.code;
    const bool whole = c.status == Utf8Character::kWhole;
    const bool control = !whole || u < 0x20 || (u >= 0x7F && u <= 0x9F);
    // After a bad sequence only one byte is consumed, so decoding resumes at the very next byte.
    const size_t taken = whole ? c.length : 1;
    // The limit counts input bytes; escapes, four characters each, and the dots can make the
    // result longer.
    if (i + taken > maxBytes) {
      out += "...";
      break;
    }
    for (size_t k = i; k < i + taken; ++k) {
      if (control) {
        const auto b = static_cast<unsigned char>(text[k]);
        out += "\\x";
        out += kHex[b >> 4];
        out += kHex[b & 15];
      } else {
        out += text[k];
      }
    }
    i += taken;
  }
  return out;
}

}  // namespace kvmr
