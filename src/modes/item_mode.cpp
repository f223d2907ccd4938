// ITEM mode: the items in their stored order.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "info/info.hpp"
#include "modes/mode_support.hpp"
#include "modes/modes.hpp"
#include "run/keys.hpp"
#include "run/program.hpp"
#include "screen/layout.hpp"
#include "store/reader.hpp"
#include "store/store.hpp"
#include "text/fold.hpp"
#include "text/plain_letters.hpp"

namespace kvmr {

namespace {

// Looks for `text` after the item shown and shows the item that holds it; when none does,
// the item stays and the bell rings once.
void showItemHolding(Program& p, const std::string& text) {
  const int found = findItemHolding(p, p.state.requestedItem, text);
  showItemNumber(p, found != 0 ? found : p.state.requestedItem);
  if (found == 0) beep(p);
}

void findInItemsFromPrompt(Program& p) {
  // Items spell letters with marks plainly (MUELLER): what is typed is spelled alike.
  const std::string text = plainFindText(readFindTextInItemBox(p));
  if (text.empty()) {  // given up: the item comes back, and n keeps the text it had
    showItemNumber(p, p.state.requestedItem);
    return;
  }
  p.state.lastFindText = text;
  showItemHolding(p, text);
}

void findInItemsAgain(Program& p) {
  if (!p.state.lastFindText.empty()) showItemHolding(p, p.state.lastFindText);
}

void showItemKeysThenItemHelp(Program& p) {
  showItemKeysHelp(p);
  showItemHelp(p);
}

int itemCountOf(const Program& p) { return p.state.itemCount; }

// F6 and F9 do nothing here: their legend lines name no action.
const Move kItemMoves[] = {
    withLegend(kFirstMove, "First Item"),       withLegend(kNextMove, "Next Item"),
    withLegend(kPreviousMove, "Previous Item"), withLegend(kLastMove, "Last Item"),
    withLegend(kSkip10Move, "Skip 10 Items"),   withLegend(kSkip100Move, "Skip 100 Items")};
const KeyAction kItemActions[] = {{0, "/", findInItemsFromPrompt}, {0, "n", findInItemsAgain}};
const ModeKeys kItemKeys{kLayout.itemBoxRow,
                         showItemKeysThenItemHelp,
                         &BrowseState::requestedItem,
                         itemCountOf,
                         showItemNumber,
                         kItemMoves,
                         kItemActions,
                         6};

// Items at a time the find reads with one read of the data file: a few tens of kilobytes
// of an ordinary edition.
constexpr int kItemsPerRead = 256;

}  // namespace

int findItemHolding(Program& p, int from, const std::string& text) {
  const int count = p.state.itemCount;
  if (count < 1 || text.empty()) return 0;
  if (from < 1 || from > count) from = count;  // then the search starts at the first item
  const std::pair<int, int> legs[] = {{from + 1, count}, {1, from}};
  for (const auto& [begin, end] : legs) {
    for (int first = begin; first <= end; first += kItemsPerRead) {
      const int last = std::min(end, first + kItemsPerRead - 1);
      // Each item is expanded only when it is looked at: the find stops at the first that
      // holds the text, and the rest of the run needs none.
      const std::vector<std::string> stored = readStoredTexts(p.store, first, last);
      for (size_t i = 0; i < stored.size(); ++i)
        if (foldFindCase(expandText(stored[i], p.store.pairs)).find(text) != std::string::npos)
          return first + static_cast<int>(i);
    }
  }
  return 0;
}

// Also empties lastKey, so that no key test after the legend is drawn can match.
void drawItemLegend(Program& p) {
  drawModeLegend(p, kItemKeys);
  p.state.lastKey.clear();
}

void runItemMode(Program& p) {
  // The ITEM box already shows the item to start from.
  drawItemLegend(p);
  runModeKeys(p, kItemKeys);
}

}  // namespace kvmr
