// Expansion of stored text through a pair table from the input, then the item layout on a
// Program's screen: arbitrary bytes, 0..255, in the text and in the pairs.
//
// Input: byte 0 holds flags (bit 0: the pairs' characters come from the input), byte 1 the
// most display lines read in place; with bit 0 the next 264 bytes (or what there is) replace
// the pairs' characters, entry by entry; the rest is the stored text.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_bodies.hpp"
#include "modes/boxes.hpp"
#include "screen/layout.hpp"
#include "screen/screen.hpp"
#include "store/expansion.hpp"
#include "store/store.hpp"

namespace kvmr::fuzz {

namespace {

// The pieces a text splits into at a one-byte separator: none for an empty text, otherwise
// one more than there are separators.
std::vector<std::string> pieces(std::string_view text, char separator) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    out.emplace_back(text.substr(start, at == std::string_view::npos ? text.npos : at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

std::string blocksAsEmptyLines(std::string_view text) {
  std::string out;
  for (char c : text) out += c == ':' ? std::string("**") : std::string(1, c);
  return out;
}

// A screen with something in every cell, so a blank written anywhere shows.
const Screen& filledScreen() {
  static const Screen filled = [] {
    Screen s;
    for (int r = 1; r <= kRows; ++r) {
      s.locate(r, 1);
      std::string row;
      for (int c = 1; c <= kColumns; ++c) row += static_cast<char>(0xB0 + (r + c) % 3);
      s.print(row);
    }
    s.setColour(kNormalColour);
    return s;
  }();
  return filled;
}

struct Area {
  int top, bottom, left, right;
};

// Cells [from, to] of a row, compared as the run of memory a row is.
bool sameCells(const Screen& a, const Screen& b, int row, int from, int to) {
  if (from > to) return true;
  const Cell* x = &a.at(row, from);
  const Cell* y = &b.at(row, from);
  return std::equal(x, x + (to - from + 1), y);
}

void checkOutsideUnchanged(const Screen& before, const Screen& after, const Area& area,
                           const char* what) {
  for (int r = 1; r <= kRows; ++r) {
    const bool inside = r >= area.top && r <= area.bottom;
    const bool same = inside ? sameCells(before, after, r, 1, area.left - 1) &&
                                   sameCells(before, after, r, area.right + 1, kColumns)
                             : sameCells(before, after, r, 1, kColumns);
    require(same, [&] {
      return std::string(what) + " wrote outside its box, in row " + std::to_string(r);
    });
  }
  require(after.row() >= 1 && after.row() <= kRows && after.column() >= 1 &&
              after.column() <= kColumns + 1,
          [&] { return std::string(what) + " left the cursor off the screen"; });
}

// Row r of the area shows the first `width` characters of `text`, padded with blanks.
void checkLine(const Screen& s, int row, int left, int width, std::string_view text,
               const char* what) {
  for (int i = 0; i < width; ++i) {
    const auto want = static_cast<unsigned char>(
        static_cast<size_t>(i) < text.size() ? text[static_cast<size_t>(i)] : ' ');
    require(s.at(row, left + i).ch == want,
            [&] { return std::string(what) + ": wrong cell in row " + std::to_string(row); });
  }
}

void checkExpansion(std::string_view stored, const PairTable& pairs, const std::string& text) {
  size_t j = 0;
  for (char c : stored) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 255) continue;
    if (b < kFirstPairCode) {
      require(j < text.size() && text[j] == c, "a literal byte was not kept");
      ++j;
      continue;
    }
    const auto& pair = pairs[static_cast<size_t>(b - kFirstPairCode)];
    require(j + 1 < text.size() && text[j] == pair[0] && text[j + 1] == pair[1],
            "a pair code was not expanded to its entry");
    j += 2;
  }
  require(j == text.size(), "the expansion is longer than its codes");
}

void checkName(const std::string& text) {
  const std::string name = extractName(text);
  require(text.compare(0, name.size(), name) == 0, "the NAME is not the text's beginning");
  require(name.find_first_of(":*") == std::string::npos, "the NAME holds a mark");
  require(name.size() == text.size() || text[name.size()] == ':' || text[name.size()] == '*',
          "the NAME stops short of the first mark");
}

// Capped anywhere (between the two lines a block end makes, too), the display lines read in
// place are the first ones of the text with its block ends written out.
void checkDisplayLinesCapped(const std::string& text, size_t cap) {
  std::vector<std::string> lines;
  forEachDisplayLine(text, cap, [&lines](std::string_view line) { lines.emplace_back(line); });
  std::vector<std::string> want = pieces(blocksAsEmptyLines(text), '*');
  if (want.size() > cap) want.resize(cap);
  require(lines == want, "the display lines read in place, capped, are not the text's first ones");
}

void checkItemLayout(const std::string& text) {
  Screen screen = filledScreen();
  const ScreenLayout& l = kLayout;
  const Area box{l.itemBoxRow, l.itemBoxRow + l.itemBoxLines - 1, l.boxTextColumn,
                 l.boxTextColumn + l.boxTextWidth - 1};
  const Screen before = screen;
  drawItemBox(screen, text);
  checkOutsideUnchanged(before, screen, box, "drawItemBox");

  // Drawn again, the same screen.
  const Screen first = screen;
  drawItemBox(screen, text);
  for (int r = box.top; r <= box.bottom; ++r)
    for (int c = box.left; c <= box.right; ++c)
      require(first.at(r, c).ch == screen.at(r, c).ch, "drawItemBox drew differently twice");

  std::vector<std::string> lines = pieces(blocksAsEmptyLines(text), '*');
  for (int i = 0; i < l.itemBoxLines; ++i)
    checkLine(screen, box.top + i, box.left, l.boxTextWidth,
              static_cast<size_t>(i) < lines.size()
                  ? std::string_view(lines[static_cast<size_t>(i)])
                  : std::string_view(),
              "drawItemBox");
  if (lines.size() > static_cast<size_t>(kItemLinesCapacity))
    lines.resize(static_cast<size_t>(kItemLinesCapacity));
  require(displayLines(text) == lines, "the display lines are not the box's lines");
}

void checkNameBox(const std::string& text) {
  Screen screen = filledScreen();
  const ScreenLayout& l = kLayout;
  const Area line{l.nameBoxRow, l.nameBoxRow, l.boxTextColumn,
                  l.boxTextColumn + l.boxTextWidth - 1};
  const Screen before = screen;
  drawNameBox(screen, text);
  checkOutsideUnchanged(before, screen, line, "drawNameBox");
  checkLine(screen, line.top, line.left, l.boxTextWidth, text, "drawNameBox");
}

}  // namespace

int fuzzExpand(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const unsigned flags = input.empty() ? 0 : static_cast<unsigned char>(input[0]);
  const size_t cap = input.size() > 1 ? static_cast<unsigned char>(input[1]) : kItemLinesCapacity;
  size_t at = std::min<size_t>(2, input.size());

  // Triples of code byte and two characters, as the carried pair table is made.
  std::string pairBytes;
  for (int i = 0; i < kPairCount; ++i) {
    pairBytes += static_cast<char>(kFirstPairCode + i);
    pairBytes += static_cast<char>(32 + i % 58);
    pairBytes += static_cast<char>(32 + i / 58);
  }
  if (flags & 1) {
    const std::string_view chars = input.substr(at, 2 * kPairCount);
    for (size_t k = 0; k < chars.size(); ++k) pairBytes[3 * (k / 2) + 1 + k % 2] = chars[k];
    at += chars.size();
  }
  const PairTable pairs = buildPairTable(pairBytes);
  const std::string_view stored = input.substr(at);

  const std::string text = expandText(stored, pairs);
  checkExpansion(stored, pairs, text);
  checkName(text);
  checkDisplayLinesCapped(text, cap);
  checkItemLayout(text);
  checkNameBox(extractName(text));
  checkNameBox(text);
  return 0;
}

}  // namespace kvmr::fuzz
