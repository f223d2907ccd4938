// The names are read once, when a country is first looked up: every available locale's
// table of territories, each name spelled as an item holds it, so that a country is known
// however the import spelled it.

#include "tool/exchange/country_names.hpp"

#include <unicode/locid.h>
#include <unicode/udata.h>
#include <unicode/uloc.h>
#include <unicode/ures.h>
#include <unicode/ustring.h>

#include <map>
#include <memory>
#include <string>

#include "tool/exchange/text_fit.hpp"

namespace kvmr::tool {

namespace {

// Where CLDR's English name is not the one an envelope shows (or one this program filed
// under before), the name to file under.
const char* const kEnglishNames[][2] = {
    {"HK", "HONG KONG"},
    {"MO", "MACAO"},
    {"PS", "PALESTINE"},
    {"MM", "MYANMAR"},
    {"CD", "DEMOCRATIC REPUBLIC OF THE CONGO"},
    {"CG", "REPUBLIC OF THE CONGO"},
    {"TR", "TURKEY"},
    {"VA", "VATICAN CITY"},
    {"FM", "MICRONESIA"},
};

using Resource = std::unique_ptr<UResourceBundle, void (*)(UResourceBundle*)>;

Resource opened(UResourceBundle* r) { return Resource(r, ures_close); }

std::string utf8Of(const UChar* text, int32_t length) {
  std::string out;
  icu::UnicodeString(text, length).toUTF8String(out);
  return out;
}

std::string storable(const std::string& utf8) {
  bool changed = false;
  return storableText(utf8, changed);
}

// CLDR writes "Bosnia & Herzegovina", "St. Lucia": an envelope spells them out.
std::string spelledOut(std::string s) {
  for (size_t at; (at = s.find(" & ")) != std::string::npos;) s.replace(at, 3, " AND ");
  if (s.starts_with("ST. ")) s.replace(0, 4, "SAINT ");
  return s;
}

bool isCountryCode(const std::string& key) {
  return key.size() == 2 && key[0] >= 'A' && key[0] <= 'Z' && key[1] >= 'A' && key[1] <= 'Z' &&
         key != "ZZ" && key != "EU" && key != "EZ" && key != "UN" && key != "QO";
}

struct Names {
  std::map<std::string, std::string> english;  // code -> name to file under
  std::map<std::string, std::string> byName;   // spelling -> code, "" for two countries
  void add(const std::string& spelling, const std::string& code) {
    if (spelling.size() < 2) return;
    const auto [at, added] = byName.emplace(spelling, code);
    if (!added && at->second != code) at->second.clear();
  }
};

// Each name in one locale's table of territories (its own names, not those it inherits),
// alternative forms (CZ%variant, GB%short) included.
void addLocale(const char* locale, Names& names, bool englishFirst,
               std::map<std::string, std::string>& spellings) {
  UErrorCode error = U_ZERO_ERROR;
  const Resource bundle =
      opened(ures_openDirect(U_ICUDATA_NAME U_TREE_SEPARATOR_STRING "region", locale, &error));
  if (U_FAILURE(error)) return;
  const Resource table = opened(ures_getByKey(bundle.get(), "Countries", nullptr, &error));
  if (U_FAILURE(error)) return;
  while (ures_hasNext(table.get())) {
    const char* key = nullptr;
    int32_t length = 0;
    UErrorCode itemError = U_ZERO_ERROR;
    const UChar* text = ures_getNextString(table.get(), &length, &key, &itemError);
    if (U_FAILURE(itemError) || !key) continue;
    const std::string full(key);
    const std::string code = full.substr(0, full.find('%'));
    if (!isCountryCode(code)) continue;
    std::string raw = utf8Of(text, length);
    // Most locales share most of their names with some other: each is spelled once.
    auto [spelt, added] = spellings.emplace(std::move(raw), std::string());
    if (added) spelt->second = storable(spelt->first);
    const std::string& spelling = spelt->second;
    const std::string envelope = spelledOut(spelling);
    if (englishFirst && full == code && !names.english.count(code)) names.english[code] = envelope;
    names.add(spelling, code);
    names.add(envelope, code);
    if (spelling.starts_with("THE ")) names.add(spelling.substr(4), code);
  }
}

// A code's English name, and the English spellings, names and codes: a table of its own,
// because what it says of them is what the table of every locale says too (English
// spellings win over other languages', English names and codes over everything), and one
// locale is read in a moment where all of them take a third of a second.
void addEnglish(Names& n, std::map<std::string, std::string>& spellings) {
  for (const auto& [code, name] : kEnglishNames) n.english[code] = name;
  addLocale("en", n, true, spellings);
}

void addEnglishNamesAndCodes(Names& n) {
  for (const auto& [code, name] : n.english) {
    n.byName[name] = code;
    n.byName[code] = code;
  }
}

const Names& englishNames() {
  static const Names kNames = [] {
    Names n;
    std::map<std::string, std::string> spellings;
    addEnglish(n, spellings);
    addEnglishNamesAndCodes(n);
    return n;
  }();
  return kNames;
}

const Names& allNames() {
  static const Names kNames = [] {
    Names n;
    std::map<std::string, std::string> spellings;  // CLDR's -> as an item holds it
    addEnglish(n, spellings);
    // English spellings are what most address books write: they are not lost to a
    // language that spells another country alike.
    std::map<std::string, std::string> english = n.byName;
    for (int32_t i = 0, count = uloc_countAvailable(); i < count; ++i)
      if (std::string(uloc_getAvailable(i)) != "en")
        addLocale(uloc_getAvailable(i), n, false, spellings);
    for (const auto& [spelling, code] : english)
      if (!code.empty()) n.byName[spelling] = code;
    addEnglishNamesAndCodes(n);
    for (const auto& [code, name] : n.english) {
      // A name goes before a three-letter code: مصر spelled MSR is Egypt, not Montserrat.
      const char* three = uloc_getISO3Country(("und_" + code).c_str());
      if (three && *three) n.byName.emplace(three, code);
    }
    return n;
  }();
  return kNames;
}

}  // namespace

std::string englishCountryName(std::string_view country) {
  const std::string key(country);
  const Names& e = englishNames();
  const Names& n = e.byName.count(key) ? e : allNames();
  const auto at = n.byName.find(key);
  if (at == n.byName.end() || at->second.empty()) return "";
  const auto name = n.english.find(at->second);
  return name == n.english.end() ? "" : name->second;
}

}  // namespace kvmr::tool
