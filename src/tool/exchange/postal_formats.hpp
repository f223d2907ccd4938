#pragma once
// The locality of a foreign address the way its country's post writes it: which line holds
// the postal code, the town and the region, and in which order. The import writes the lines,
// the exports read the parts back from them, by the same rules.

#include <string>
#include <string_view>
#include <vector>

namespace kvmr::tool {

struct LocalityParts {
  std::string locality, region, postalCode;
  bool empty() const { return locality.empty() && region.empty() && postalCode.empty(); }
};

// Whether some rule knows the country (a name in plain capitals, in English or its own
// language: GERMANY, DEUTSCHLAND, UNITED KINGDOM, ...).
bool knowsCountry(std::string_view country);

// Whether a country (plain capitals) is one of the names of the United States: USA, U.S., ...
bool namesUnitedStates(std::string_view country);
// The country's English name for a code address books write (DE, GBR, U.S.A.) or its name in
// any language (DEUTSCHLAND, ESPANA, RI BEN for 日本), the country itself for any other.
std::string countryName(std::string_view country);
// Whether a text is a country's name or code that this program knows.
bool namesCountry(std::string_view country);

// The lines that hold the locality of an address in `country`, parts in plain capitals. Where
// no rule knows the country, the parts make one line in the order given.
std::vector<std::string> localityLines(std::string_view country, const LocalityParts& parts);

// The parts taken back off the end of an address's lines, `country` not among them; what
// stays in `lines` is the street. Where no rule knows the country, the last line is the
// locality, whole.
LocalityParts takeLocality(std::string_view country, std::vector<std::string>& lines);

// A US locality line: "CITY, ST 01234", "CITY ST 01234-5678"; false when it is none.
bool splitUsLocality(std::string_view line, LocalityParts& parts);

}  // namespace kvmr::tool
