#pragma once
// `dump`: an edition's items in the formats other programs read.

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "store/carried_edition.hpp"
#include "tool/edition/opened_edition.hpp"
#include "tool/edition/selection.hpp"

namespace kvmr::tool {

// kVcard: each card in its own version (4.0 for an item without a kept card); kVcard3 and
// kVcard4: every card in that version.
enum class DumpFormat { kText, kCsv, kJson, kVcard, kVcard3, kVcard4, kItems, kMuttAliases };
// Writes the selected items of the edition (every one unless `selection` narrows them) in
// the order it asks; returns what could not be read, in words (the rest has been written).
// Throws when the edition cannot be opened at all, or the selection names a keyword or a
// location the edition does not know.
std::vector<std::string> dumpEdition(const std::string& dir, const CarriedEdition& tables,
                                     DumpFormat format, std::ostream& out,
                                     const Selection& selection = {});

// The same of an edition opened already, its items selected (`selected`, by `selection`):
// what could not be read is added to `problems`.
void dumpSelected(OpenedEdition& e, const CarriedEdition& tables, const Selection& selection,
                  const std::vector<int>& selected, DumpFormat format, std::ostream& out,
                  std::vector<std::string>& problems);

// Each selected item's UID and its card as `dump --format vcard` writes it (the kept card in
// its own version, or the card written from the item's lines), one at a time; returns what
// could not be read, as dumpEdition does.
std::vector<std::string> editionCards(
    const std::string& dir, const CarriedEdition& tables, const Selection& selection,
    const std::function<void(const std::string& uid, const std::string& card)>& each);

}  // namespace kvmr::tool
