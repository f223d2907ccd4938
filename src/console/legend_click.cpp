#include "console/legend_click.hpp"

#include "screen/screen.hpp"

namespace kvmr {

namespace {

// Box-drawing characters end a line of text: the frames around the legend and the boxes.
bool isFrame(unsigned char ch) { return ch >= 0xB3 && ch <= 0xDA; }

// The last column a legend line may start at.
constexpr int kLegendsEnd = 20;

// More blanks than this part two texts on one row; fewer are inside a line.
constexpr int kGap = 4;

// The run of text around a column: from its first to its last non-blank cell, between frames
// and wide gaps. False when the cell is in no run.
bool runAround(const Screen& s, int row, int column, int& first, int& last) {
  const auto at = [&](int c) { return s.at(row, c).ch; };
  if (isFrame(at(column))) return false;
  const auto extend = [&](int from, int step) {
    int end = from, blanks = 0;
    for (int c = from; c >= 1 && c <= kColumns && !isFrame(at(c)); c += step) {
      if (at(c) == ' ') {
        if (++blanks >= kGap) break;
      } else {
        blanks = 0;
        end = c;
      }
    }
    return end;
  };
  int left = column, right = column;
  if (at(column) == ' ') {
    // A blank belongs to a run only inside it: with text on both sides, near enough.
    int l = column, r = column;
    while (l >= 1 && at(l) == ' ' && column - l < kGap) --l;
    while (r <= kColumns && at(r) == ' ' && r - column < kGap) ++r;
    if (l < 1 || r > kColumns || at(l) == ' ' || at(r) == ' ' || isFrame(at(l)) || isFrame(at(r)) ||
        r - l - 1 >= kGap)
      return false;
    left = l;
    right = r;
  }
  first = extend(left, -1);
  last = extend(right, 1);
  return true;
}

// The function key a run names when it starts with "F" and its number and a blank: 1 to 10.
int functionKeyOf(const Screen& s, int row, int first, int last) {
  if (s.at(row, first).ch != 'F' || first + 1 > last) return 0;
  int n = 0, c = first + 1;
  for (; c <= last && c <= first + 2 && s.at(row, c).ch >= '0' && s.at(row, c).ch <= '9'; ++c)
    n = n * 10 + (s.at(row, c).ch - '0');
  if (c == first + 1 || (c <= last && s.at(row, c).ch != ' ')) return 0;
  return n >= 1 && n <= 10 ? n : 0;
}

}  // namespace

Key legendKeyAt(const Screen& screen, int row, int column) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) return {};
  int first = 0, last = 0;
  if (!runAround(screen, row, column, first, last)) return {};
  // Legends stand at the left (the help menu's from column 15); a box's text that happens to
  // start with "F1 " is no legend.
  if (first > kLegendsEnd) return {};
  if (const int n = functionKeyOf(screen, row, first, last); n > 0) return Key::function(n);
  // The second line of a legend line that takes two ("F10 Exit from this" / "program"): text
  // that starts under the line above.
  if (row == 1) return {};
  for (int c = first; c >= 1 && c > first - 2 * kColumns / 8; --c) {
    int aboveFirst = 0, aboveLast = 0;
    if (!runAround(screen, row - 1, c, aboveFirst, aboveLast)) continue;
    if (aboveFirst > first || aboveLast < first) return {};
    return functionKeyOf(screen, row - 1, aboveFirst, aboveLast) == 10 ? Key::function(10) : Key{};
  }
  return {};
}

}  // namespace kvmr
