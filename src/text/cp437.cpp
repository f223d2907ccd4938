/*
 * Turns code page 437 bytes into Unicode and UTF-8 and back, from one constant table of 256
 * entries and with no state kept between calls. Outgoing bytes index the table and the code point
 * found goes to utf8Encode. Incoming UTF-8 is taken one character at a time by decodeUtf8, whose
 * code point unicodeToCp437 can look up in the same table. asciiFallback does without the table
 * and picks its character from byte ranges alone.
 */
#include "text/cp437.hpp"

namespace kvmr {

namespace {
// Code page 437 as Unicode, controls included: 0..31 and 127 are the PC's glyphs, so no
// byte of data ever reaches a terminal as a control. 0 and 255 (no glyph) show as a blank.
// Eight to a row, as the code page's charts show them.
// clang-format off
constexpr char32_t kCp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x0020,
};
// clang-format on
}  // namespace

char32_t cp437ToUnicode(unsigned char ch) { return kCp437[ch]; }

std::string utf8Encode(char32_t u) {
  std::string out;
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    // The lead byte takes the bits above the low six, the second byte the rest: U+00E9 gives 0xC0
    // | 3 and 0x80 | 0x29, the bytes C3 A9.
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
  return out;
}

Utf8Character decodeUtf8(std::string_view text) {
  Utf8Character c;
  // An empty text comes back with the defaults, kBroken and length 1, so a caller has to test for
  // the end of its text itself.
  if (text.empty()) return c;
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  if (lead < 0x80) {
    c = {Utf8Character::kWhole, 1, lead};
    return c;
  }
  // C0 and C1 could only begin overlong forms of ASCII, so the range starts at C2 and the overlong
  // test below needs no case for two bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c.code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c.code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c.code = lead & 0x07;
  } else {
    return c;  // not a lead byte
  }
  for (std::size_t i = 1; i < length; ++i) {
    // Tested before the byte is read. E2 82 at the end of the text gives kCutShort with length 2,
    // which lets a caller tell a missing end from wrong bytes.
    if (i == text.size()) {
      c.status = Utf8Character::kCutShort;
      c.length = i;
      return c;
    }
    const auto b = static_cast<unsigned char>(text[i]);
    // The byte that does not fit is left out of the length, as it may begin a character itself:
    // for E2 41 only E2 is dropped and the A is read next.
    if ((b & 0xC0) != 0x80) {
      c.length = i;  // broken off: what came so far
      return c;
    }
    c.code = (c.code << 6) | (b & 0x3F);
  }
  c.length = length;
  const char32_t u = c.code;
  // Only the finished value shows these: E0 80 80 adds up to 0, below 0x800, and is kBroken with
  // length 3, so its bytes are dropped together.
  const bool overlong = (length == 3 && u < 0x800) || (length == 4 && u < 0x10000);
  c.status = overlong || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF) ? Utf8Character::kBroken
                                                                      : Utf8Character::kWhole;
  return c;
}

std::string cp437ToUtf8(unsigned char ch) { return utf8Encode(kCp437[ch]); }

std::string cp437ToUtf8(std::string_view text) {
  // The code page's 32 to 126 are ASCII's: runs of them go over as they are, in one append,
  // since the tool's exports convert every text of every item.
  std::string out;
  out.reserve(text.size());
  size_t plain = 0;  // where the run of ASCII that is not yet out begins
  for (size_t i = 0; i < text.size(); ++i) {
    const auto ch = static_cast<unsigned char>(text[i]);
    if (ch >= 0x20 && ch < 0x7F) continue;
    // For the bytes 61 82 62 the run "a" goes out here, then é for 82, and plain moves to 2; the
    // "b" is left for the append after the loop.
    out.append(text.substr(plain, i - plain));
    out += utf8Encode(kCp437[ch]);
    plain = i + 1;
  }
  out.append(text.substr(plain));
  return out;
}

int unicodeToCp437(char32_t u) {
  if (u >= 0x20 && u < 0x7F) return static_cast<int>(u);
  // Starting at 128 keeps the glyphs of 0 to 31 and 127 out, so U+263A gives -1 and not the
  // control byte 1. Byte 255 is left out because its entry is only a blank.
  for (int i = 128; i < 255; ++i)
    if (kCp437[i] == u) return i;
  return -1;
}

char asciiFallback(unsigned char ch) {
  if (ch >= 0x20 && ch < 0x7F) return static_cast<char>(ch);
  // clang-format off
  switch (ch) {
    // The straight lines must be picked out before the range test below, which covers many of them
    // too: 196 becomes '-' here, while 197, a crossing, falls through to '+'.
    case 179: case 180: case 181: case 182: case 185: case 186: case 195: case 198: case 199:
    case 204:
      return '|';
    case 196: case 205: case 193: case 194: case 202: case 203: case 207: case 208: case 209:
    case 210:
      return '-';
    case 16: return '>';
    case 17: return '<';
    case 219: case 220: case 221: case 222: case 223: case 176: case 177: case 178: case 254:
      return '#';
    default:
      break;
  }
  // clang-format on
  if ((ch >= 183 && ch <= 218) || ch == 187 || ch == 188 || ch == 200 || ch == 201) return '+';
  // What remains is '?' for a character with no likeness, such as 130 (é), and a blank for 255,
  // 127 and the low glyphs except the two arrows above.
  return ch >= 128 && ch < 255 ? '?' : ' ';
}

}  // namespace kvmr
