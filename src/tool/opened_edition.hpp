#pragma once
// An edition opened by the tool through the store's own readers: the four files, the
// carried tables and the pair table, with what the tool needs to walk them safely.

#include <string>
#include <vector>

#include "store/database.hpp"
#include "store/edition.hpp"
#include "store/tables.hpp"

namespace kvmr::tool {

struct OpenedEdition {
  DatabaseFiles files;
  Tables tables;
  PairTable pairs{};
  int itemCount = 0;
  long dataFileLength = 0;
  bool tablesLoaded = false;
  bool pairsLoaded = false;
};

// Opens the files and loads the tables. Returns false, with the reason, when the files
// cannot be opened or hold more items than an edition can; tables and pairs that cannot
// be loaded leave their flag false and add their reason to `tableProblems`.
bool openEdition(const std::string& dir, const CarriedEdition& carried, OpenedEdition& e,
                 std::string& why, std::vector<std::string>& tableProblems);

// The expanded text of item n, or false with the reason when it cannot be read.
bool readItemText(OpenedEdition& e, int item, std::string& text, std::string& why);

// The items filed under keyword row `row`, as KEYWORD mode would build them: the first item,
// then one more or the .KP group. `problem` says how the group is broken, if it is.
std::vector<int> keywordItems(OpenedEdition& e, int row, std::string& problem);

// The display lines of an item text, as the ITEM box splits them (":" an empty line).
std::vector<std::string> displayLines(const std::string& text);

}  // namespace kvmr::tool
