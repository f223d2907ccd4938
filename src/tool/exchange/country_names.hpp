#pragma once
// Countries by name in any language or script, or by their ISO code, from ICU's territory
// names (CLDR's) in every locale it has.

#include <string>
#include <string_view>

namespace kvmr::tool {

// The English name, in plain capitals, of the country whose name in some language (spelled
// as an item holds it: 日本 as RI BEN, Česko as CESKO) or whose two- or three-letter ISO
// code `country` is; empty when no locale names a country so, or when it names two.
std::string englishCountryName(std::string_view country);

}  // namespace kvmr::tool
