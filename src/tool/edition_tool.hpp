#pragma once
// kvmr-edition: builds an edition from its source, checks an edition for damage and dumps
// its items. The logic lives here, apart from main(), so tests can call it directly.

#include <array>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "store/carried_folder.hpp"
#include "store/edition.hpp"
#include "store/store.hpp"
#include "tool/output.hpp"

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
  std::vector<SourceItem> items;  // at most one more than an edition holds
  std::vector<Problem> problems;  // the first ones, in the order of the source
  long problemsNotKept = 0;       // those found after them
};

// Reads items.txt. Every problem is collected, not only the first.
Source parseSource(std::string_view text);

// The item's text as the browser shows it: NAME*LINE*...*CITY, ST 01234:PHONE*PHONE:KEYWORDS.
std::string itemText(const SourceItem& item);

// The keyword block is wrapped to lines of at most this many characters, the ITEM box width.
inline constexpr size_t kKeywordLineWidth = 44;
// The longest keyword a source may give.
inline constexpr size_t kMaxKeywordLength = 24;

using Pair = std::array<char, 2>;

// 132 distinct pairs of characters 32..89 that compress `texts` well, entry 1 first.
std::vector<Pair> choosePairs(const std::vector<std::string>& texts);
// The shortest stored form of `text` with `pairs` (entry i is code 122 + i).
std::string encodeText(std::string_view text, const std::vector<Pair>& pairs);

// Everything `build` writes.
struct BuiltEdition {
  std::string cdb, rp, kp, np;        // KVMR.CDB, .RP, .KP, .NP
  std::string tables, pairs, counts;  // tables.txt, pairs.bin, counts.txt
  std::string date;                   // date.txt: the day it was made, YYYY-MM-DD
  int keywordRows = 0, geoRows = 0, namePrefixRows = 0;
  long expandedBytes = 0;  // the item texts' total length before encoding
};

// Derives every table and file from the items; appends a problem for every order or
// capacity the items break. The edition is only good when no problem was added.
BuiltEdition buildEdition(const std::vector<SourceItem>& items, std::vector<Problem>& problems);
// The eight files of a built edition, by name; date.txt is taken away when it has no date.
std::vector<OutputFile> editionFiles(const BuiltEdition& edition);
// Writes the eight files into `dir` (made if missing) all at once, as writeOutputFolder
// does; `inputs` are the files the edition was made from, which it must not replace.
// Throws Failure, leaving the folder as it was.
void writeEdition(const BuiltEdition& edition, const std::string& dir,
                  const std::vector<std::string>& inputs = {});

// Every damage found in the edition in `dir` read with `tables`, in words; empty when sound.
std::vector<std::string> checkEdition(const std::string& dir, const CarriedEdition& tables);

enum class DumpFormat { kText, kCsv, kJson, kVcard, kItems };
// Writes every item of the edition; returns what could not be read, in words (the rest has
// been written). Throws when the edition cannot be opened at all.
std::vector<std::string> dumpEdition(const std::string& dir, const CarriedEdition& tables,
                                     DumpFormat format, std::ostream& out);

// The command line without the program name; returns the exit status
// (0 done, 1 source errors / damage / failure, 2 bad usage).
int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kvmr::tool
