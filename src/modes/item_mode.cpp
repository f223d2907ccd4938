// ITEM mode: the items in their stored order.
#include "info/info.hpp"
#include "modes/mode_support.hpp"
#include "modes/modes.hpp"
#include "run/program.hpp"
#include "run/waits.hpp"

namespace kvmr {

void drawItemLegend(Program& p) {
  drawModeLegend(
      p,
      {"F1  Help", "F2  First Item", "F3  Next Item", "F4  Previous Item", "F5  Last Item", "F6  ",
       "F7  Skip 10 Items", "F8  Skip 100 Items", "F9  ", "F10 Return to the"},
      6);
  p.state.lastKey.clear();
}

void runItemMode(Program& p) {
  BrowseState& s = p.state;
  // The ITEM box already shows the item to start from.
  drawItemLegend(p);
  for (;;) {
    readModeKey(p, p.layout.itemBoxRow);
    // Separate tests: after help the legend leaves lastKey empty, so the rest fail.
    if (isFunctionKey(p, 1)) {
      showItemKeysHelp(p);
      showItemHelp(p);
      drawMainScreen(p);
      drawItemLegend(p);
    }
    if (isFunctionKey(p, 2) && s.requestedItem != 1) showItemNumber(p, 1);
    if (isFunctionKey(p, 3) && s.itemCount > s.requestedItem)
      showItemNumber(p, s.requestedItem + 1);
    if (isFunctionKey(p, 4) && s.requestedItem > 1) showItemNumber(p, s.requestedItem - 1);
    if (isFunctionKey(p, 5) && s.itemCount > s.requestedItem) showItemNumber(p, s.itemCount);
    // The skips are strict: they need more than 10 (100) items after the current one.
    if (isFunctionKey(p, 7) && s.requestedItem + 10 < s.itemCount)
      showItemNumber(p, s.requestedItem + 10);
    if (isFunctionKey(p, 8) && s.requestedItem + 100 < s.itemCount)
      showItemNumber(p, s.requestedItem + 100);
    if (isFunctionKey(p, 10)) {
      s.lastKey.clear();
      return;
    }
  }
}

}  // namespace kvmr
