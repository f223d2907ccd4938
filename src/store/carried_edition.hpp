#pragma once
// The carried form of an edition's tables: compiled into the browser, or read from a folder.

#include <string_view>

namespace kvmr {

struct CarriedFolder;

struct CarriedEdition {
  std::string_view tables;  // the carried rows: CR-ended lines, closed by byte 26
  std::string_view pairs;   // 396 bytes: 132 triples of code byte, first, second character
  int keywordCount;
  int geoEntryCount;
  int namePrefixCount;
  // The day the edition was made, as YYYY-MM-DD; empty for the first edition's date.
  std::string_view madeOn{};
  // Whose tables these are, as a message names them: the browser's own or a folder's.
  std::string_view origin{"the built-in tables"};
  // The folder the tables were read from, with its files' bytes and stamp; none for the
  // tables built in.
  const CarriedFolder* folder = nullptr;
};

// The edition this browser was built for (generated from the edition data folder).
const CarriedEdition& embeddedEdition();

}  // namespace kvmr
