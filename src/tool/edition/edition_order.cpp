// Items put into stored order: the geo table is derived from it.

#include "tool/edition/edition_order.hpp"

#include <algorithm>

#include "store/tables.hpp"

namespace kvmr::tool {

namespace {

int kindOf(const SourceItem& it) { return it.isUs() ? 0 : it.isForeign() ? 1 : 2; }

}  // namespace

bool storedBefore(const SourceItem& a, const SourceItem& b) {
  const int ka = kindOf(a), kb = kindOf(b);
  if (ka != kb) return ka < kb;
  if (ka == 0) return a.zip < b.zip;
  if (ka == 1) return sortsBefore(a.country, b.country);
  return false;
}

std::vector<SourceItem> inEditionOrder(std::vector<SourceItem> items) {
  std::stable_sort(items.begin(), items.end(), storedBefore);
  return items;
}

}  // namespace kvmr::tool
