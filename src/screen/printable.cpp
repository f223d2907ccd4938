/*
 * Decodes UTF-8 strictly, one character at a time, and uses that to turn text into a form fit for
 * one line of output. Control characters and bytes that are not valid UTF-8 come out as \x
 * escapes.
 */
#include "screen/printable.hpp"

namespace kvmr {

size_t utf8Character(std::string_view text, char32_t& u) {
  if (text.empty()) return 0;
  const auto b = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  size_t length = 0;
  if (b(0) < 0x80) {
    u = b(0);
    return 1;
  }
  if (b(0) >= 0xC2 && b(0) <= 0xDF) {
    length = 2;
    u = b(0) & 0x1F;
  } else if (b(0) >= 0xE0 && b(0) <= 0xEF) {
    length = 3;
    u = b(0) & 0x0F;
  } else if (b(0) >= 0xF0 && b(0) <= 0xF4) {
    length = 4;
    u = b(0) & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    u = (u << 6) | (b(i) & 0x3F);
  }
  // Three bytes E0 80 80 decode to 0, which is below 0x800, and are refused; two-byte overlong
  // forms are already kept out by the lower bound C2.
  const bool overlong = (length == 3 && u < 0x800) || (length == 4 && u < 0x10000);
  if (overlong || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return 0;
  return length;
}

std::string printable(std::string_view text, size_t maxBytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < text.size();) {
    char32_t u = 0;
    const size_t length = utf8Character(text.substr(i), u);
    const bool control = length == 0 || u < 0x20 || (u >= 0x7F && u <= 0x9F);
    // An invalid byte is taken alone, so decoding resumes at the very next byte. maxBytes limits
    // the bytes read from text, not the longer escaped output.
    const size_t taken = length == 0 ? 1 : length;
    if (i + taken > maxBytes) {
      out += "...";
      break;
    }
    for (size_t k = i; k < i + taken; ++k) {
      if (control) {
        const auto c = static_cast<unsigned char>(text[k]);
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 15];
      } else {
        out += text[k];
      }
    }
    i += taken;
  }
  return out;
}

}  // namespace kvmr
