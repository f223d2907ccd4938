#pragma once
// What the four key loops share: the pointer-and-key step, showing one item, the legend.

#include <array>
#include <string>
#include <string_view>

namespace kvmr {

struct Program;

// Shows the blinking pointer beside the mode's box line, then waits for and reads a key.
void readModeKey(Program& p, int boxRow);
// Makes item n the requested one, reads it and shows it in the ITEM box.
void showItemNumber(Program& p, int item);
// Blanks the legend area and writes one line per function key from the legend's first row,
// every other row, and the second line of F10 at `returnColumn` on the row below it.
void drawModeLegend(Program& p, const std::array<std::string_view, 10>& lines, int returnColumn);
// The find prompt of NAME and GEO mode: reads the text, then writes its first characters back
// on the box line over the bar, as the search begins.
std::string readFindTextOverBox(Program& p, int kind, int boxRow);

}  // namespace kvmr
