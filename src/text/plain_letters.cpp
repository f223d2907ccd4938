/*
 * Turns a code point into a plain spelling, which may be several letters or none. Latin-1 is
 * indexed directly by its offset, while other code points go through a search over ranges. Code
 * page 437 text is first mapped to Unicode, byte by byte, so that it reaches the same tables.
 */
#include "text/plain_letters.hpp"

#include "text/cp437.hpp"

namespace kvmr {

namespace {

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
  // Both ends belong to the range.
  char32_t from, to;
  const char* plain;
};
// Rows are tried in turn, so their order is free while no two overlap. Punctuation and signs
// beyond U+017F are listed here too.
const Range kExtendedA[] = {
    {0x100, 0x105, "A"},     {0x106, 0x10D, "C"},     {0x10E, 0x111, "D"},
    {0x112, 0x11B, "E"},     {0x11C, 0x123, "G"},     {0x124, 0x127, "H"},
    {0x128, 0x131, "I"},     {0x132, 0x133, "IJ"},    {0x134, 0x135, "J"},
    {0x136, 0x138, "K"},     {0x139, 0x142, "L"},     {0x143, 0x14B, "N"},
    {0x14C, 0x151, "O"},     {0x152, 0x153, "OE"},    {0x154, 0x159, "R"},
    {0x15A, 0x161, "S"},     {0x162, 0x167, "T"},     {0x168, 0x173, "U"},
    {0x174, 0x175, "W"},     {0x176, 0x178, "Y"},     {0x179, 0x17E, "Z"},
    {0x17F, 0x17F, "S"},     {0x192, 0x192, "F"},     {0x218, 0x219, "S"},
    {0x21A, 0x21B, "T"},     {0x2000, 0x200A, " "},   {0x200B, 0x200D, ""},
    {0x2010, 0x2015, "-"},   {0x2018, 0x201B, "'"},   {0x201C, 0x201F, "'"},
    {0x2022, 0x2022, "-"},   {0x2026, 0x2026, "..."}, {0x2032, 0x2032, "'"},
    {0x2039, 0x2039, "<"},   {0x203A, 0x203A, ">"},   {0x202F, 0x202F, " "},
    {0x20AC, 0x20AC, "EUR"}, {0x1E9E, 0x1E9E, "SS"},  {0x2122, 0x2122, "TM"},
    {0x3000, 0x3000, " "},   {0xFEFF, 0xFEFF, ""},
};

}  // namespace

const char* plainCapitals(char32_t u) {
  // U+00DC gives index 28, which holds "UE".
  if (u >= 0xC0 && u <= 0xFF) return kLatin1Letters[u - 0xC0];
  if (u >= 0xA0 && u < 0xC0) return kLatin1Signs[u - 0xA0];
  for (const auto& r : kExtendedA)
    if (u >= r.from && u <= r.to) return r.plain;
  // Not the same as "": an empty spelling drops the character, nullptr leaves it to the caller.
  return nullptr;
}

std::string plainFindText(std::string_view cp437) {
  std::string out;
  for (char c : cp437) {
    const auto b = static_cast<unsigned char>(c);
    // ASCII bytes skip the lookup and keep their case, so "müller" becomes "mUEller" and still
    // needs case folding to match capitals.
    const char* plain = b >= 128 ? plainCapitals(cp437ToUnicode(b)) : nullptr;
    if (plain)
      out += plain;
    else
      out += c;
  }
  return out;
}

}  // namespace kvmr
