#pragma once
// The 25x80 text screen the program draws on. Cells hold code page 437 bytes and a
// colour; the console presents them. All positions are 1-based.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kvmr {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

// Foreground 0..15, +16 blinks. The background is always black.
inline constexpr int kStartupColour = 7;
inline constexpr int kNormalColour = 2;
inline constexpr int kHighlightColour = 26;

struct Cell {
  unsigned char ch = ' ';
  std::uint8_t colour = kStartupColour;
  bool operator==(const Cell&) const = default;
};

// The cells of one row written since the marks were last forgotten: columns first to last,
// none when first > last.
struct TouchedSpan {
  std::uint8_t first = kColumns + 1;
  std::uint8_t last = 0;
  bool any() const { return first <= last; }
};

class Screen {
 public:
  Screen();
  // A copy counts as written all over: its marks say nothing about what its new owner showed.
  Screen(const Screen& other);
  Screen& operator=(const Screen& other);

  // The text operations every screen is built from.
  void locate(int row, int column);
  void print(std::string_view text);
  void endLine();
  void nextZone();
  void tab(int column);
  void printNumber(long value);
  void clear();
  void setColour(int foreground);

  int row() const { return row_; }
  int column() const { return column_; }
  int colour() const { return colour_; }
  const Cell& at(int row, int column) const { return cells_[row - 1][column - 1]; }

  // What was written where since forgetTouched: for the console, which then sends only what
  // may have changed. Marks are no part of what the screen shows, so a const screen keeps them.
  TouchedSpan touched(int row) const { return touched_[static_cast<std::size_t>(row - 1)]; }
  void forgetTouched() const { touched_.fill(TouchedSpan{}); }
  // Cells first to last of a row copied from another screen, its marks left as they are.
  void copyCells(const Screen& from, int row, int first, int last);

  // One line per row, CP437 shown as UTF-8, each line ending in '|'.
  std::string rowText(int row) const;
  std::string toText() const;
  // One letter per cell naming its colour: '.' for a blank, otherwise a letter per colour
  // (see colourLetter).
  std::string rowColours(int row) const;

 private:
  void put(unsigned char ch);
  void touch(int row, int first, int last) {
    TouchedSpan& t = touched_[static_cast<std::size_t>(row - 1)];
    t.first = std::min(t.first, static_cast<std::uint8_t>(first));
    t.last = std::max(t.last, static_cast<std::uint8_t>(last));
  }
  void touchAll() { touched_.fill(TouchedSpan{1, kColumns}); }

  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  mutable std::array<TouchedSpan, kRows> touched_ = allTouched();
  int row_ = 1;
  int column_ = 1;  // kColumns + 1 once the last cell of a row was written
  int colour_ = kStartupColour;

  static std::array<TouchedSpan, kRows> allTouched() {
    std::array<TouchedSpan, kRows> all;
    all.fill(TouchedSpan{1, kColumns});
    return all;
  }
};

// A number as the screen writes it: a blank or a minus sign, the digits, a blank.
std::string numberText(long value);

// 'g' normal green, 'G' blinking light green, 'w' start-up grey, others by number.
char colourLetter(int colour);

}  // namespace kvmr
