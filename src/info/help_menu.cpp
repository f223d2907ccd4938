/*
 * Draws the menu, reads one key, runs the page bound to it, and repeats until F10. A page
 * overwrites the menu, so every turn starts by clearing and drawing it whole.
 */
#include "info/help_menu.hpp"

#include "info/help_pages.hpp"
#include "info/ordering_pages.hpp"
#include "run/key_reading.hpp"
#include "run/program.hpp"
#include "screen/primitives.hpp"

namespace kvmr {

void drawHelpMenu(Program& p) {
  Screen& s = p.screen;
  s.clear();
  // Each key stands on the row of twice its number: F2 on row 4, F10 on row 20.
  printPlaced(s, {{1, 1, "Press the Function Key corresponding to the subject about which"},
                  {2, 1, "you would like information:"},
                  {4, 15, "F2   Item"},
                  {6, 15, "F3   Name"},
                  {8, 15, "F4   Keyword"},
                  {10, 15, "F5   Geo (State/SCF/Country)"},
                  {12, 15, "F6   Your database..."},
                  {14, 15, "F7   Ordering this database..."},
                  {16, 15, "F8   Other databases..."},
                  {18, 15, "F9   Author of this program"},
                  {20, 15, "F10  Return to the previous screen..."}});
  // Row 20 comes last in the list, so ending its line brings the cursor to row 21.
  s.endLine();
}

namespace {

// Any other key, F1 included, only draws the menu again.
const KeyAction kHelpPages[] = {
    {Key::function(2), stay<showItemHelp>},
    {Key::function(3), stay<showNameHelp>},
    {Key::function(4), stay<showKeywordHelp>},
    {Key::function(5), stay<showGeoHelp>},
    {Key::function(6), stay<showYourDatabasePage>},
    {Key::function(7), stay<showOrderingPage>},
    {Key::function(8), stay<showOtherDatabasesPage>},
    {Key::function(9), stay<showAuthorPage>},
    {Key::function(10), leave},
};

}  // namespace

void runHelpMenu(Program& p) {
  for (;;) {
    drawHelpMenu(p);
    p.console.setKeysLine(kHelpMenuKeysLine);
    // q stands for F10, as it does in the modes.
    if (actOnKey(p, kHelpPages, functionKeyFor(readKey(p), AliasScope::kMenus)) == Next::kLeave)
      return;
  }
}

}  // namespace kvmr
