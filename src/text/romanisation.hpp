#pragma once
// Other scripts in Latin letters, by ICU's transliterators, through a table of ICU's C calls:
// the edition tool links them (transliteration.hpp), the browser loads ICU the first time a
// typed letter needs it, so both spell alike and the browser maps no ICU until then.

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utrans.h>

#include <string>
#include <string_view>

namespace kvmr {

// The romanisations, by what a run is written in.
enum RomanisationRules {
  kRussianRules,
  kUkrainianRules,
  kBelarusianRules,
  kGreekRules,
  kArabicRules,
  kHebrewRules,
  kArmenianRules,
  kGeorgianRules,
  kAnyLatinRules,
  kRomanisationRulesCount
};

struct IcuCalls {
  decltype(&uscript_getScript) getScript = nullptr;
  decltype(&u_charName) charName = nullptr;
  decltype(&u_isalpha) isAlpha = nullptr;
  decltype(&u_charType) charType = nullptr;
  decltype(&utrans_openU) open = nullptr;
  decltype(&utrans_transUChars) transliterate = nullptr;
  // Each transliterator made when first needed and kept: making one takes far longer than
  // using it.
  UTransliterator* made[kRomanisationRulesCount] = {};
  bool tried[kRomanisationRulesCount] = {};
};

// `utf8` with each run of another script than Latin spelled in Latin letters and ASCII signs;
// see latinSpelling in transliteration.hpp.
std::string latinSpellingBy(IcuCalls& icu, std::string_view utf8);
// `utf8` through NFKC, Any-Latin and Latin-ASCII whole.
std::string latinAsciiBy(IcuCalls& icu, std::string_view utf8);

// The browser's calls: ICU loaded the first time they are asked for; nullptr when it cannot
// be (then no letter beyond the code page can be spelled).
IcuCalls* loadedIcu();

}  // namespace kvmr
