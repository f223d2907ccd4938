#include "modes/mode_support.hpp"

#include "modes/modes.hpp"

#include "screen/primitives.hpp"
#include "run/program.hpp"
#include "run/waits.hpp"
#include "run/layout.hpp"
#include "run/reader.hpp"

namespace kvmr {

void readModeKey(Program& p, int boxRow) {
  showModePointer(p.screen, boxRow, p.layout.markerColumn());
  p.state.lastKey.clear();
  readKey(p);
}

void showItemNumber(Program& p, int item) {
  p.state.requestedItem = item;
  readItem(p);
  showItem(p);
}

void drawModeLegend(Program& p, const std::array<std::string_view, 10>& lines, int returnColumn) {
  Screen& s = p.screen;
  const ScreenLayout& l = p.layout;
  clearLegendArea(s, l);
  for (int k = 0; k < 10; ++k) {
    s.locate(l.legendRow + 2 * k, l.legendColumn);
    s.print(lines[static_cast<size_t>(k)]);
  }
  s.locate(l.legendRow + 19, returnColumn);
  s.print("previous screen");
}

std::string readFindTextOverBox(Program& p, int kind, int boxRow) {
  const ScreenLayout& l = p.layout;
  std::string text = readFindText(p, kind, boxRow);
  p.screen.locate(boxRow, l.boxTextColumn);
  p.screen.print(firstChars(text, l.boxTextWidth));
  p.screen.endLine();
  return text;
}

}  // namespace kvmr
