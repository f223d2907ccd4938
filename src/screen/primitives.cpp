/*
 * Draws frames, blanks, numbers and placed texts through the cursor of the Screen it is given.
 * Some routines move the cursor first, while printBlanks and printNumberWithin write on from where
 * it stands. Apart from showModePointer, they draw in whatever colour is set when they are called.
 */
#include "screen/primitives.hpp"

namespace kvmr {

void drawFrame(Screen& s, int top, int left, int bottom, int right) {
  if (top < 1 || top > kRows || left < 1 || left > kColumns) return;
  if (bottom <= top || bottom > kRows || right <= left || right > kColumns) return;
  const std::string horizontal(static_cast<size_t>(right - left - 1), static_cast<char>(205));
  s.locate(top, left);
  s.print(std::string(1, static_cast<char>(201)) + horizontal + static_cast<char>(187));
  // tab writes blanks up to the right edge, so whatever stood inside is erased: a frame has to be
  // drawn before its contents.
  for (int r = top + 1; r < bottom; ++r) {
    s.locate(r, left);
    s.print("\xBA");
    s.tab(right);
    s.print("\xBA");
  }
  s.locate(bottom, left);
  s.print(std::string(1, static_cast<char>(200)) + horizontal + static_cast<char>(188));
}

void showModePointer(Screen& s, int row, int column) {
  s.locate(row, column);
  s.setColour(kHighlightColour);
  s.print(std::string(1, static_cast<char>(kPointerCharacter)));
  s.endLine();
  s.setColour(kNormalColour);
}

void printBlanks(Screen& s, int count) {
  // A line's worth is printed from one constant text; the item box blanks ten lines a move.
  static constexpr char kLine[kColumns + 1] = {
      "                                                                                "};
  static_assert(sizeof kLine == kColumns + 1 && kLine[kColumns - 1] == ' ');
  if (count <= 0) return;
  if (count <= kColumns)
    s.print(std::string_view(kLine, static_cast<size_t>(count)));
  else
    s.print(std::string(static_cast<size_t>(count), ' '));
}

void printNumberWithin(Screen& s, long value, int lastColumn) {
  std::string text = numberText(value);
  // From column 72 with lastColumn 77 there is room for 6 characters: 2250 fits with both its
  // blanks, while 12345 needs 7 and loses the trailing one.
  const int room = lastColumn - s.column() + 1;
  if (room <= 0) return;
  if (static_cast<int>(text.size()) > room) text.resize(static_cast<size_t>(room));
  s.print(text);
}

std::string_view firstChars(std::string_view text, int width) {
  // A negative width would become a huge count in the cast and let the whole text through, so it
  // counts as 0.
  return text.substr(0, static_cast<size_t>(width < 0 ? 0 : width));
}

void clearItemArea(Screen& s) {
  const ScreenLayout& l = kLayout;
  for (int r = l.itemBoxRow; r < l.itemBoxRow + l.itemBoxLines; ++r) {
    s.locate(r, l.boxTextColumn);
    printBlanks(s, l.boxTextWidth);
  }
}

void clearLegendArea(Screen& s) {
  const ScreenLayout& l = kLayout;
  for (int r = l.legendRow; r <= 23; ++r) {
    // Blanks columns 6 to 29, so key names in columns 3 to 5 stay.
    s.locate(r, 6);
    printBlanks(s, 24);
  }
}

void printPlaced(Screen& s, std::initializer_list<PlacedText> lines) {
  for (const PlacedText& line : lines) {
    if (line.column == 15 || line.column == 29) {
      s.locate(line.row, 1);
      while (s.column() < line.column) s.nextZone();
    } else {
      s.locate(line.row, line.column);
    }
    s.print(line.text);
  }
}

}  // namespace kvmr
