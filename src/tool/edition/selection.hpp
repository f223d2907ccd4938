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
  std::string holding;                // a text every selected item holds besides (the query's)
  ItemOrder order = ItemOrder::kStored;
};

// The options a command that selects takes, and those of them that may be given again.
inline const std::vector<std::string> kSelectionOptions = {"--keyword", "--geo", "--find",
                                                           "--order"};
inline const std::vector<std::string> kRepeatedSelectionOptions = {"--keyword", "--geo", "--find"};

// How a typed text is spelled before it is compared.
enum class Spelling {
  kAsTyped,  // KEYWORD and GEO mode compare the capitals typed
  kPlain,    // ITEM mode's find spells letters with marks plainly, as items hold them
};

// A text typed on the command line as the modes compare it: in the code page, folded to
// capitals as the find prompt folds what is typed, without blanks at its ends; spelled
// plainly, also letters of other scripts in Latin letters as the import spells them. Throws
// UsageError, naming `what`, for a blank text or one with a character no item can hold.
std::string typedText(const std::string& what, const std::string& utf8,
                      Spelling spelling = Spelling::kAsTyped);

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
