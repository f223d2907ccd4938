#pragma once
// Looking for a text in the items' expanded texts, as the find in any text does.

#include <string_view>

#include "store/store.hpp"
#include "text/fold.hpp"

namespace kvmr {

// The first of items first..last (within 1..itemCount), in order, whose expanded text, each
// character through `folding`, holds `text`; 0 when none does. The items are read a run at a
// time, but each is checked as its own read would check it, and only once the items before
// it have been looked at: damage after the item found is never reached.
int findInItems(Store& store, int first, int last, std::string_view text,
                const ByteFolding& folding);

}  // namespace kvmr
