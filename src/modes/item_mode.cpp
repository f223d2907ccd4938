// ITEM mode: the items in their stored order.
#include "modes/item_mode.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "info/help_pages.hpp"
#include "modes/find_prompt.hpp"
#include "modes/mode_support.hpp"
#include "run/key_reading.hpp"
#include "run/program.hpp"
#include "screen/layout.hpp"
#include "store/item_search.hpp"
#include "text/fold.hpp"
#include "text/plain_letters.hpp"

namespace kvmr {

namespace {

// Looks for `text` after the item shown and shows the item that holds it; when none does,
// the item stays and the bell rings once.
void showItemHolding(Program& p, int shown, const std::string& text) {
  const int found = findItemHolding(p, shown, text);
  showItemNumber(p, found != 0 ? found : shown);
  if (found == 0) beep(p);
}

void findInItemsFromPrompt(Program& p, int shown) {
  // Items spell letters with marks plainly (MUELLER): what is typed is spelled alike.
  const std::string text = plainFindText(readFindTextInItemBox(p));
  if (text.empty()) {  // given up: the item comes back, and n keeps the text it had
    showItemNumber(p, shown);
    return;
  }
  p.state.lastFindText = text;
  showItemHolding(p, shown, text);
}

void findInItemsAgain(Program& p, int shown) {
  if (!p.state.lastFindText.empty()) showItemHolding(p, shown, p.state.lastFindText);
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
const ModeAction kItemActions[] = {{Key::character('/'), stayFrom<findInItemsFromPrompt>},
                                   {Key::character('n'), stayFrom<findInItemsAgain>}};
const ModeKeys kItemKeys{kLayout.itemBoxRow,
                         showItemKeysThenItemHelp,
                         &BrowseState::requestedItem,
                         itemCountOf,
                         showItemNumber,
                         kItemMoves,
                         kItemActions,
                         6};

}  // namespace

int findItemHolding(Program& p, int from, const std::string& text) {
  const int count = p.state.itemCount;
  if (count < 1 || text.empty()) return 0;
  if (from < 1 || from > count) from = count;  // then the search starts at the first item
  const ByteFolding& folding = findCaseFolding();
  const int found = from < count ? findInItems(p.store, from + 1, count, text, folding) : 0;
  return found != 0 ? found : findInItems(p.store, 1, from, text, folding);
}

void drawItemLegend(Program& p) { drawModeLegend(p, kItemKeys); }

void runItemMode(Program& p) {
  // The ITEM box already shows the item to start from.
  drawItemLegend(p);
  runModeKeys(p, kItemKeys);
}

}  // namespace kvmr
