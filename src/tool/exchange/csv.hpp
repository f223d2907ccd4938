#pragma once
// CSV address books in (a header row naming the columns) and out (RFC 4180).

#include <cstddef>
#include <iosfwd>
#include <string_view>
#include <vector>

#include "tool/edition/source.hpp"
#include "tool/exchange/contact.hpp"

namespace kvmr::tool {

struct ItemContact;

// The rows of a CSV file whose first row names the columns.
ContactFile readCsvContacts(std::string_view bytes);

// Items written as RFC 4180 CSV one at a time, under a header that is the same whatever
// they hold (empty cells where an item has none).
class ItemsCsvWriter {
 public:
  void header(std::ostream& out) const;
  void row(const ItemContact& contact, int number, std::ostream& out) const;
};

// Items exported as RFC 4180 CSV with one column per field. The number column holds
// `numbers` (the items' numbers in the edition) where given, else 1, 2, 3...
void writeItemsCsv(const std::vector<SourceItem>& items, std::ostream& out,
                   const std::vector<int>& numbers = {});

}  // namespace kvmr::tool
