#pragma once
// An opened edition's items with what the tables say of each: its keywords and the location
// it is filed under, as every output (dump, print) needs them.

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
  std::string text;  // the item text, expanded, code page 437
};

// Items 1..itemCount, element i - 1 item i. An item that cannot be read comes with empty
// texts; why is added to `problems`, as is a keyword list that is broken.
std::vector<EditionItem> readEditionItems(OpenedEdition& e, std::vector<std::string>& problems);

}  // namespace kvmr::tool
