#include "modes/main_screen.hpp"

#include "info/info.hpp"
#include "modes/boxes.hpp"
#include "modes/geo_mode.hpp"
#include "modes/item_mode.hpp"
#include "modes/keyword_mode.hpp"
#include "modes/mode_support.hpp"
#include "modes/name_mode.hpp"
#include "run/program.hpp"
#include "run/reader.hpp"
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

// F6 and F7 only draw the legend again, F8 does nothing.
const KeyAction kMainActions[] = {
    {1, "", helpThenMainScreen, "Help"},
    {2, "", modeThenMainLegend<runItemMode>, "Item"},
    {3, "", modeThenMainLegend<runNameMode>, "Name"},
    {4, "", modeThenMainLegend<runKeywordMode>, "Keyword"},
    {5, "", modeThenMainLegend<runGeoMode>, "Geo (State/SCF/Country)"},
    {6, "", drawMainLegend},
    {7, "", drawMainLegend},
    {9, "", profileThenMainScreen, "Database profile"},
};

// The main legend: the actions' lines, and F10's, which ends the loop.
Legend mainLegend() {
  Legend legend;
  for (const KeyAction& action : kMainActions)
    legend.words[static_cast<size_t>(action.functionKey - 1)] = action.legend;
  legend.words[9] = "Exit from this";
  legend.secondLine = "program";
  legend.secondLineColumn = 9;
  return legend;
}

}  // namespace

std::span<const KeyAction> mainKeyActions() { return kMainActions; }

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
  const BrowseState& state = p.state;
  readItem(p);
  drawItemBoxOfItemRead(p);
  readItemAtNamePosition(p);
  drawNameBox(s, state.nameBoxText);
  buildKeywordItems(p);
  drawKeywordBox(s, state.keywordBoxText, state.keywordListCount);
  selectGeoEntry(p);
  drawGeoBox(s, state.geoBoxText, geoItemCount(p));
}

}  // namespace kvmr
