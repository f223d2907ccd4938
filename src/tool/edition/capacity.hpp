#pragma once
// Fitting an edition into the browser's tables: a keyword with more items than one keyword
// list holds is split, geo rows past the table's room give up the SCF rows of whole states,
// name beginnings past the table's room keep those that begin the most names. Each rule
// says what it did; nothing is ever left out of the edition.

#include <string>
#include <utility>
#include <vector>

#include "tool/edition/source.hpp"

namespace kvmr::tool {

// A keyword with more than kKeywordItemsCapacity items is filed under the keyword and the
// first letter of each item's name instead (CONTACT-A ... CONTACT-Z, CONTACT-0 for names
// that begin with no letter); a letter with more still is filed in parts in name order
// (CONTACT-S1, CONTACT-S2, ...). The keyword is cut where the longest new one would be too
// long. Returns what was split, in words; a new keyword that another keyword already uses
// is a problem, and that keyword is left as it was.
std::vector<std::string> splitFullKeywords(std::vector<SourceItem>& items,
                                           std::vector<Problem>& problems);

// A row of the geo table being built.
struct BuiltGeoRow {
  std::string code;
  int firstItem = 0;
};

// When `rows` (the "." row included) are more than kGeoCapacity, states give up their SCF
// rows, the state row then counting all its items: first the state whose SCFs hold the
// fewest items each, then the next, until the rows fit. `itemCount` ends the last row.
// Returns what was merged, in words; when even no SCF row at all is too many, adds the
// problem and leaves the rows as they were.
std::vector<std::string> mergeScfRows(std::vector<BuiltGeoRow>& rows, int itemCount,
                                      std::vector<Problem>& problems);

// The name beginnings (ascending) with how many names begin so. When they are more than
// `room`, the first of every first character is kept and, of the others, those that begin
// the most names (the earlier of a tie). Returns what was left out, in words.
std::vector<std::string> keepNamePrefixes(std::vector<std::pair<std::string, long>>& prefixes,
                                          size_t room);

}  // namespace kvmr::tool
