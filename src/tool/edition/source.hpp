#pragma once
// An edition's source: the plain-text file of items that `build` reads (editions/FORMAT.md).

#include <string>
#include <string_view>
#include <vector>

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
  // The contact's UID and its card as it came (card_record.hpp), read from the records
  // above the item; empty for an item made by hand.
  std::string uid;
  std::vector<std::string> card;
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

}  // namespace kvmr::tool
