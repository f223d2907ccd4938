#pragma once
// Code page 437, the character set every cell holds, and its way to the terminal.

#include <cstddef>
#include <string>
#include <string_view>

namespace kvmr {

char32_t cp437ToUnicode(unsigned char ch);
// One code point as UTF-8.
std::string utf8Encode(char32_t u);

// The UTF-8 character at the front of a text. `length` is the bytes it takes; when the text
// stops inside a character that could still be whole, the status says so and `length` is what
// is there; when the bytes are no character, `length` is how many of them to drop (at least 1).
struct Utf8Character {
  enum Status { kWhole, kCutShort, kBroken };
  Status status = kBroken;
  std::size_t length = 1;
  char32_t code = 0;
};
// Decodes strictly: no overlong forms, no surrogates, nothing past U+10FFFF.
Utf8Character decodeUtf8(std::string_view text);
std::string cp437ToUtf8(unsigned char ch);
std::string cp437ToUtf8(std::string_view text);
// The CP437 byte for a typed character, or -1 when the code page has none.
// Controls are never mapped: they are keys, not characters.
int unicodeToCp437(char32_t u);
// What a cell shows where the terminal cannot show UTF-8: ASCII, lines as + - |.
char asciiFallback(unsigned char ch);

}  // namespace kvmr
