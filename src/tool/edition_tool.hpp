#pragma once
// kvmr-edition: builds an edition from its source, checks an edition for damage and dumps
// its items. The logic lives here, apart from main(), so tests can call it directly.

#include <array>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "store/edition.hpp"
#include "store/store.hpp"

namespace kvmr::tool {

// One record of items.txt.
struct SourceItem {
  int line = 0;  // the line of its "item"
  std::string name;
  std::vector<std::string> lines;  // address lines
  std::string city, state, zip;    // a US address: all three or none
  std::string country;             // a foreign address
  std::vector<std::string> phones;
  std::vector<std::string> keywords;
  bool isUs() const { return !state.empty(); }
  bool isForeign() const { return !country.empty(); }
};

// Something wrong with a source; line 0 means the edition as a whole.
struct Problem {
  int line = 0;
  std::string message;
};

struct Source {
  std::vector<SourceItem> items;
  std::vector<Problem> problems;
};

// Reads items.txt. Every problem is collected, not only the first.
Source parseSource(std::string_view text);

// The item's text as the browser shows it: NAME*LINE*...*CITY, ST 01234:PHONE*PHONE:KEYWORDS.
std::string itemText(const SourceItem& item);

// The keyword block is wrapped to lines of at most this many characters, the ITEM box width.
inline constexpr size_t kKeywordLineWidth = 44;

using Pair = std::array<char, 2>;

// 132 distinct pairs of characters 32..89 that compress `texts` well, entry 1 first.
std::vector<Pair> choosePairs(const std::vector<std::string>& texts);
// The shortest stored form of `text` with `pairs` (entry i is code 122 + i).
std::string encodeText(std::string_view text, const std::vector<Pair>& pairs);

// Everything `build` writes.
struct BuiltEdition {
  std::string cdb, rp, kp, np;        // KVMR.CDB, .RP, .KP, .NP
  std::string tables, pairs, counts;  // tables.txt, pairs.bin, counts.txt
  int keywordRows = 0, geoRows = 0, namePrefixRows = 0;
  long expandedBytes = 0;  // the item texts' total length before encoding
};

// Derives every table and file from the items; appends a problem for every order or
// capacity the items break. The edition is only good when no problem was added.
BuiltEdition buildEdition(const std::vector<SourceItem>& items, std::vector<Problem>& problems);
// Writes the seven files into `dir` (made if missing). False, with a reason, on failure.
bool writeEdition(const BuiltEdition& edition, const std::string& dir, std::string& why);

// Carried tables read from a folder's tables.txt, pairs.bin and counts.txt.
struct CarriedFolder {
  std::string tables, pairs;
  CarriedEdition edition{};
};
bool readCarriedFolder(const std::string& dir, CarriedFolder& out, std::string& why);

// Every damage found in the edition in `dir` read with `tables`, in words; empty when sound.
std::vector<std::string> checkEdition(const std::string& dir, const CarriedEdition& tables);

enum class DumpFormat { kText, kCsv, kJson };
// Writes every item of the edition. False when the edition could not be read whole; what
// was wrong is in `why` (and what could be read has been written).
bool dumpEdition(const std::string& dir, const CarriedEdition& tables, DumpFormat format,
                 std::ostream& out, std::string& why);

// The command line without the program name; returns the exit status
// (0 done, 1 source errors / damage / failure, 2 bad usage).
int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kvmr::tool
