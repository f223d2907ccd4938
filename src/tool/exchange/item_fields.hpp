#pragma once
// An item taken apart into the fields the exports write: the organisation, the street, the
// locality in its parts, and the phone block by kind, read from the labels of its lines.

#include <string>
#include <vector>

#include "tool/edition/item_lines.hpp"
#include "tool/edition/source.hpp"
#include "tool/exchange/postal_formats.hpp"

namespace kvmr::tool {

struct ItemFields {
  std::string organization, title, nickname;
  std::vector<std::string> notes;  // the note lines, in the item's order
  std::vector<std::string> lines;  // the street: the address lines above the locality
  LocalityParts where;             // town, region (a state) and postal code
  std::vector<LabelledLine> phones, emails;
  std::vector<LabelledLine> webs;  // the value a URL (https://...), the label without WEB
};

// The fields of an item as the source holds it (code page 437, as the item is stored).
ItemFields itemFields(const SourceItem& item);

}  // namespace kvmr::tool
