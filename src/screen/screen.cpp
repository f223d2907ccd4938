#include "screen/screen.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/cp437.hpp"

namespace kvmr {

Screen::Screen() = default;

// touched_ is not in the list, so it takes its default, every row marked in full.
Screen::Screen(const Screen& other)
    : cells_(other.cells_), row_(other.row_), column_(other.column_), colour_(other.colour_) {}

Screen& Screen::operator=(const Screen& other) {
  cells_ = other.cells_;
  row_ = other.row_;
  column_ = other.column_;
  colour_ = other.colour_;
  touchAll();
  return *this;
}

void Screen::copyCells(const Screen& from, int row, int first, int last) {
  // Both ends are included, hence the + 1 after the last cell; first and last are 1-based columns
  // and first must not exceed last.
  std::copy(&from.cells_[row - 1][first - 1], &from.cells_[row - 1][last - 1] + 1,
            &cells_[row - 1][first - 1]);
}

void Screen::locate(int row, int column) {
  row_ = row < 1 ? 1 : (row > kRows ? kRows : row);
  column_ = column < 1 ? 1 : (column > kColumns ? kColumns : column);
}

void Screen::endLine() {
  column_ = 1;
  // On row 25 the cursor goes back to column 1 of the same row, so later text overwrites that row.
  if (row_ < kRows) ++row_;  // the screen never scrolls
}

void Screen::put(unsigned char ch) {
  if (column_ > kColumns) endLine();
  cells_[row_ - 1][column_ - 1] = Cell{ch, static_cast<std::uint8_t>(colour_)};
  touch(row_, column_, column_);
  ++column_;
}

void Screen::print(std::string_view text) {
  // A text that fits on a line but not in what is left of this one starts on the next.
  if (!text.empty() && text.size() <= static_cast<size_t>(kColumns) &&
      column_ + static_cast<int>(text.size()) - 1 > kColumns)
    endLine();
  // What fits in the rest of the row is written in one pass, as put() would write it.
  while (!text.empty()) {
    if (column_ > kColumns) endLine();
    const size_t count = std::min(static_cast<size_t>(kColumns - column_ + 1), text.size());
    Cell* cell = &cells_[row_ - 1][column_ - 1];
    const auto colour = static_cast<std::uint8_t>(colour_);
    size_t i = 0;
    static_assert(sizeof(Cell) == 2 && offsetof(Cell, ch) == 0);
#if defined(__SSE2__)
    // Sixteen cells at a time: the bytes of the text interleaved with the colour.
    const __m128i colour16 = _mm_set1_epi8(static_cast<char>(colour));
    for (; i + 16 <= count; i += 16) {
      const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + i), _mm_unpacklo_epi8(chars, colour16));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + i + 8),
                       _mm_unpackhi_epi8(chars, colour16));
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
      // Four cells at a time: each byte of the text spread to the low half of a cell, the
      // colour in every high half.
      const std::uint64_t colours = 0x0100010001000100ull * colour;
      for (; i + 4 <= count; i += 4) {
        std::uint32_t four;
        std::memcpy(&four, text.data() + i, sizeof four);
        std::uint64_t spread = four;
        spread = (spread | spread << 16) & 0x0000FFFF0000FFFFull;
        spread = (spread | spread << 8) & 0x00FF00FF00FF00FFull;
        spread |= colours;
        std::memcpy(static_cast<void*>(cell + i), &spread, sizeof spread);
      }
    }
    for (; i < count; ++i) cell[i] = Cell{static_cast<unsigned char>(text[i]), colour};
    touch(row_, column_, column_ + static_cast<int>(count) - 1);
    column_ += static_cast<int>(count);
    text.remove_prefix(count);
  }
}

void Screen::nextZone() {
  if (column_ >= 57) {
    endLine();
    return;
  }
  // Zones are 14 columns wide and start at 1, 15, 29, 43 and 57. From column 20 this gives (19 /
  // 14 + 1) * 14 + 1 = 29, and the columns between are overwritten with blanks.
  const int next = ((column_ - 1) / 14 + 1) * 14 + 1;
  while (column_ < next) put(' ');
}

void Screen::tab(int column) {
  if (column_ > column) endLine();
  // Up to the row's end the blanks go in as one text, as put() would write them one by one.
  static constexpr auto kBlanks = [] {
    std::array<char, kColumns> blanks{};
    blanks.fill(' ');
    return blanks;
  }();
  if (column_ < column && column <= kColumns + 1) {
    print(std::string_view(kBlanks.data(), static_cast<size_t>(column - column_)));
    return;
  }
  while (column_ < column) put(' ');
}

std::string numberText(long value) {
  std::string text = value < 0 ? "-" : " ";
  text += std::to_string(value < 0 ? -value : value);
  text += ' ';
  return text;
}

void Screen::printNumber(long value) { print(numberText(value)); }

void Screen::clear() {
  for (auto& line : cells_)
    for (auto& cell : line) cell = Cell{' ', static_cast<std::uint8_t>(colour_)};
  touchAll();
  row_ = 1;
  column_ = 1;
}

void Screen::setColour(int foreground) { colour_ = foreground & 31; }

std::string Screen::rowText(int row) const {
  std::string out;
  for (const Cell& cell : cells_[row - 1]) out += cp437ToUtf8(cell.ch);
  out += '|';
  return out;
}

std::string Screen::toText() const {
  std::string out;
  for (int r = 1; r <= kRows; ++r) {
    out += rowText(r);
    out += '\n';
  }
  return out;
}

char colourLetter(int colour) {
  switch (colour) {
    case kNormalColour:
      return 'g';
    case kHighlightColour:
      return 'G';
    case kStartupColour:
      return 'w';
    default:
      return '?';
  }
}

std::string Screen::rowColours(int row) const {
  std::string out;
  // A blank is told by its character alone, so a space shows as '.' whatever colour its cell has.
  for (const Cell& cell : cells_[row - 1]) out += cell.ch == ' ' ? '.' : colourLetter(cell.colour);
  return out;
}

}  // namespace kvmr
