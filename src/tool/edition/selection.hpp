#pragma once
// Which items an output takes, and in what order: those filed under a keyword as KEYWORD mode
// lists them, those at a location as GEO mode groups them, those whose text holds a text as
// ITEM mode's find finds them. Kinds combine as "and"; several of one kind as "or".

#include <string>
#include <vector>

#include "tool/edition/opened_edition.hpp"
#include "tool/support/arguments.hpp"

namespace kvmr::tool {

enum class ItemOrder { kStored, kName };

struct Selection {
  std::vector<std::string> keywords;  // as given on the command line (UTF-8)
  std::vector<std::string> geoCodes;  // states, SCFs and countries
  std::vector<std::string> finds;     // texts looked for anywhere in an item
  ItemOrder order = ItemOrder::kStored;
};

// The options a command that selects takes, and those of them that may be given again.
inline const std::vector<std::string> kSelectionOptions = {"--keyword", "--geo", "--find",
                                                           "--order"};
inline const std::vector<std::string> kRepeatedSelectionOptions = {"--keyword", "--geo", "--find"};

// The selection the options ask for. Throws UsageError for an --order other than stored or
// name, or a text that is empty or holds a character no item can hold.
Selection selectionFrom(const Arguments& arguments);

// The numbers of the selected items, each once, in the order asked: stored (ZIP) order, or
// name order as the .NP file gives it. Throws Failure, naming the nearest ones the edition
// knows, for a keyword or location it does not know. What a damaged edition keeps from a
// complete answer (a broken keyword list, an item the name order leaves out) is added to
// `problems`, in words.
std::vector<int> selectItems(OpenedEdition& e, const Selection& selection,
                             std::vector<std::string>& problems);

// Up to `most` of `known` nearest to `text`: those that begin with it first, then those that
// hold it, then by the fewest letters changed, numbers by how far apart they are, then in the order
// given.
std::vector<std::string> nearestTexts(const std::string& text,
                                      const std::vector<std::string>& known, size_t most = 3);

}  // namespace kvmr::tool
