#pragma once
// The card an edition keeps beside an item, given back against the item, and what the import
// and a person make of a card.

#include <iosfwd>
#include <string>
#include <vector>

#include "tool/edition/source.hpp"

namespace kvmr::tool {

struct ItemContact;

// An item's kept card given back, as vCard `version` (0: the card's own): each property whose
// value the item still holds as the import made it goes out as it came (parameters, group,
// case and script); a value the user changed goes out as the item has it now, one removed
// goes, one added is added; what the item could never hold goes out untouched.
void writeKeptCard(const SourceItem& item, std::ostream& out, int version);

// The item the import makes of a card given as its logical lines alone (without the keyword
// that files a contact with no categories); false when it makes none.
bool fitCard(const std::vector<std::string>& card, SourceItem& item);

// The item's name as a person reads it, in UTF-8: its card's FN while the item still holds the
// name the import made of it ("Zoë Chén" for ZOE CHEN), else the item's own in reading order
// (JOHN SMITH for SMITH/JOHN). One line, no control character.
std::string personalName(const ItemContact& contact);

}  // namespace kvmr::tool
