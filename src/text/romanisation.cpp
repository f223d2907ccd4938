#include "text/romanisation.hpp"

#include <dlfcn.h>
#include <unicode/uvernum.h>

#include <algorithm>
#include <string>
#include <vector>

#include "text/cp437.hpp"

namespace kvmr {

namespace {

bool isAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return (c & 0x80) == 0; });
}

// The text's code points; a byte that is no UTF-8 as U+FFFD, with the bytes it stands for.
struct Point {
  char32_t code;
  size_t at, length;
};
std::vector<Point> pointsOf(std::string_view utf8) {
  std::vector<Point> points;
  for (size_t at = 0; at < utf8.size();) {
    const Utf8Character c = decodeUtf8(utf8.substr(at));
    const size_t length = c.status == Utf8Character::kWhole ? c.length : 1;
    points.push_back({c.status == Utf8Character::kWhole ? c.code : U'\uFFFD', at, length});
    at += length;
  }
  return points;
}

std::u16string utf16Of(std::string_view utf8) {
  std::u16string out;
  for (const Point& p : pointsOf(utf8)) {
    if (p.code >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((p.code - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((p.code - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(p.code);
    }
  }
  return out;
}

std::string utf8Of(std::u16string_view utf16) {
  std::string out;
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[++i] - 0xDC00);
    out += utf8Encode(c);
  }
  return out;
}

UTransliterator* transliteratorFor(IcuCalls& icu, RomanisationRules rules) {
  // The middle dot BGN/PCGN puts between two letters that would read as one (Т·С) goes: it
  // is no letter an item holds. Any-Latin then spells what the rules leave (a final ي).
  static const char* const kIds[kRomanisationRulesCount] = {
      "NFKC; Russian-Latin/BGN; [\\u00B7] Remove; Any-Latin; Latin-ASCII",
      "NFKC; Ukrainian-Latin/BGN; [\\u00B7] Remove; Any-Latin; Latin-ASCII",
      "NFKC; Belarusian-Latin/BGN; [\\u00B7] Remove; Any-Latin; Latin-ASCII",
      "NFKC; Greek-Latin/UNGEGN; Any-Latin; Latin-ASCII",
      "NFKC; Arabic-Latin/BGN; Any-Latin; Latin-ASCII",
      "NFKC; Hebrew-Latin/BGN; Any-Latin; Latin-ASCII",
      "NFKC; Armenian-Latin/BGN; Any-Latin; Latin-ASCII",
      "NFKC; Georgian-Latin/BGN; Any-Latin; Latin-ASCII",
      "NFKC; Any-Latin; Latin-ASCII",
  };
  if (!icu.tried[rules]) {
    icu.tried[rules] = true;
    const std::u16string id = utf16Of(kIds[rules]);
    UParseError where;
    UErrorCode error = U_ZERO_ERROR;
    UTransliterator* t =
        icu.open(reinterpret_cast<const UChar*>(id.data()), static_cast<int32_t>(id.size()),
                 UTRANS_FORWARD, nullptr, 0, &where, &error);
    icu.made[rules] = U_FAILURE(error) ? nullptr : t;
  }
  if (icu.made[rules]) return icu.made[rules];
  // An ICU without these rules still spells the run, as Any-Latin does.
  return rules == kAnyLatinRules ? nullptr : transliteratorFor(icu, kAnyLatinRules);
}

std::string spelledBy(IcuCalls& icu, RomanisationRules rules, std::string_view utf8) {
  UTransliterator* t = transliteratorFor(icu, rules);
  if (!t) return std::string(utf8);
  std::u16string text = utf16Of(utf8);
  // Room for what the rules make of it (one letter may give four), more where it is short.
  for (size_t room = text.size() * 4 + 16;; room *= 2) {
    std::u16string buffer = text;
    buffer.resize(room);
    auto length = static_cast<int32_t>(text.size());
    int32_t limit = length;
    UErrorCode error = U_ZERO_ERROR;
    icu.transliterate(t, reinterpret_cast<UChar*>(buffer.data()), &length,
                      static_cast<int32_t>(room), 0, &limit, &error);
    if (error == U_BUFFER_OVERFLOW_ERROR && room < (size_t{1} << 24)) continue;
    if (U_FAILURE(error)) return std::string(utf8);
    buffer.resize(static_cast<size_t>(length));
    return utf8Of(buffer);
  }
}

bool isAnyOf(char32_t c, std::u32string_view letters) {
  return letters.find(c) != std::u32string_view::npos;
}

// Which of the three languages a run of Cyrillic is in, by the letters only one or two of
// them have: і ї є ґ Ukrainian, ў (or і beside ы э ё) Belarusian; Russian otherwise.
RomanisationRules cyrillicRules(std::u32string_view run) {
  bool ukrainian = false, belarusian = false, i = false, russianVowel = false;
  for (char32_t c : run) {
    ukrainian = ukrainian || isAnyOf(c, U"їЇєЄґҐ");
    belarusian = belarusian || isAnyOf(c, U"ўЎ");
    i = i || isAnyOf(c, U"іІ");
    russianVowel = russianVowel || isAnyOf(c, U"ыЫэЭёЁ");
  }
  if (ukrainian) return kUkrainianRules;
  if (belarusian || (i && russianVowel)) return kBelarusianRules;
  return i ? kUkrainianRules : kRussianRules;
}

RomanisationRules rulesFor(UScriptCode script, std::u32string_view run) {
  switch (script) {
    case USCRIPT_CYRILLIC:
      return cyrillicRules(run);
    case USCRIPT_GREEK:
      return kGreekRules;
    case USCRIPT_ARABIC:
      return kArabicRules;
    case USCRIPT_HEBREW:
      return kHebrewRules;
    case USCRIPT_ARMENIAN:
      return kArmenianRules;
    case USCRIPT_GEORGIAN:
      return kGeorgianRules;
    default:
      return kAnyLatinRules;
  }
}

// Scripts whose runs Any-Latin spells together, as one name may mix them (kanji and kana).
UScriptCode runScript(IcuCalls& icu, char32_t c) {
  UErrorCode error = U_ZERO_ERROR;
  const UScriptCode script = icu.getScript(static_cast<UChar32>(c), &error);
  if (U_FAILURE(error) || c == U'\uFFFD') return USCRIPT_COMMON;
  switch (script) {
    case USCRIPT_CYRILLIC:
    case USCRIPT_GREEK:
    case USCRIPT_ARABIC:
    case USCRIPT_HEBREW:
    case USCRIPT_ARMENIAN:
    case USCRIPT_GEORGIAN:
    case USCRIPT_LATIN:
    case USCRIPT_COMMON:
    case USCRIPT_INHERITED:
      return script;
    default:
      return USCRIPT_UNKNOWN;
  }
}

// A letter no rules know (Khmer, Cherokee, Tifinagh, Ҷ), spelled from its name in Unicode:
// KHMER LETTER KHA as KHA, CYRILLIC CAPITAL LETTER CHE WITH DESCENDER as CHE, a vowel sign
// as its vowel. Signs that only join letters (a virama) are no sound of their own.
std::string spelledFromName(IcuCalls& icu, UChar32 c) {
  char buffer[128];
  UErrorCode error = U_ZERO_ERROR;
  const int32_t length = icu.charName(c, U_UNICODE_CHAR_NAME, buffer, sizeof buffer, &error);
  if (U_FAILURE(error) || length <= 0) return "";
  std::string name(buffer, static_cast<size_t>(std::min<int32_t>(length, sizeof buffer - 1)));
  std::string sound;
  for (const char* word : {" LETTER ", " SYLLABLE ", " INDEPENDENT VOWEL ", " VOWEL SIGN "}) {
    const size_t at = name.find(word);
    if (at != std::string::npos) {
      sound = name.substr(at + std::string_view(word).size());
      break;
    }
  }
  if (sound.empty()) return "";
  sound = sound.substr(0, std::min(sound.find(" WITH "), sound.find('-')));
  // Lao tells two letters of one sound apart by their tone class: SO TAM, SO SUNG.
  if (sound.ends_with(" TAM") || sound.ends_with(" SUNG")) sound.resize(sound.rfind(' '));
  sound = sound.substr(sound.rfind(' ') + 1);  // CHILLU NN, KASHMIRI YEH: the sound is last
  // Sinhala names its letters KAYANNA, AYANNA; Tifinagh YA, YAT, YAGH.
  if (sound.size() > 5 && sound.ends_with("YANNA")) sound.resize(sound.size() - 5);
  if (name.starts_with("TIFINAGH ") && sound.size() > 1 && sound[0] == 'Y')
    sound.erase(0, sound.size() > 2 && sound[1] == 'A' ? 2 : 1);
  if (sound == "SCHWA") sound = "A";
  for (char& ch : sound)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return sound;
}

// What the rules left beyond ASCII, spelled: letters from their names, a dash as '-', other
// signs gone.
std::string withoutLeftovers(IcuCalls& icu, const std::string& spelled) {
  if (isAscii(spelled)) return spelled;
  std::string out;
  for (const Point& p : pointsOf(spelled)) {
    const auto c = static_cast<UChar32>(p.code);
    if (p.code < 128)
      out += static_cast<char>(p.code);
    else if (icu.isAlpha(c) || (U_MASK(icu.charType(c)) & U_GC_M_MASK) != 0)
      out += spelledFromName(icu, c);
    else if (icu.charType(c) == U_DASH_PUNCTUATION)
      out += '-';
  }
  return out;
}

}  // namespace

std::string latinAsciiBy(IcuCalls& icu, std::string_view utf8) {
  return spelledBy(icu, kAnyLatinRules, utf8);
}

std::string latinSpellingBy(IcuCalls& icu, std::string_view utf8) {
  if (isAscii(utf8)) return std::string(utf8);
  struct Scripted {
    Point point;
    UScriptCode script;
  };
  std::vector<Scripted> points;
  for (const Point& p : pointsOf(utf8)) points.push_back({p, runScript(icu, p.code)});
  const auto outsideRuns = [](UScriptCode s) {
    return s == USCRIPT_LATIN || s == USCRIPT_COMMON || s == USCRIPT_INHERITED;
  };
  std::string out;
  for (size_t p = 0; p < points.size();) {
    const UScriptCode script = points[p].script;
    if (outsideRuns(script)) {
      out.append(utf8.substr(points[p].point.at, points[p].point.length));
      ++p;
      continue;
    }
    // The run: up to its script's last letter before another script, or the end.
    size_t end = p + 1;
    for (size_t q = p + 1; q < points.size(); ++q) {
      if (points[q].script == script)
        end = q + 1;
      else if (points[q].script != USCRIPT_COMMON && points[q].script != USCRIPT_INHERITED)
        break;
    }
    // Marks that follow the run's last letter belong to it.
    while (end < points.size() && points[end].script == USCRIPT_INHERITED) ++end;
    std::u32string letters;
    for (size_t q = p; q < end; ++q) letters += points[q].point.code;
    const size_t from = points[p].point.at;
    const size_t to = points[end - 1].point.at + points[end - 1].point.length;
    out += withoutLeftovers(
        icu, spelledBy(icu, rulesFor(script, letters), utf8.substr(from, to - from)));
    p = end;
  }
  return out;
}

namespace {

#define KVMR_NAME_OF(f) KVMR_NAME_OF_RENAMED(f)
#define KVMR_NAME_OF_RENAMED(f) #f

template <typename F>
bool loadedCall(void* library, const char* name, F& call) {
  call = reinterpret_cast<F>(dlsym(library, name));
  return call != nullptr;
}

}  // namespace

IcuCalls* loadedIcu() {
  static IcuCalls* const kLoaded = []() -> IcuCalls* {
    // The ICU the program was built with; its names carry its version (utrans_openU_72).
    void* library = dlopen("libicui18n.so." U_ICU_VERSION_SHORT, RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    static IcuCalls calls;
    const bool all = loadedCall(library, KVMR_NAME_OF(uscript_getScript), calls.getScript) &&
                     loadedCall(library, KVMR_NAME_OF(u_charName), calls.charName) &&
                     loadedCall(library, KVMR_NAME_OF(u_isalpha), calls.isAlpha) &&
                     loadedCall(library, KVMR_NAME_OF(u_charType), calls.charType) &&
                     loadedCall(library, KVMR_NAME_OF(utrans_openU), calls.open) &&
                     loadedCall(library, KVMR_NAME_OF(utrans_transUChars), calls.transliterate);
    return all ? &calls : nullptr;
  }();
  return kLoaded;
}

}  // namespace kvmr
