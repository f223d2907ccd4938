// Code page 437 on its way to the terminal: whatever byte a cell holds, what is sent is a
// character that shows, never a control, in UTF-8 and in the ASCII fallback alike; and the
// way back from typed characters gives only bytes that are characters.
#include "text/cp437.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <set>

namespace kvmr {
namespace {

bool isControl(char32_t u) { return u < 0x20 || (u >= 0x7F && u <= 0x9F); }

// Decodes one UTF-8 character; -1 if the bytes are not exactly one well-formed character.
long decodeOne(const std::string& s) {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  if (s.size() == 1 && b(0) < 0x80) return b(0);
  if (s.size() == 2 && b(0) >= 0xC2 && b(0) <= 0xDF && (b(1) & 0xC0) == 0x80)
    return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  if (s.size() == 3 && (b(0) & 0xF0) == 0xE0 && (b(1) & 0xC0) == 0x80 && (b(2) & 0xC0) == 0x80) {
    const long u = ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    return u >= 0x800 ? u : -1;
  }
  return -1;
}

TEST(Cp437, EveryByteIsAGlyphAndNeverAControl) {
  std::set<char32_t> seen;
  for (int b = 0; b < 256; ++b) {
    const auto ch = static_cast<unsigned char>(b);
    const char32_t u = cp437ToUnicode(ch);
    EXPECT_FALSE(isControl(u)) << "byte " << b;
    EXPECT_FALSE(u >= 0xD800 && u <= 0xDFFF) << "byte " << b;
    EXPECT_LT(u, 0x10000u) << "byte " << b;
    EXPECT_EQ(decodeOne(cp437ToUtf8(ch)), static_cast<long>(u)) << "byte " << b;
    // 0 and 255 have no glyph and show as a blank; every other byte is a glyph of its own.
    if (b != 0 && b != 255) {
      EXPECT_TRUE(seen.insert(u).second) << "byte " << b;
    }
  }
  EXPECT_EQ(cp437ToUnicode(0), U' ');
  EXPECT_EQ(cp437ToUnicode(255), U' ');
  // Text goes over whole: no byte of a row's UTF-8 is an ASCII control or DEL.
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (unsigned char c : cp437ToUtf8(all)) EXPECT_FALSE(c < 0x20 || c == 0x7F) << int(c);
  // A text is its bytes' glyphs in order, however plain ASCII and the rest take turns.
  for (const std::string& text : {all,
                                  std::string("AB\x81"
                                              "CD\x01\x01"
                                              "E"),
                                  std::string("\xFF"), std::string("PLAIN"), std::string()}) {
    std::string each;
    for (char c : text) each += cp437ToUtf8(static_cast<unsigned char>(c));
    EXPECT_EQ(cp437ToUtf8(text), each);
  }
}

TEST(Cp437, EveryGlyphIsOneColumnWideInAUtf8Locale) {
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
  // The terminal console falls back to ASCII for a glyph of another width; none needs it.
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(::wcwidth(static_cast<wchar_t>(cp437ToUnicode(static_cast<unsigned char>(b)))), 1)
        << "byte " << b;
  std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(Cp437, TheAsciiFallbackIsPrintableAscii) {
  for (int b = 0; b < 256; ++b) {
    const char c = asciiFallback(static_cast<unsigned char>(b));
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << b << " gives " << int(c);
    if (b >= 0x20 && b < 0x7F) {
      EXPECT_EQ(c, static_cast<char>(b));
    }
  }
}

TEST(Cp437, TypedCharactersGiveOnlyBytesThatAreCharacters) {
  // Every glyph a key can give comes back as its byte ...
  for (int b = 0x20; b < 255; ++b) {
    if (b == 0x7F) continue;
    EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<unsigned char>(b))), b) << "byte " << b;
  }
  // ... while the glyphs of the control bytes and of DEL are no key: those bytes are keys
  // or nothing, never typed text.
  for (int b : {1, 7, 8, 9, 10, 13, 27, 31, 127})
    EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<unsigned char>(b))), -1) << "byte " << b;
  // No character at all gives a control byte, DEL or 255.
  for (char32_t u = 0; u < 0x10000; ++u) {
    const int b = unicodeToCp437(u);
    EXPECT_TRUE(b == -1 || (b >= 0x20 && b != 0x7F && b < 255))
        << "U+" << static_cast<unsigned>(u) << " gives " << b;
  }
  for (char32_t u : {U'\U0001F600', U'\U0010FFFF', char32_t{0x110000}})
    EXPECT_EQ(unicodeToCp437(u), -1);
}

TEST(Utf8, DecodesStrictlyAndTellsCutShortFromBroken) {
  using S = Utf8Character::Status;
  struct Case {
    const char* what;
    std::string bytes;
    S status;
    size_t length;
    char32_t code;
  } cases[] = {
      {"ASCII", "A", S::kWhole, 1, U'A'},
      {"two bytes", "\xc3\xa9x", S::kWhole, 2, U'\u00e9'},
      {"three bytes", "\xe2\x82\xac", S::kWhole, 3, U'\u20ac'},
      {"four bytes", "\xf0\x9f\x98\x80", S::kWhole, 4, U'\U0001F600'},
      {"cut short after the lead", std::string("\xe2"), S::kCutShort, 1, 0},
      {"cut short after two", "\xe2\x82", S::kCutShort, 2, 0},
      {"broken after two", std::string("\xe2\x82") + "A", S::kBroken, 2, 0},
      {"a continuation byte alone", "\x80", S::kBroken, 1, 0},
      {"C0 and C1 leads are overlong", "\xc0\xaf", S::kBroken, 1, 0},
      {"overlong three bytes", "\xe0\x80\xaf", S::kBroken, 3, 0},
      {"a surrogate", "\xed\xa0\x80", S::kBroken, 3, 0},
      {"past U+10FFFF", "\xf4\x90\x80\x80", S::kBroken, 4, 0},
      {"no lead at all", "\xff", S::kBroken, 1, 0},
  };
  for (const auto& c : cases) {
    const Utf8Character got = decodeUtf8(c.bytes);
    EXPECT_EQ(got.status, c.status) << c.what;
    EXPECT_EQ(got.length, c.length) << c.what;
    if (c.status == S::kWhole) {
      EXPECT_EQ(got.code, c.code) << c.what;
    }
  }
}

}  // namespace
}  // namespace kvmr
