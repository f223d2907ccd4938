#include "run/layout.hpp"

#include <algorithm>
#include <string>

#include "run/program.hpp"
#include "screen/primitives.hpp"
#include "store/store.hpp"

namespace kvmr {

namespace {

// The box lines are blanked first and written without a line end, so nothing scrolls and
// nothing of a longer previous text survives.
void writeBoxLine(Program& p, int row, std::string_view text) {
  Screen& s = p.screen;
  s.locate(row, p.layout.boxTextColumn);
  printBlanks(s, p.layout.boxTextWidth);
  s.locate(row, p.layout.boxTextColumn);
  s.print(firstChars(text, p.layout.boxTextWidth));
}

}  // namespace

void showItem(Program& p) {
  Screen& s = p.screen;
  const ScreenLayout& l = p.layout;
  clearItemArea(s, l);

  // The item text itself keeps its block ends as empty lines from here on.
  std::string& text = p.state.itemText;
  text = blockEndsAsLines(text);

  splitLines(p, text, "*");
  const int shown = std::min(p.itemLines.count, l.itemBoxLines);
  for (int i = 1; i <= shown; ++i) {
    s.locate(l.itemBoxRow + i - 1, l.boxTextColumn);
    s.print(firstChars(p.itemLines.lines[static_cast<size_t>(i)], l.boxTextWidth));
  }
}

void splitLines(Program& p, std::string_view text, std::string_view separator) {
  // The list holds 99 lines; pieces after the 99th are dropped rather than stored past its end.
  // Each piece goes straight into its entry, which keeps the room of the lines before it.
  ItemLines& out = p.itemLines;
  out.count = 0;
  forEachPiece(text, separator, kItemLinesCapacity, [&out](std::string_view piece) {
    out.lines[static_cast<size_t>(++out.count)].assign(piece);
  });
}

void showNameBox(Program& p) { writeBoxLine(p, p.layout.nameBoxRow, p.state.nameBoxText); }

void showKeywordBox(Program& p) {
  writeBoxLine(p, p.layout.keywordBoxRow, p.state.keywordBoxText);
  p.screen.locate(p.layout.keywordBoxRow, p.layout.countColumn);
  printNumberWithin(p.screen, p.state.keywordListCount,
                    p.layout.boxTextColumn + p.layout.boxTextWidth);
}

}  // namespace kvmr
