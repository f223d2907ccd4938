// Texts from address books made storable: UTF-8 or an old 8-bit character set in, plain
// capitals out. An item stores characters 32 to 122 only, and the NAME find compares in
// upper case, so letters with marks are spelled the way one types them without the marks.

#include "tool/exchange/text_fit.hpp"

#include <array>
#include <cctype>
#include <string>

#include "text/cp437.hpp"

namespace kvmr::tool {

namespace {

// Windows-1252's 0x80..0x9F; the rest of it is ISO 8859-1, which is Unicode's first 256.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

bool isUtf8(std::string_view s) {
  for (size_t at = 0; at < s.size();) {
    const Utf8Character c = decodeUtf8(s.substr(at));
    if (c.status != Utf8Character::kWhole) return false;
    at += c.length;
  }
  return true;
}

std::string fromWindows1252(std::string_view s) {
  std::string out;
  for (char ch : s) {
    const auto b = static_cast<unsigned char>(ch);
    const char32_t u = b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : b;
    out += utf8Encode(u);
  }
  return out;
}

std::string upperName(std::string_view charset) {
  std::string out;
  for (char c : charset)
    if (c != '-' && c != '_') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Latin-1's letters from U+00C0, spelled plainly in capitals.
const char* const kLatin1Letters[64] = {
    "A", "A", "A", "A", "AE", "AA", "AE", "C", "E",  "E", "E", "E", "I",  "I", "I",  "I",
    "D", "N", "O", "O", "O",  "O",  "OE", "X", "OE", "U", "U", "U", "UE", "Y", "TH", "SS",
    "A", "A", "A", "A", "AE", "AA", "AE", "C", "E",  "E", "E", "E", "I",  "I", "I",  "I",
    "D", "N", "O", "O", "O",  "O",  "OE", "/", "OE", "U", "U", "U", "UE", "Y", "TH", "Y"};
// Latin-1's signs from U+00A0.
const char* const kLatin1Signs[32] = {
    " ", "!",  "C", "L", "",  "Y", "/", "S", "", "(C)", "A", ">", "-",   "",    "(R)", "-",
    "",  "+-", "2", "3", "'", "U", "P", ".", "", "1",   "O", "<", "1/4", "1/2", "3/4", "?"};

// Latin Extended-A (U+0100..U+017F): the base letter of each code point, in ranges.
struct Range {
  char32_t from, to;
  const char* plain;
};
const Range kExtendedA[] = {
    {0x100, 0x105, "A"},     {0x106, 0x10D, "C"},    {0x10E, 0x111, "D"},   {0x112, 0x11B, "E"},
    {0x11C, 0x123, "G"},     {0x124, 0x127, "H"},    {0x128, 0x131, "I"},   {0x132, 0x133, "IJ"},
    {0x134, 0x135, "J"},     {0x136, 0x138, "K"},    {0x139, 0x142, "L"},   {0x143, 0x14B, "N"},
    {0x14C, 0x151, "O"},     {0x152, 0x153, "OE"},   {0x154, 0x159, "R"},   {0x15A, 0x161, "S"},
    {0x162, 0x167, "T"},     {0x168, 0x173, "U"},    {0x174, 0x175, "W"},   {0x176, 0x178, "Y"},
    {0x179, 0x17E, "Z"},     {0x17F, 0x17F, "S"},    {0x192, 0x192, "F"},   {0x218, 0x219, "S"},
    {0x21A, 0x21B, "T"},     {0x2000, 0x200A, " "},  {0x200B, 0x200D, ""},  {0x2010, 0x2015, "-"},
    {0x2018, 0x201B, "'"},   {0x201C, 0x201F, "'"},  {0x2022, 0x2022, "-"}, {0x2026, 0x2026, "..."},
    {0x2032, 0x2032, "'"},   {0x2039, 0x2039, "<"},  {0x203A, 0x203A, ">"}, {0x202F, 0x202F, " "},
    {0x20AC, 0x20AC, "EUR"}, {0x2122, 0x2122, "TM"}, {0x3000, 0x3000, " "}, {0xFEFF, 0xFEFF, ""},
};

// What a stored text holds for one code point; "?" where nothing plain fits.
std::string plainFor(char32_t u, const std::string& before) {
  if (u >= 0xC0 && u <= 0xFF) return kLatin1Letters[u - 0xC0];
  if (u >= 0xA0 && u < 0xC0) return kLatin1Signs[u - 0xA0];
  // A combining diaeresis after A, O or U is the umlaut written apart (as macOS writes it).
  if (u == 0x308 && !before.empty() &&
      (before.back() == 'A' || before.back() == 'O' || before.back() == 'U'))
    return "E";
  if (u >= 0x300 && u <= 0x36F) return "";  // other combining marks: the letter stays plain
  for (const auto& r : kExtendedA)
    if (u >= r.from && u <= r.to) return r.plain;
  return "?";
}

// ASCII characters an item cannot store, and what stands in for them.
char storableAscii(char c) {
  switch (c) {
    case ':':
      return '-';  // it would end a block
    case '*':
      return '+';  // it would end a line
    case '{':
      return '(';
    case '}':
      return ')';
    case '|':
      return '/';
    case '~':
      return '-';
    default:
      return c >= 32 && c < 127 ? c : ' ';
  }
}

}  // namespace

std::string decodeCharset(std::string_view bytes, std::string_view charset, bool& guessed) {
  guessed = false;
  const std::string name = upperName(charset);
  if (name == "ISO88591" || name == "LATIN1" || name == "ISO885915" || name == "WINDOWS1252" ||
      name == "CP1252")
    return fromWindows1252(bytes);
  if (name == "IBM437" || name == "CP437") return cp437ToUtf8(bytes);
  if (isUtf8(bytes)) return std::string(bytes);
  guessed = true;
  return fromWindows1252(bytes);
}

std::string joinedWords(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words)
    if (!w.empty()) out += (out.empty() ? "" : " ") + w;
  return out;
}

std::string storableText(std::string_view utf8, bool& changed) {
  changed = false;
  std::string out;
  for (size_t at = 0; at < utf8.size();) {
    const Utf8Character ch = decodeUtf8(utf8.substr(at));
    if (ch.status != Utf8Character::kWhole) {  // not UTF-8 after all: one byte at a time
      ++at;
      out += '?';
      changed = true;
      continue;
    }
    at += ch.length;
    const char32_t cp = ch.code;
    if (cp < 128) {
      const char c = static_cast<char>(std::toupper(static_cast<int>(cp)));
      const char s = storableAscii(c);
      changed = changed || s != c;
      out += s;
    } else {
      out += plainFor(cp, out);
      changed = true;
    }
  }
  // No blanks at either end: a name may not begin with one, and a source drops them at the
  // end. Blanks inside stay: addresses line up postal codes with them.
  const size_t from = out.find_first_not_of(' ');
  if (from == std::string::npos) return "";
  std::string tidy = out.substr(from, out.find_last_not_of(' ') - from + 1);
  return tidy;
}

}  // namespace kvmr::tool
