/*
 * Draws the four boxes from values passed in, using the positions in kLayout. The one-line boxes
 * share drawBoxLine, and a count is drawn after it, since blanking the line would wipe out a
 * number already there.
 */
#include "modes/boxes.hpp"

#include "screen/layout.hpp"
#include "screen/primitives.hpp"
#include "store/store.hpp"

namespace kvmr {

namespace {

void drawBoxLine(Screen& s, int row, std::string_view text) {
  s.locate(row, kLayout.boxTextColumn);
  printBlanks(s, kLayout.boxTextWidth);
  s.locate(row, kLayout.boxTextColumn);
  s.print(firstChars(text, kLayout.boxTextWidth));
}

// The limit passed is the first column past the box text.
void drawCount(Screen& s, int row, int count) {
  s.locate(row, kLayout.countColumn);
  printNumberWithin(s, count, kLayout.boxTextColumn + kLayout.boxTextWidth);
}

}  // namespace

void drawItemBox(Screen& s, std::string_view itemText) {
  // An item with fewer lines than the box leaves the rest blank because of this clear.
  clearItemArea(s);
  int row = kLayout.itemBoxRow;
  forEachDisplayLine(itemText, static_cast<size_t>(kLayout.itemBoxLines),
                     [&s, &row](std::string_view line) {
                       s.locate(row++, kLayout.boxTextColumn);
                       s.print(firstChars(line, kLayout.boxTextWidth));
                     });
}

void drawNameBox(Screen& s, std::string_view name) { drawBoxLine(s, kLayout.nameBoxRow, name); }

void drawKeywordBox(Screen& s, std::string_view keyword, int itemCount) {
  drawBoxLine(s, kLayout.keywordBoxRow, keyword);
  drawCount(s, kLayout.keywordBoxRow, itemCount);
}

void drawGeoBox(Screen& s, std::string_view code, std::optional<int> itemCount) {
  drawBoxLine(s, kLayout.geoBoxRow, code);
  // Without a count, the blanked line shows no number, not a zero.
  if (itemCount) drawCount(s, kLayout.geoBoxRow, *itemCount);
}

}  // namespace kvmr
