#pragma once
// Code page 437, the character set every cell holds, and its way to the terminal.

#include <string>
#include <string_view>

namespace kvmr {

char32_t cp437ToUnicode(unsigned char ch);
// One code point as UTF-8.
std::string utf8Encode(char32_t u);
std::string cp437ToUtf8(unsigned char ch);
std::string cp437ToUtf8(std::string_view text);
// The CP437 byte for a typed character, or -1 when the code page has none.
// Controls are never mapped: they are keys, not characters.
int unicodeToCp437(char32_t u);
// What a cell shows where the terminal cannot show UTF-8: ASCII, lines as + - |.
char asciiFallback(unsigned char ch);

}  // namespace kvmr
