/*
 * Drives the main menu from one table, which both picks the action for a key and supplies the
 * legend words, so the two cannot disagree. After help or the profile the whole screen is drawn
 * again, after a mode only the legend. Drawing the screen reads each box's content from the shared
 * state just before showing it.
 */
#include "modes/main_screen.hpp"

#include "info/help_menu.hpp"
#include "info/profile.hpp"
#include "modes/boxes.hpp"
#include "modes/geo_mode.hpp"
#include "modes/item_mode.hpp"
#include "modes/keyword_mode.hpp"
#include "modes/mode_support.hpp"
#include "modes/name_mode.hpp"
#include "run/edition_reading.hpp"
#include "run/program.hpp"
#include "screen/primitives.hpp"

namespace kvmr {

namespace {

void helpThenMainScreen(Program& p) {
  runHelpMenu(p);
  drawMainScreen(p);
}
void profileThenMainScreen(Program& p) {
  showProfile(p);
  drawMainScreen(p);
}
template <void (*run)(Program&)>
void modeThenMainLegend(Program& p) {
  run(p);
  drawMainLegend(p);
}

// F6 and F7 only draw the legend again, F8 does nothing; F10 ends the loop.
const KeyAction kMainActions[] = {
    {Key::function(1), stay<helpThenMainScreen>, "Help"},
    {Key::function(2), stay<modeThenMainLegend<runItemMode>>, "Item"},
    {Key::function(3), stay<modeThenMainLegend<runNameMode>>, "Name"},
    {Key::function(4), stay<modeThenMainLegend<runKeywordMode>>, "Keyword"},
    {Key::function(5), stay<modeThenMainLegend<runGeoMode>>, "Geo (State/SCF/Country)"},
    {Key::function(6), stay<drawMainLegend>},
    {Key::function(7), stay<drawMainLegend>},
    {Key::function(9), stay<profileThenMainScreen>, "Database profile"},
    {Key::function(10), leave, "Exit from this"},
};

// The main legend: the actions' lines; F10's goes on on the row below.
Legend mainLegend() {
  Legend legend;
  // Function keys count from 1 and entries from 0, so F9 fills entry 8. F8 has no row, so its
  // entry stays empty.
  for (const KeyAction& action : kMainActions) legend.words[action.key.code - 1] = action.legend;
  legend.secondLine = "program";
  legend.secondLineColumn = 9;
  return legend;
}

}  // namespace

Next actOnMainKey(Program& p, const Key& key) {
  return actOnKey(p, kMainActions, functionKeyFor(key, AliasScope::kMenus));
}

void drawMainLegend(Program& p) { drawLegend(p.screen, mainLegend()); }

void drawMainScreen(Program& p) {
  Screen& s = p.screen;
  s.clear();
  drawFrame(s, 1, 1, 25, 80);
  drawFrame(s, 2, 31, 14, 78);
  drawFrame(s, 15, 31, 17, 78);
  drawFrame(s, 18, 31, 20, 78);
  drawFrame(s, 21, 31, 23, 78);
  drawMainLegend(p);
  // A reference, not a copy: the reads below change p.state, and the draws must see the new texts.
  const BrowseState& state = p.state;
  readItem(p);
  drawItemBoxOfItemRead(p);
  // Replaces itemText and currentItem with those of the name cursor, so the ITEM box must be drawn
  // before this.
  readItemAtNamePosition(p);
  drawNameBox(s, state.nameBoxText);
  buildKeywordItems(p);
  drawKeywordBox(s, state.keywordBoxText, state.keywordListCount);
  selectGeoEntry(p);
  drawGeoBox(s, state.geoBoxText, geoItemCount(p));
}

}  // namespace kvmr
