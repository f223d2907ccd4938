#pragma once
// The carried form of an edition's built-in tables, as compiled into the browser.

#include <string_view>

namespace kvmr {

struct CarriedEdition {
  std::string_view tables;  // the carried rows: CR-ended lines, closed by byte 26
  std::string_view pairs;   // 396 bytes: 132 triples of code byte, first, second character
  int keywordCount;
  int geoEntryCount;
  int namePrefixCount;
  // The day the edition was made, as YYYY-MM-DD; empty for the first edition's date.
  std::string_view madeOn{};
};

// The edition this browser was built for (generated from the edition data folder).
const CarriedEdition& embeddedEdition();

}  // namespace kvmr
