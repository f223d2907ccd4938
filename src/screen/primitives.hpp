#pragma once
// The shared drawing routines every screen is built from.

#include <initializer_list>
#include <string_view>

#include "screen/layout.hpp"
#include "screen/screen.hpp"

namespace kvmr {

inline constexpr unsigned char kPointerCharacter = 16;
inline constexpr unsigned char kFullBlock = 219;

// Double-line frame with a blank inside; draws nothing when the corners are not sound.
void drawFrame(Screen& screen, int top, int left, int bottom, int right);
void showModePointer(Screen& screen, int row, int column);
void clearItemArea(Screen& screen);
void clearLegendArea(Screen& screen);
// Writes `count` blanks followed by nothing else, from the cursor.
void printBlanks(Screen& screen, int count);
// A number as printNumber writes it, but never past `lastColumn`: a count too wide for its
// place drops its trailing blank (and then digits) rather than write over a frame.
void printNumberWithin(Screen& screen, long value, int lastColumn);
// The first `width` characters of text.
std::string_view firstChars(std::string_view text, int width);

// A line of text at a fixed place, as every page and legend lists them.
struct PlacedText {
  int row;
  int column;
  std::string_view text;
};
// Prints each text at its place; column 15 and 29 are reached by print-zone advances from
// column 1, which blank the columns before them.
void printPlaced(Screen& screen, std::initializer_list<PlacedText> lines);

}  // namespace kvmr
