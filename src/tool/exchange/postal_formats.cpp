// Postal conventions of the countries an address book commonly holds. Each writes one
// locality line (the United Kingdom and Ireland put the postcode on a line of its own); a
// region the country's post does not use follows the town after a comma, so it is kept and
// read back without being taken for a street.

#include "tool/exchange/postal_formats.hpp"

#include <algorithm>
#include <regex>

#include "tool/exchange/country_names.hpp"
#include "tool/exchange/text_fit.hpp"

namespace kvmr::tool {

namespace {

enum class Style {
  kPostalFirst,  // 80331 MUENCHEN
  kItaly,        // 00144 ROMA RM
  kBritish,      // LONDON SW1A 1AA (the postcode may also have a line of its own)
  kCodeRegion,   // OTTAWA ON  K1A 0B1, SYDNEY NSW 2000: a region code before the postal code
  kPostalLast,   // DUNEDIN 9016, CHIYODA-KU, TOKYO 100-0001, AMHERST MA 01002
};

struct Rule {
  const char* names;  // separated by '|'
  Style style;
  const char* postal;           // the postal code's pattern
  const char* regions = "";     // kCodeRegion: "CODE=NAME|..." of the regions
  const char* separator = " ";  // before the postal code of kPostalLast and kCodeRegion
};

const Rule kRules[] = {
    {"GERMANY|DEUTSCHLAND", Style::kPostalFirst, "\\d{5}"},
    {"AUSTRIA|OESTERREICH", Style::kPostalFirst, "\\d{4}"},
    {"SWITZERLAND|SCHWEIZ|SUISSE|SVIZZERA", Style::kPostalFirst, "\\d{4}"},
    {"LIECHTENSTEIN", Style::kPostalFirst, "\\d{4}"},
    {"FRANCE", Style::kPostalFirst, "\\d{5}"},
    {"MONACO", Style::kPostalFirst, "\\d{5}"},
    {"LUXEMBOURG", Style::kPostalFirst, "(L-)?\\d{4}"},
    {"SPAIN|ESPANA", Style::kPostalFirst, "\\d{5}"},
    {"PORTUGAL", Style::kPostalFirst, "\\d{4}-\\d{3}"},
    {"NETHERLANDS|THE NETHERLANDS|NEDERLAND|HOLLAND", Style::kPostalFirst, "\\d{4} ?[A-Z]{2}"},
    {"BELGIUM|BELGIQUE|BELGIE|BELGIEN", Style::kPostalFirst, "\\d{4}"},
    {"DENMARK|DANMARK", Style::kPostalFirst, "\\d{4}"},
    {"NORWAY|NORGE", Style::kPostalFirst, "\\d{4}"},
    {"SWEDEN|SVERIGE", Style::kPostalFirst, "\\d{3} ?\\d{2}"},
    {"FINLAND|SUOMI", Style::kPostalFirst, "\\d{5}"},
    {"ICELAND|ISLAND", Style::kPostalFirst, "\\d{3}"},
    {"POLAND|POLSKA", Style::kPostalFirst, "\\d{2}-\\d{3}"},
    {"CZECHIA|CZECH REPUBLIC", Style::kPostalFirst, "\\d{3} ?\\d{2}"},
    {"ITALY|ITALIA", Style::kItaly, "\\d{5}"},
    {"UNITED KINGDOM|GREAT BRITAIN|ENGLAND|SCOTLAND|WALES|NORTHERN IRELAND", Style::kBritish,
     "[A-Z]{1,2}\\d[A-Z\\d]? ?\\d[A-Z]{2}"},
    {"IRELAND|EIRE", Style::kBritish, "[A-Z]\\d[\\dW] ?[A-Z\\d]{4}"},
    // The province as the address book gives it, after a comma: TORONTO, ONTARIO  M4Y 2B4.
    {"CANADA", Style::kCodeRegion, "[A-Z]\\d[A-Z] ?\\d[A-Z]\\d", "", "  "},
    {"AUSTRALIA", Style::kCodeRegion, "\\d{4}",
     "ACT=AUSTRALIAN CAPITAL TERRITORY|NSW=NEW SOUTH WALES|NT=NORTHERN TERRITORY|QLD=QUEENSLAND|"
     "SA=SOUTH AUSTRALIA|TAS=TASMANIA|VIC=VICTORIA|WA=WESTERN AUSTRALIA"},
    {"NEW ZEALAND|AOTEAROA", Style::kPostalLast, "\\d{4}"},
    {"JAPAN|NIPPON", Style::kPostalLast, "\\d{3}-?\\d{4}"},
    {"UNITED STATES", Style::kPostalLast, "\\d{5}(-?\\d{4})?"},
};

const char* const kUnitedStates[] = {
    "US", "USA", "U.S.", "U.S.A.", "U S A", "UNITED STATES", "UNITED STATES OF AMERICA", "AMERICA"};

// Countries address books write as codes; an edition's country needs more than 3 letters.
const char* const kCountryCodes[][2] = {
    {"UK", "UNITED KINGDOM"},
    {"GB", "UNITED KINGDOM"},
    {"GBR", "UNITED KINGDOM"},
    {"CA", "CANADA"},
    {"CAN", "CANADA"},
    {"AU", "AUSTRALIA"},
    {"AUS", "AUSTRALIA"},
    {"NZ", "NEW ZEALAND"},
    {"NZL", "NEW ZEALAND"},
    {"DE", "GERMANY"},
    {"DEU", "GERMANY"},
    {"FR", "FRANCE"},
    {"FRA", "FRANCE"},
    {"IT", "ITALY"},
    {"ES", "SPAIN"},
    {"NL", "NETHERLANDS"},
    {"BE", "BELGIUM"},
    {"CH", "SWITZERLAND"},
    {"AT", "AUSTRIA"},
    {"SE", "SWEDEN"},
    {"NO", "NORWAY"},
    {"DK", "DENMARK"},
    {"FI", "FINLAND"},
    {"IE", "IRELAND"},
    {"PL", "POLAND"},
    {"PT", "PORTUGAL"},
    {"JP", "JAPAN"},
    {"CN", "CHINA"},
    {"IN", "INDIA"},
    {"MX", "MEXICO"},
    {"BR", "BRAZIL"},
    {"RU", "RUSSIA"},
    {"ZA", "SOUTH AFRICA"},
    {"IL", "ISRAEL"},
    {"CZ", "CZECHIA"},
    {"GR", "GREECE"},
    {"UAE", "UNITED ARAB EMIRATES"},
    {"ROK", "SOUTH KOREA"},
    {"KR", "SOUTH KOREA"},
};

// Countries in their own language (as an address book at home writes them) and other names
// of one country: an edition files each country under one name, the English one.
const char* const kOtherNames[][2] = {
    {"DEUTSCHLAND", "GERMANY"},    {"OESTERREICH", "AUSTRIA"},
    {"SCHWEIZ", "SWITZERLAND"},    {"SUISSE", "SWITZERLAND"},
    {"SVIZZERA", "SWITZERLAND"},   {"ESPANA", "SPAIN"},
    {"NEDERLAND", "NETHERLANDS"},  {"THE NETHERLANDS", "NETHERLANDS"},
    {"HOLLAND", "NETHERLANDS"},    {"BELGIQUE", "BELGIUM"},
    {"BELGIE", "BELGIUM"},         {"BELGIEN", "BELGIUM"},
    {"DANMARK", "DENMARK"},        {"NORGE", "NORWAY"},
    {"SVERIGE", "SWEDEN"},         {"SUOMI", "FINLAND"},
    {"ISLAND", "ICELAND"},         {"POLSKA", "POLAND"},
    {"CZECH REPUBLIC", "CZECHIA"}, {"ITALIA", "ITALY"},
    {"EIRE", "IRELAND"},           {"NIPPON", "JAPAN"},
    {"AOTEAROA", "NEW ZEALAND"},   {"GREAT BRITAIN", "UNITED KINGDOM"},
};

std::vector<std::string_view> split(std::string_view s, char separator) {
  std::vector<std::string_view> out;
  for (size_t at = 0;;) {
    const size_t end = s.find(separator, at);
    out.push_back(s.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos) return out;
    at = end + 1;
  }
}

const Rule* ruleFor(std::string_view country) {
  for (const auto& r : kRules)
    for (std::string_view name : split(r.names, '|'))
      if (name == country) return &r;
  return nullptr;
}

std::string trimmedBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

bool isPostal(const Rule& r, std::string_view text) {
  // Compiled once: an import or an export asks for every address.
  static const std::vector<std::regex> patterns = [] {
    std::vector<std::regex> all;
    for (const auto& rule : kRules) all.emplace_back(rule.postal);
    return all;
  }();
  return std::regex_match(text.begin(), text.end(), patterns[static_cast<size_t>(&r - kRules)]);
}

bool hasDigit(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A region's code where the rule has one for its name; the region itself otherwise.
std::string regionCode(const Rule& r, const std::string& region) {
  for (std::string_view pair : split(r.regions, '|')) {
    const size_t eq = pair.find('=');
    if (eq == std::string_view::npos) continue;
    if (pair.substr(0, eq) == region || pair.substr(eq + 1) == region)
      return std::string(pair.substr(0, eq));
  }
  return region;
}

bool isRegionCode(const Rule& r, std::string_view word) {
  for (std::string_view pair : split(r.regions, '|'))
    if (pair.substr(0, pair.find('=')) == word) return true;
  return false;
}

std::string withRegionAfterComma(const std::string& line, const std::string& region) {
  if (region.empty()) return line;
  return line.empty() ? region : line + ", " + region;
}

// "TOWN, REGION" taken apart at its last comma.
void splitRegionAfterComma(const std::string& line, LocalityParts& parts) {
  const size_t comma = line.rfind(", ");
  if (comma == std::string::npos) {
    parts.locality = line;
    return;
  }
  parts.locality = trimmedBlanks(line.substr(0, comma));
  parts.region = trimmedBlanks(line.substr(comma + 2));
}

// The postal code at the end of a line, one or two words long; `rest` is what comes before.
bool postalAtEnd(const Rule& r, const std::string& line, std::string& postal, std::string& rest) {
  for (size_t words = 2; words >= 1; --words) {
    size_t cut = line.size();
    for (size_t w = 0; w < words && cut != std::string::npos; ++w)
      cut = cut == 0 ? std::string::npos : line.rfind(' ', cut - 1);
    const std::string tail = trimmedBlanks(cut == std::string::npos ? line : line.substr(cut));
    if (isPostal(r, tail)) {
      postal = tail;
      rest = cut == std::string::npos ? "" : trimmedBlanks(line.substr(0, cut));
      return true;
    }
  }
  return false;
}

}  // namespace

bool knowsCountry(std::string_view country) { return ruleFor(country) != nullptr; }

bool namesUnitedStates(std::string_view country) {
  return std::any_of(std::begin(kUnitedStates), std::end(kUnitedStates),
                     [&](const char* us) { return country == us; });
}

std::string countryName(std::string_view country) {
  if (namesUnitedStates(country)) return "UNITED STATES";
  for (const auto& [code, name] : kCountryCodes)
    if (country == code) return name;
  for (const auto& [other, name] : kOtherNames)
    if (country == other) return name;
  // Any other language or script, and any other code, as the locales name them.
  if (std::string english = englishCountryName(country); !english.empty()) return english;
  return std::string(country);
}

bool namesCountry(std::string_view country) {
  const std::string name = countryName(country);
  return name != country || knowsCountry(name);
}

std::vector<std::string> localityLines(std::string_view country, const LocalityParts& p) {
  if (p.empty()) return {};
  const Rule* r = ruleFor(country);
  if (!r) return {joinedWords({p.locality, p.region, p.postalCode})};
  switch (r->style) {
    case Style::kPostalFirst:
      return {withRegionAfterComma(joinedWords({p.postalCode, p.locality}), p.region)};
    case Style::kItaly:
      // The province's two letters follow the town; a region's name goes after a comma.
      if (p.region.size() == 2) return {joinedWords({p.postalCode, p.locality, p.region})};
      return {withRegionAfterComma(joinedWords({p.postalCode, p.locality}), p.region)};
    case Style::kBritish:
      return {joinedWords({withRegionAfterComma(p.locality, p.region), p.postalCode})};
    case Style::kCodeRegion: {
      const std::string region = regionCode(*r, p.region);
      std::string line = isRegionCode(*r, region) ? joinedWords({p.locality, region})
                                                  : withRegionAfterComma(p.locality, region);
      if (!p.postalCode.empty()) line += (line.empty() ? "" : r->separator) + p.postalCode;
      return {line};
    }
    case Style::kPostalLast: {
      const bool us = std::string_view(r->names) == "UNITED STATES";
      std::string line =
          us ? joinedWords({p.locality, p.region}) : withRegionAfterComma(p.locality, p.region);
      if (!p.postalCode.empty()) line += (line.empty() ? "" : r->separator) + p.postalCode;
      return {line};
    }
  }
  return {};
}

namespace {

// A British locality: the postcode ends the town's line or is a line of its own after it.
LocalityParts britishLocality(const Rule& r, std::vector<std::string>& lines) {
  LocalityParts p;
  std::string line = lines.back();
  lines.pop_back();
  if (isPostal(r, line) && !lines.empty()) {
    p.postalCode = line;
    line = lines.back();
    lines.pop_back();
  } else if (std::string postal, before; postalAtEnd(r, line, postal, before)) {
    p.postalCode = postal;
    line = before;
  }
  splitRegionAfterComma(line, p);
  return p;
}

LocalityParts postalFirstLocality(const Rule& r, const std::string& line) {
  LocalityParts p;
  std::string rest = line;
  // The postal code is the first word (two for the Dutch and Swedish codes), else the
  // first word with a digit in it (D-80331, CH-8001).
  const size_t first = line.find(' ');
  const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
  const std::string one = line.substr(0, first), two = line.substr(0, second);
  if (second != std::string::npos && isPostal(r, two)) {
    p.postalCode = two;
    rest = trimmedBlanks(line.substr(second));
  } else if (first != std::string::npos && (isPostal(r, one) || hasDigit(one))) {
    p.postalCode = one;
    rest = trimmedBlanks(line.substr(first));
  } else if (first == std::string::npos && isPostal(r, line)) {
    p.postalCode = line;
    rest.clear();
  }
  if (r.style == Style::kItaly && rest.find(", ") == std::string::npos) {
    const size_t blank = rest.rfind(' ');
    const std::string last = blank == std::string::npos ? "" : rest.substr(blank + 1);
    if (last.size() == 2 && last[0] >= 'A' && last[0] <= 'Z' && last[1] >= 'A' && last[1] <= 'Z') {
      p.region = last;
      p.locality = trimmedBlanks(rest.substr(0, blank));
      return p;
    }
  }
  splitRegionAfterComma(rest, p);
  return p;
}

LocalityParts postalLastLocality(const Rule& r, const std::string& line) {
  LocalityParts p;
  std::string rest = line;
  if (std::string postal, before; postalAtEnd(r, line, postal, before)) {
    p.postalCode = postal;
    rest = before;
  }
  const size_t blank = rest.rfind(' ');
  const std::string last = blank == std::string::npos ? rest : rest.substr(blank + 1);
  const bool us = std::string_view(r.names) == "UNITED STATES";
  if (rest.find(", ") == std::string::npos && blank != std::string::npos &&
      (us ? last.size() == 2 : isRegionCode(r, last))) {
    p.region = last;
    p.locality = trimmedBlanks(rest.substr(0, blank));
    return p;
  }
  splitRegionAfterComma(rest, p);
  return p;
}

LocalityParts splitLocality(std::string_view country, std::vector<std::string>& lines) {
  if (lines.empty()) return {};
  const Rule* r = ruleFor(country);
  if (!r) {
    LocalityParts p;
    p.locality = lines.back();
    lines.pop_back();
    return p;
  }
  if (r->style == Style::kBritish) return britishLocality(*r, lines);
  const std::string line = lines.back();
  lines.pop_back();
  switch (r->style) {
    case Style::kPostalFirst:
    case Style::kItaly:
      return postalFirstLocality(*r, line);
    case Style::kCodeRegion:
    case Style::kPostalLast:
      return postalLastLocality(*r, line);
    case Style::kBritish:
      break;
  }
  return {};
}

}  // namespace

LocalityParts takeLocality(std::string_view country, std::vector<std::string>& lines) {
  const std::vector<std::string> before = lines;
  LocalityParts p = splitLocality(country, lines);
  if (lines.size() == before.size()) return p;
  // A line is taken apart only where its parts put together give it back: blanks the rules
  // would not write ("TOWN ,  REGION", several after a comma) keep the line whole, as the
  // locality. A British postcode on a line of its own joins the town's line, as it always has.
  const std::string& town = before[lines.size()];
  const std::vector<std::string> rebuilt = localityLines(country, p);
  const std::string expected =
      lines.size() + 2 == before.size() ? joinedWords({town, before.back()}) : town;
  if (rebuilt.size() == 1 && rebuilt.front() == expected) return p;
  lines = before;
  lines.pop_back();
  LocalityParts whole;
  whole.locality = before.back();
  return whole;
}

bool splitUsLocality(std::string_view text, LocalityParts& parts) {
  static const std::regex us("(.+?),? +([A-Z]{2}) +(\\d{5}(-?\\d{4})?)");
  std::match_results<std::string_view::const_iterator> m;
  if (!std::regex_match(text.begin(), text.end(), m, us)) return false;
  parts.locality = trimmedBlanks(std::string_view(&*m[1].first, m[1].length()));
  parts.region = m[2].str();
  parts.postalCode = m[3].str();
  return true;
}

}  // namespace kvmr::tool
