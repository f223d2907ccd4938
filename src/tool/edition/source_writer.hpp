#pragma once
// Items written back as a source, and an item text read back into the item it was made from.

#include <string>
#include <vector>

#include "tool/edition/source.hpp"

namespace kvmr::tool {

// A source that `build` reads back into exactly these items, each after its comments.
std::string writeSource(const std::vector<SourceItem>& items,
                        const std::vector<std::vector<std::string>>& comments = {});
// One item of a source, after its comments, appended to `out` (a blank line before it when
// `out` holds an item already): a source written an item at a time, as writeSource does.
void appendSourceItem(std::string& out, const SourceItem& item,
                      const std::vector<std::string>& comments);

// The item an item text was made from (the inverse of itemText). `location` tells what its
// geo row says the last line of its first block is.
enum class LocationKind { kNone, kUs, kCountry };
SourceItem itemFromText(const std::string& text, LocationKind location);

}  // namespace kvmr::tool
