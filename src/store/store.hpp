#pragma once
// An edition as one value: its four open files, its tables and pair table, its item count and
// data length. The browser and the edition tool read, list and lay out items through these
// functions alone, so both see an edition the same way.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "store/carried_edition.hpp"
#include "store/database.hpp"
#include "store/tables.hpp"

namespace kvmr {

// The most items one keyword list holds, its first item included.
inline constexpr int kKeywordItemsCapacity = 2250;
// The most display lines of one item that are kept.
inline constexpr int kItemLinesCapacity = 99;

struct Store {
  DatabaseFiles files{};
  Tables tables{};
  PairTable pairs{};
  int itemCount = 0;
  long dataFileLength = 0;
  // Room for an item's stored bytes and its text, used again on every read of one.
  std::string storedRoom{};
  std::string textRoom{};
};

// Whether openStore refuses a data file longer than can be addressed, or leaves that to a
// caller that reports it among other damage.
enum class DataLimit { kEnforced, kReported };
// Opens DIR/BASE.CDB, .RP, .KP, .NP and takes the item count and data length from them.
// Beyond the limits an edition cannot be held: item numbers are 16-bit and positions exact
// only up to 2^24. Every failure is a RuntimeError at kAtOpenDatabase.
void openStore(Store& store, const EditionFolder& folder,
               const std::string& baseName = kDatabaseName,
               DataLimit dataLimit = DataLimit::kEnforced);
void openStore(Store& store, const std::string& directory,
               const std::string& baseName = kDatabaseName,
               DataLimit dataLimit = DataLimit::kEnforced);
// The pair table, then the three index tables, from the carried edition. A RuntimeError at
// kAtLoadTables when they cannot be loaded.
void loadPairTable(Store& store, const CarriedEdition& carried);
void loadIndexTables(Store& store, const CarriedEdition& carried);

// The stored bytes of item n (1..itemCount): one read of the data file, none when a walk
// read them ahead, and of the .RP file only when the item's records are not among those
// kept from an earlier read.
std::string readStoredText(Store& store, int item);
// The item's text with its pairs expanded.
std::string readItemText(Store& store, int item);
// The same into `text`, which a failed read leaves as it was; the buffers are the store's
// own and those `text` held, so a browser's move allocates nothing for its item.
void readItemText(Store& store, int item, std::string& text);

enum class KeywordListEnd {
  kMarked,     // the group ended with its end mark (or there was no group)
  kTooLong,    // the list would outgrow kKeywordItemsCapacity
  kPastFiles,  // the group ran past the end of the .KP file without an end mark
};
struct KeywordList {
  std::vector<int> items;  // the first item, then one more or the .KP group
  KeywordListEnd end = KeywordListEnd::kMarked;
};
// The items filed under keyword row `row` (1..keywordCount).
KeywordList readKeywordList(Store& store, int row);
// The items of the .KP group that starts at `startRecord`, after a list's first item.
KeywordList readKeywordGroup(Store& store, long startRecord);

// Hands `each` an item text's display lines in order, at most `maxLines` of them: "*" ends a
// line, ":" ends a block and leaves an empty line. The line is valid during the call only.
template <typename Each>
void forEachDisplayLine(std::string_view itemText, std::size_t maxLines, Each each) {
  if (itemText.empty()) return;
  std::size_t lines = 0;
  std::size_t start = 0;
  for (std::size_t at = 0; lines < maxLines; ++at) {
    if (at == itemText.size()) {
      each(itemText.substr(start));
      return;
    }
    const char c = itemText[at];
    if (c != '*' && c != ':') continue;
    each(itemText.substr(start, at - start));
    if (++lines == maxLines) return;
    if (c == ':') {
      each(std::string_view());
      if (++lines == maxLines) return;
    }
    start = at + 1;
  }
}
// An item text's display lines as the ITEM box shows them, at most kItemLinesCapacity.
std::vector<std::string> displayLines(std::string_view itemText);
// The same without the cap, for a tool that must see what a browser would drop.
std::vector<std::string> allDisplayLines(std::string_view itemText);

}  // namespace kvmr
