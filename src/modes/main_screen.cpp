#include "modes/modes.hpp"
#include "run/layout.hpp"
#include "run/program.hpp"
#include "run/reader.hpp"
#include "screen/primitives.hpp"

namespace kvmr {

void drawMainLegend(Program& p) {
  Screen& s = p.screen;
  const ScreenLayout& l = p.layout;
  clearLegendArea(s, l);
  static constexpr std::string_view kLines[10] = {
      "F1  Help", "F2  Item", "F3  Name", "F4  Keyword",          "F5  Geo (State/SCF/Country)",
      "F6  ",     "F7  ",     "F8  ",     "F9  Database profile", "F10 Exit from this"};
  for (int k = 0; k < 10; ++k) {
    s.locate(l.legendRow + 2 * k, l.legendColumn);
    s.print(kLines[k]);
  }
  s.locate(l.legendRow + 19, 9);
  s.print("program");
}

void drawMainScreen(Program& p) {
  Screen& s = p.screen;
  s.clear();
  drawFrame(s, 1, 1, 25, 80);
  drawFrame(s, 2, 31, 14, 78);
  drawFrame(s, 15, 31, 17, 78);
  drawFrame(s, 18, 31, 20, 78);
  drawFrame(s, 21, 31, 23, 78);
  drawMainLegend(p);
  readItem(p);
  showItem(p);
  readItemAtNamePosition(p);
  showNameBox(p);
  buildKeywordItems(p);
  showKeywordBox(p);
  selectGeoEntry(p);
  drawGeoBox(p);
}

}  // namespace kvmr
