#include "store/layout.hpp"

#include <algorithm>
#include <string>

#include "screen/primitives.hpp"
#include "shell/program.hpp"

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

  // A block end shows as one empty line.
  std::string& text = p.state.itemText;
  std::string expanded;
  expanded.reserve(text.size());
  for (char c : text) {
    if (c == ':')
      expanded += "**";
    else
      expanded += c;
  }
  text = std::move(expanded);

  splitLines(p, text, "*");
  const int shown = std::min(p.itemLines.count, l.itemBoxLines);
  for (int i = 1; i <= shown; ++i) {
    s.locate(l.itemBoxRow + i - 1, l.boxTextColumn);
    s.print(firstChars(p.itemLines.lines[static_cast<size_t>(i)], l.boxTextWidth));
  }
}

void splitLines(Program& p, std::string_view text, std::string_view separator) {
  ItemLines& out = p.itemLines;
  out.count = 0;
  if (text.empty()) return;
  // The list holds 99 lines; pieces after the 99th are dropped rather than stored past its
  // end. (The split would stop after 999 pieces in any case; none of those beyond 99 could
  // be kept.)
  size_t start = 0;
  while (out.count < kItemLinesCapacity) {
    ++out.count;
    const size_t at = separator.empty() ? std::string_view::npos : text.find(separator, start);
    auto& entry = out.lines[static_cast<size_t>(out.count)];
    if (at == std::string_view::npos) {
      entry.assign(text.substr(start));
      return;
    }
    entry.assign(text.substr(start, at - start));
    start = at + separator.size();
  }
}

void showNameBox(Program& p) { writeBoxLine(p, p.layout.nameBoxRow, p.state.nameBoxText); }

void showKeywordBox(Program& p) {
  writeBoxLine(p, p.layout.keywordBoxRow, p.state.keywordBoxText);
  p.screen.locate(p.layout.keywordBoxRow, p.layout.countColumn);
  printNumberWithin(p.screen, p.state.keywordListCount,
                    p.layout.boxTextColumn + p.layout.boxTextWidth);
}

}  // namespace kvmr
