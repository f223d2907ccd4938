/*
 * Draws the title screen and the main screen. The main screen is built in layers: the outer frame,
 * the four boxes, the legend, and then the contents of each box, read through the cursors in
 * p.state. The readers share itemText and currentItem, so the order of reading and showing
 * matters.
 */
#include "info/info.hpp"
#include "modes/modes.hpp"
#include "screen/primitives.hpp"
#include "shell/program.hpp"
#include "shell/shell.hpp"
#include "store/layout.hpp"
#include "store/reader.hpp"

namespace kvmr {

void printTitleBlock(Program& p) {
  p.state.databaseName = kDatabaseName;
  Screen& s = p.screen;
  s.locate(5, 35);
  s.print("     The");
  s.locate(7, 35);
  s.print("Thessalvornikan");
  s.locate(9, 35);
  s.print("   Database");
}

void showTitleScreen(Program& p) {
  Screen& s = p.screen;
  drawFrame(s, 1, 1, 25, 80);
  printTitleBlock(p);
  s.locate(14, 25);
  s.print("Press  ");
  s.setColour(kHighlightColour);
  s.print("F1");
  s.setColour(kNormalColour);
  s.print("  for help.");
  s.endLine();
  s.locate(18, 16);
  s.print("Press  ");
  s.setColour(kHighlightColour);
  s.print("F10");
  s.setColour(kNormalColour);
  s.print("  to return to the previous screen.");
  s.endLine();
  s.locate(22, 22);
  s.print("Copyright (c) 1992 Marrowind Software.");
  s.endLine();
  s.locate(24, 5);
  s.print("Marrowind Software - directories for the people who make it happen.");
  // Presented at once, so that the title can be seen while the start-up goes on to open the
  // database.
  p.console.present(s);
}

void drawMainLegend(Program& p) {
  Screen& s = p.screen;
  const ScreenLayout& l = p.layout;
  clearLegendArea(s, l);
  static constexpr std::string_view kLines[10] = {
      "F1  Help", "F2  Item", "F3  Name", "F4  Keyword", "F5  Geo (State/SCF/Country)",
      "F6  ",     "F7  ",     "F8  ",     "F9  Database profile", "F10 Exit from this"};
  for (int k = 0; k < 10; ++k) {
    // The ten entries take every second row from 3 to 21; the word printed below on row 22
    // completes the F10 entry.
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
  // The item has to be shown before readItemAtNamePosition runs, because that call replaces
  // itemText and currentItem with those of the item at the name position.
  showItem(p);
  readItemAtNamePosition(p);
  showNameBox(p);
  buildKeywordItems(p);
  showKeywordBox(p);
  selectGeoEntry(p);
  drawGeoBox(p);
}

}  // namespace kvmr
