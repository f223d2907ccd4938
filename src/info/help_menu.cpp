#include "info/info.hpp"
#include "run/key_reading.hpp"
#include "run/program.hpp"
#include "screen/primitives.hpp"

namespace kvmr {

void drawHelpMenu(Program& p) {
  Screen& s = p.screen;
  s.clear();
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
  s.endLine();
}

void runHelpMenu(Program& p) {
  for (;;) {
    drawHelpMenu(p);
    p.console.setKeysLine(kHelpMenuKeysLine);
    readKey(p);
    // q stands for F10, as it does in the modes.
    if (p.state.lastKey == "q") p.state.lastKey = keys::F(10);
    // Separate tests, as in the main loop: a page leaves lastKey empty, so the later ones
    // fail. Any other key, F1 included, only draws the menu again.
    if (isFunctionKey(p, 2)) showItemHelp(p);
    if (isFunctionKey(p, 3)) showNameHelp(p);
    if (isFunctionKey(p, 4)) showKeywordHelp(p);
    if (isFunctionKey(p, 5)) showGeoHelp(p);
    if (isFunctionKey(p, 6)) showYourDatabasePage(p);
    if (isFunctionKey(p, 7)) showOrderingPage(p);
    if (isFunctionKey(p, 8)) showOtherDatabasesPage(p);
    if (isFunctionKey(p, 9)) showAuthorPage(p);
    if (isFunctionKey(p, 10)) {
      p.state.lastKey.clear();
      return;
    }
  }
}

}  // namespace kvmr
