// Texts from address books made storable: UTF-8 or an old 8-bit character set in, plain
// capitals out. An item stores characters 32 to 122 only, and the NAME find compares in
// upper case, so letters with marks are spelled the way one types them without the marks.

#include "tool/exchange/text_fit.hpp"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <optional>
#include <string>

#include "text/cp437.hpp"
#include "text/plain_letters.hpp"
#include "text/transliteration.hpp"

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

// What a stored text holds for one code point, or nullptr where the plain tables know
// none (another script: ICU spells it then).
const char* plainFor(char32_t u, const std::string& before) {
  // A combining diaeresis after A, O or U is the umlaut written apart (as macOS writes it).
  if (u == 0x308 && !before.empty() &&
      (before.back() == 'A' || before.back() == 'O' || before.back() == 'U'))
    return "E";
  if (u >= 0x300 && u <= 0x36F) return "";  // other combining marks: the letter stays plain
  return plainCapitals(u);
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

// The bytes in another character set a card names (Windows-1251, KOI8-R, Shift_JIS, ...)
// as UTF-8, by ICU's converters; nothing when ICU knows no such set or the bytes are not in
// it.
std::optional<std::string> fromNamedCharset(std::string_view bytes, std::string_view charset) {
  UErrorCode status = U_ZERO_ERROR;
  const std::string name(charset);
  std::unique_ptr<UConverter, void (*)(UConverter*)> converter(ucnv_open(name.c_str(), &status),
                                                               ucnv_close);
  if (U_FAILURE(status) || !converter) return std::nullopt;
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  const icu::UnicodeString text(bytes.data(), static_cast<int32_t>(bytes.size()), converter.get(),
                                status);
  if (U_FAILURE(status)) return std::nullopt;
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

std::string decodeCharset(std::string_view bytes, std::string_view charset, bool& guessed) {
  guessed = false;
  const std::string name = upperName(charset);
  if (name == "ISO88591" || name == "LATIN1" || name == "ISO885915" || name == "WINDOWS1252" ||
      name == "CP1252")
    return fromWindows1252(bytes);
  if (name == "IBM437" || name == "CP437") return cp437ToUtf8(bytes);
  if (!name.empty() && name != "UTF8" && name != "USASCII")
    if (std::optional<std::string> text = fromNamedCharset(bytes, charset)) return *text;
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

std::string storableText(std::string_view original, bool& changed) {
  // Most of what an address book holds is ASCII: each character as the loop below takes it,
  // without decoding it or looking for scripts.
  if (std::all_of(original.begin(), original.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    changed = false;
    std::string out(original.size(), ' ');
    for (size_t i = 0; i < original.size(); ++i) {
      const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(original[i])));
      out[i] = storableAscii(c);
      changed = changed || out[i] != c;
    }
    const size_t from = out.find_first_not_of(' ');
    if (from == std::string::npos) return "";
    return out.substr(from, out.find_last_not_of(' ') - from + 1);
  }
  // Other scripts first, by the romanisation their names are written with abroad; what
  // stays beyond ASCII is Latin with marks, or what no script's rules know.
  const std::string romanised = latinSpelling(original);
  const std::string_view utf8 = romanised;
  changed = romanised != original;
  std::string out;
  // Characters no plain table knows (Latin letters such as ǎ or ơ), spelled by ICU a run at a
  // time, so the transliteration sees them in their context.
  std::string run;
  auto spellRun = [&] {
    if (run.empty()) return;
    const std::string spelled = latinAscii(run);
    for (size_t i = 0; i < spelled.size();) {
      const Utf8Character c = decodeUtf8(std::string_view(spelled).substr(i));
      i += c.length;
      // What ICU could not spell is no letter an item can hold.
      const bool ascii = c.status == Utf8Character::kWhole && c.code < 128;
      out += ascii ? storableAscii(static_cast<char>(std::toupper(static_cast<int>(c.code)))) : '?';
    }
    run.clear();
  };
  for (size_t at = 0; at < utf8.size();) {
    const Utf8Character ch = decodeUtf8(utf8.substr(at));
    if (ch.status != Utf8Character::kWhole) {  // not UTF-8 after all: one byte at a time
      ++at;
      out += '?';
      changed = true;
      continue;
    }
    const char32_t cp = ch.code;
    const char* plain = cp < 128 ? nullptr : plainFor(cp, out);
    if (cp >= 128 && !plain) {
      run += utf8.substr(at, ch.length);
      at += ch.length;
      changed = true;
      continue;
    }
    at += ch.length;
    spellRun();
    if (cp < 128) {
      const char c = static_cast<char>(std::toupper(static_cast<int>(cp)));
      const char s = storableAscii(c);
      changed = changed || s != c;
      out += s;
    } else {
      out += plain;
      changed = true;
    }
  }
  spellRun();
  // No blanks at either end: a name may not begin with one, and a source drops them at the
  // end. Blanks inside stay: addresses line up postal codes with them.
  const size_t from = out.find_first_not_of(' ');
  if (from == std::string::npos) return "";
  std::string tidy = out.substr(from, out.find_last_not_of(' ') - from + 1);
  return tidy;
}

}  // namespace kvmr::tool
