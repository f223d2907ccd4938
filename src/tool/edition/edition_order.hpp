#pragma once
// The order an edition stores its items in, whatever order the source gives them.

#include <vector>

#include "tool/edition/source.hpp"

namespace kvmr::tool {

// US items by ZIP, then foreign items by country (as the browser compares texts), then the
// items without an address; items that tie keep the order they came in, so a source that is
// in this order already comes back unchanged.
std::vector<SourceItem> inEditionOrder(std::vector<SourceItem> items);
// Whether `a` is stored before `b` in that order.
bool storedBefore(const SourceItem& a, const SourceItem& b);

}  // namespace kvmr::tool
