#include "text/transliteration.hpp"

#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace kvmr {

namespace {

using TransliteratorPtr = std::unique_ptr<icu::Transliterator>;

TransliteratorPtr made(const char* id) {
  UErrorCode error = U_ZERO_ERROR;
  TransliteratorPtr t(icu::Transliterator::createInstance(id, UTRANS_FORWARD, error));
  return U_FAILURE(error) ? nullptr : std::move(t);
}

std::string spelledBy(const icu::Transliterator* t, std::string_view utf8) {
  if (!t) return std::string(utf8);
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  t->transliterate(text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

// The romanisations, by what a run is written in.
enum Rules {
  kRussian,
  kUkrainian,
  kBelarusian,
  kGreek,
  kArabic,
  kHebrew,
  kArmenian,
  kGeorgian,
  kAnyOther,
  kRulesCount
};

const icu::Transliterator* transliteratorFor(Rules rules) {
  // Each made once, when first needed: building the rules takes far longer than using them.
  // The middle dot BGN/PCGN puts between two letters that would read as one (Т·С) goes: it
  // is no letter an item holds. Any-Latin then spells what the rules leave (a final ي).
  static const char* const kIds[kRulesCount] = {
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
  static TransliteratorPtr kept[kRulesCount];
  static bool tried[kRulesCount] = {};
  if (!tried[rules]) {
    tried[rules] = true;
    kept[rules] = made(kIds[rules]);
  }
  if (kept[rules]) return kept[rules].get();
  // An ICU without these rules still spells the run, as Any-Latin does.
  return rules == kAnyOther ? nullptr : transliteratorFor(kAnyOther);
}

bool isAnyOf(char32_t c, std::u32string_view letters) {
  return letters.find(c) != std::u32string_view::npos;
}

// Which of the three languages a run of Cyrillic is in, by the letters only one or two of
// them have: і ї є ґ Ukrainian, ў (or і beside ы э ё) Belarusian; Russian otherwise.
Rules cyrillicRules(std::u32string_view run) {
  bool ukrainian = false, belarusian = false, i = false, russianVowel = false;
  for (char32_t c : run) {
    ukrainian = ukrainian || isAnyOf(c, U"їЇєЄґҐ");
    belarusian = belarusian || isAnyOf(c, U"ўЎ");
    i = i || isAnyOf(c, U"іІ");
    russianVowel = russianVowel || isAnyOf(c, U"ыЫэЭёЁ");
  }
  if (ukrainian) return kUkrainian;
  if (belarusian || (i && russianVowel)) return kBelarusian;
  return i ? kUkrainian : kRussian;
}

Rules rulesFor(UScriptCode script, std::u32string_view run) {
  switch (script) {
    case USCRIPT_CYRILLIC:
      return cyrillicRules(run);
    case USCRIPT_GREEK:
      return kGreek;
    case USCRIPT_ARABIC:
      return kArabic;
    case USCRIPT_HEBREW:
      return kHebrew;
    case USCRIPT_ARMENIAN:
      return kArmenian;
    case USCRIPT_GEORGIAN:
      return kGeorgian;
    default:
      return kAnyOther;
  }
}

UScriptCode scriptOf(char32_t c) {
  UErrorCode error = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(static_cast<UChar32>(c), &error);
  return U_FAILURE(error) ? USCRIPT_COMMON : script;
}

// Scripts whose runs Any-Latin spells together, as one name may mix them (kanji and kana).
UScriptCode runScript(UScriptCode script) {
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
std::string spelledFromName(UChar32 c) {
  char buffer[128];
  UErrorCode error = U_ZERO_ERROR;
  const int32_t length = u_charName(c, U_UNICODE_CHAR_NAME, buffer, sizeof buffer, &error);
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
std::string withoutLeftovers(const std::string& spelled) {
  if (std::all_of(spelled.begin(), spelled.end(), [](char c) { return (c & 0x80) == 0; }))
    return spelled;
  std::string out;
  const auto size = static_cast<int32_t>(spelled.size());
  for (int32_t i = 0; i < size;) {
    const int32_t at = i;
    UChar32 c = 0;
    U8_NEXT(spelled.data(), i, size, c);
    if (c >= 0 && c < 128) {
      out += static_cast<char>(c);
    } else if (c >= 0 && (u_isalpha(c) || (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0)) {
      out += spelledFromName(c);
    } else if (c >= 0 && u_charType(c) == U_DASH_PUNCTUATION) {
      out += '-';
    } else if (c < 0) {
      out.append(spelled, static_cast<size_t>(at), static_cast<size_t>(i - at));
    }
  }
  return out;
}

}  // namespace

std::string latinAscii(std::string_view utf8) {
  return spelledBy(transliteratorFor(kAnyOther), utf8);
}

std::string latinSpelling(std::string_view utf8) {
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) == 0; }))
    return std::string(utf8);
  // The text as code points, each with the byte it starts at; a byte that is no UTF-8 counts
  // as a sign of no script, so it stays where it was.
  struct Point {
    char32_t code;
    size_t at, length;
    UScriptCode script;
  };
  std::vector<Point> points;
  const auto size = static_cast<int32_t>(utf8.size());
  for (int32_t i = 0; i < size;) {
    const int32_t at = i;
    UChar32 c = 0;
    U8_NEXT(utf8.data(), i, size, c);
    const UScriptCode script =
        c < 0 ? USCRIPT_COMMON : runScript(scriptOf(static_cast<char32_t>(c)));
    points.push_back({c < 0 ? U'\uFFFD' : static_cast<char32_t>(c), static_cast<size_t>(at),
                      static_cast<size_t>(i - at), script});
  }
  std::string out;
  for (size_t p = 0; p < points.size();) {
    const UScriptCode script = points[p].script;
    if (script == USCRIPT_LATIN || script == USCRIPT_COMMON || script == USCRIPT_INHERITED) {
      out.append(utf8.substr(points[p].at, points[p].length));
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
    for (size_t q = p; q < end; ++q) letters += points[q].code;
    const size_t from = points[p].at, to = points[end - 1].at + points[end - 1].length;
    out += withoutLeftovers(
        spelledBy(transliteratorFor(rulesFor(script, letters)), utf8.substr(from, to - from)));
    p = end;
  }
  return out;
}

}  // namespace kvmr
