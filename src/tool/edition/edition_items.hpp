#pragma once
// An opened edition's items with what the tables say of each: its keywords and the location
// it is filed under, as every output (dump, print) needs them.

#include <cstdint>
#include <string>
#include <vector>

#include "tool/edition/opened_edition.hpp"

namespace kvmr::tool {

struct EditionItem {
  int number = 0;
  std::string name;                // UTF-8, as every field but `text`
  std::vector<std::string> lines;  // every display line, block ends as empty lines
  std::string state, scf, country;
  std::vector<std::string> keywords;
  std::string text;               // the item text, expanded, code page 437
  std::string uid;                // its own, or made as a build makes it for an item without one
  std::vector<std::string> card;  // the contact's card as it came, if the edition keeps it
};

// The items of an opened edition one at a time, in any order: what each needs of the
// tables (its keywords, its geo row) is worked out once, compactly, and no item is kept.
class EditionItemReader {
 public:
  // Goes through the keyword lists; one that is broken is added to `problems`.
  EditionItemReader(OpenedEdition& e, std::vector<std::string>& problems);
  // Item `number` (1..itemCount); one that cannot be read comes with empty texts, and why is
  // added to `problems`.
  EditionItem read(int number, std::vector<std::string>& problems);

 private:
  OpenedEdition& e_;
  std::vector<int> keywordsFrom_;  // item i's keyword rows: keywordRows_[from[i], from[i+1])
  std::vector<std::uint16_t> keywordRows_;
  std::vector<std::uint16_t> geoRowOf_;    // the geo row item i is filed under, 0 for none
  std::vector<std::uint16_t> stateRowOf_;  // for each geo row, the state row in effect there
  std::vector<int> earlierOfName_;         // without cards: items of its name before item i
};

// Items 1..itemCount, element i - 1 item i. An item that cannot be read comes with empty
// texts; why is added to `problems`, as is a keyword list that is broken.
std::vector<EditionItem> readEditionItems(OpenedEdition& e, std::vector<std::string>& problems);

}  // namespace kvmr::tool
