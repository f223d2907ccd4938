/*
 * Writes to a screen of 25 rows by 80 columns, then reads back cells, cursor, colours and touched
 * spans to pin down what an operation does at its limits. A typical test places the cursor with
 * locate, calls one operation and compares the result with cells, which gives one row's text
 * between two columns, both included and counted from 1. Where blanks matter the screen is first
 * filled with a visible character, so that a blank the operation wrote can be told from a cell it
 * left alone. Each test makes its own Screen, so no state passes between them.
 */
#include "screen/screen.hpp"

#include <gtest/gtest.h>

#include "screen/primitives.hpp"
#include "support/snapshot.hpp"

namespace kvmr {
namespace {

using test::cells;
using test::rowsAre;

// Each print is exactly one row long and starts at column 1, so it fits and is not moved to the
// next row.
Screen fullOf(char c) {
  Screen s;
  for (int r = 1; r <= kRows; ++r) {
    s.locate(r, 1);
    s.print(std::string(80, c));
  }
  return s;
}

// Six cells are left from column 75 and the text needs eight, so the whole of it moves to row 4
// and the cursor ends at 1 + 8 = 9. The six cells stay blank: the text is not split.
TEST(ScreenPrint, TextThatDoesNotFitStartsOnTheNextLine) {
  Screen s;
  s.locate(3, 75);
  s.print("ABCDEFGH");
  EXPECT_EQ(cells(s, 3, 75, 80), "      ");
  EXPECT_EQ(cells(s, 4, 1, 8), "ABCDEFGH");
  EXPECT_EQ(s.row(), 4);
  EXPECT_EQ(s.column(), 9);
}

TEST(ScreenPrint, LastCellOfRow25DoesNotScroll) {
  Screen s = fullOf('x');
  s.locate(25, 80);
  s.print("Z");
  EXPECT_EQ(cells(s, 25, 79, 80), "xZ");
  EXPECT_EQ(cells(s, 1, 1, 3), "xxx");
  s.locate(25, 1);
  s.print(std::string(80, 'y'));
  // A scroll would have carried the row of y's up to row 24, so the x still there shows that
  // filling row 25 to its end moves nothing.
  EXPECT_EQ(cells(s, 24, 1, 1), "x");
  EXPECT_EQ(cells(s, 25, 80, 80), "y");
}

// A text longer than a line is not moved: it runs on from where the cursor is, cell after
// cell, onto the next rows; on row 25 it starts that row again, over what it wrote there.
TEST(ScreenPrint, TextLongerThanALineRunsOnCellByCell) {
  // The first text has 86 characters: 6 fill row 3 from column 75 and 80 fill row 4, which leaves
  // the cursor at column 81, past the last cell, and not yet on row 5. The second has 170: 80, 80
  // and 10 on row 5. The third has 85 from column 78 of row 25: ddd, then EFGH and 76 i's on the
  // same row from column 1, which cover ddd, then the last two i's over EF, giving iiGH.
  struct Case {
    int row, column;
    std::string text;
    const char* startCells;  // the row it starts on, from its column, 3 cells
    int endRow, endColumn;   // the cursor afterwards
    const char* endCells;    // the row it ends on, columns 1 to 4
  } cases[] = {
      {3, 75, std::string(6, 'a') + std::string(80, 'b'), "aaa", 4, 81, "bbbb"},
      {3, 1, std::string(170, 'c'), "ccc", 5, 11, "cccc"},
      {25, 78, "ddd" + std::string("EFGH") + std::string(78, 'i'), "iii", 25, 3, "iiGH"},
  };
  for (const auto& c : cases) {
    Screen s = fullOf('x');
    s.locate(c.row, c.column);
    s.print(c.text);
    EXPECT_EQ(cells(s, c.row, c.column, c.column + 2), c.startCells) << c.text.size();
    EXPECT_EQ(s.row(), c.endRow) << c.text.size();
    EXPECT_EQ(s.column(), c.endColumn) << c.text.size();
    EXPECT_EQ(cells(s, c.endRow, 1, 4), c.endCells) << c.text.size();
    // Column 81 has no cell to look at, and on row 25 the cells after the cursor hold the text's
    // own earlier characters.
    if (c.endRow > c.row && c.endColumn <= 80) {  // nothing written past the text's end
      EXPECT_EQ(cells(s, c.endRow, c.endColumn, c.endColumn), "x");
    }
  }
}

// The minus takes the place of the leading blank, so -5 and 14 both begin their digits in the
// second cell.
TEST(ScreenPrint, NumbersHaveALeadingBlankOrMinusAndATrailingBlank) {
  struct Case {
    long value;
    const char* text;
  } cases[] = {{14, " 14 "}, {0, " 0 "}, {-5, "-5 "}, {32767, " 32767 "}, {1, " 1 "}};
  for (const auto& c : cases) {
    Screen s;
    s.locate(1, 1);
    s.printNumber(c.value);
    EXPECT_EQ(cells(s, 1, 1, static_cast<int>(std::string(c.text).size())), c.text) << c.value;
  }
}

TEST(ScreenPrint, NumbersWithinALastColumn) {
  // The field ends at column 77. 2250 with both its blanks fills 72 to 77 exactly; 10000 needs
  // seven cells and loses the trailing blank; 123456 loses its last digit as well. A number that
  // would start at column 78 writes nothing.
  struct Case {
    long value;
    int from;
    const char* text;
  } cases[] = {{14, 72, " 14 ..."},     {2250, 72, " 2250 ."},   {10000, 72, " 10000."},
               {-32767, 72, "-32767."}, {123456, 72, " 12345."}, {5, 78, "......."}};
  for (const auto& c : cases) {
    Screen s;
    s.locate(1, 72);
    // The dots show which cells the number wrote, its blanks included.
    s.print(std::string(9, '.'));
    s.locate(1, c.from);
    printNumberWithin(s, c.value, 77);
    EXPECT_EQ(cells(s, 1, 72, 78), c.text) << c.value;
  }
}

TEST(ScreenPrint, PrintZones) {
  // Zones are 14 columns wide and start at 1, 15, 29, 43 and 57. Column 56 still moves on to 57,
  // but from 57 onwards there is no further zone and the cursor goes to column 1 of the next row.
  struct Case {
    int from;
    int advances;
    int row;
    int column;
  } cases[] = {{1, 1, 1, 15},  {1, 2, 1, 29}, {3, 1, 1, 15}, {15, 1, 1, 29},
               {56, 1, 1, 57}, {57, 1, 2, 1}, {70, 1, 2, 1}};
  for (const auto& c : cases) {
    Screen s = fullOf('x');
    s.locate(1, c.from);
    for (int i = 0; i < c.advances; ++i) s.nextZone();
    EXPECT_EQ(s.row(), c.row) << c.from;
    EXPECT_EQ(s.column(), c.column) << c.from;
    // The cells passed over are overwritten with blanks: from column 3 to 15 that is the 12 cells
    // 3 to 14.
    if (c.row == 1) {
      EXPECT_EQ(cells(s, 1, c.from, c.column - 1),
                std::string(static_cast<size_t>(c.column - c.from), ' '));
    }
  }
}

TEST(ScreenPrint, TabPastTheColumnEndsTheLineFirst) {
  Screen s = fullOf('x');
  s.locate(2, 40);
  s.tab(10);
  EXPECT_EQ(s.row(), 3);
  EXPECT_EQ(s.column(), 10);
  EXPECT_EQ(cells(s, 3, 1, 10), "         x");
  // Ending the line leaves the rest of row 2 as it was; blanks are written on row 3 alone, in
  // columns 1 to 9.
  EXPECT_EQ(cells(s, 2, 40, 41), "xx");
}

TEST(Frames, FullScreenFrameLeavesOnlyTheBorder) {
  Screen s = fullOf('x');
  drawFrame(s, 1, 1, 25, 80);
  EXPECT_EQ(cells(s, 1, 1, 3), "╔══");
  EXPECT_EQ(cells(s, 1, 80, 80), "╗");
  EXPECT_EQ(cells(s, 25, 1, 1), "╚");
  EXPECT_EQ(cells(s, 25, 80, 80), "╝");
  for (int r = 2; r <= 24; ++r) {
    EXPECT_EQ(cells(s, r, 1, 1), "║");
    EXPECT_EQ(cells(s, r, 2, 79), std::string(78, ' ')) << r;
    EXPECT_EQ(cells(s, r, 80, 80), "║");
  }
}

TEST(Frames, DegenerateFramesDrawNothing) {
  // A frame needs two rows and two columns at least and must lie wholly within rows 1 to 25 and
  // columns 1 to 80. One that reaches a single row or column too far is not clipped but left out
  // entirely.
  struct Case {
    int top, left, bottom, right;
  } cases[] = {{5, 5, 5, 10},  {5, 5, 10, 5}, {26, 1, 27, 10}, {1, 81, 5, 82}, {1, 1, 26, 80},
               {1, 1, 25, 81}, {0, 1, 5, 5},  {1, 0, 5, 5},    {10, 10, 5, 20}};
  for (const auto& c : cases) {
    Screen s = fullOf('x');
    const Screen before = s;
    drawFrame(s, c.top, c.left, c.bottom, c.right);
    EXPECT_EQ(s.toText(), before.toText())
        << c.top << "," << c.left << "," << c.bottom << "," << c.right;
  }
}

TEST(Frames, ThreeRowFrameHasOneBlankInnerRow) {
  Screen s = fullOf('x');
  drawFrame(s, 15, 31, 17, 78);
  EXPECT_EQ(cells(s, 15, 30, 32), "x╔═");
  EXPECT_EQ(cells(s, 16, 31, 31), "║");
  EXPECT_EQ(cells(s, 16, 32, 77), std::string(46, ' '));
  EXPECT_EQ(cells(s, 16, 78, 79), "║x");
  EXPECT_EQ(cells(s, 17, 77, 79), "═╝x");
}

// The smallest frame that is drawn: one row or column less and it counts as degenerate.
TEST(Frames, TwoColumnFrameHasNoEdgeBetweenItsCorners) {
  Screen s;
  drawFrame(s, 1, 1, 2, 2);
  EXPECT_EQ(cells(s, 1, 1, 3), "╔╗ ");
  EXPECT_EQ(cells(s, 2, 1, 3), "╚╝ ");
}

TEST(Pointer, LeavesNormalColoursAfterItsHighlight) {
  Screen s;
  s.setColour(kNormalColour);
  showModePointer(s, 19, 29);
  EXPECT_EQ(cells(s, 19, 29, 29), "►");
  EXPECT_EQ(s.at(19, 29).colour, kHighlightColour);
  EXPECT_EQ(s.colour(), kNormalColour);
  // The pointer ends its line, so the cursor goes from row 19 to the start of row 20.
  EXPECT_EQ(s.row(), 20);
  EXPECT_EQ(s.column(), 1);
}

TEST(Areas, LegendClearBlanksColumns6To29OnlyAndItemClearTheTextArea) {
  Screen s = fullOf('x');
  ScreenLayout l;
  clearLegendArea(s);
  clearItemArea(s);
  EXPECT_EQ(cells(s, 2, 1, 80), std::string(80, 'x'));
  for (int r = 3; r <= 23; ++r) {
    EXPECT_EQ(cells(s, r, 5, 5), "x");
    EXPECT_EQ(cells(s, r, 6, 29), std::string(24, ' '));
    EXPECT_EQ(cells(s, r, 30, 32), "xxx");
  }
  for (int r = 3; r <= 13; ++r) {
    EXPECT_EQ(cells(s, r, 33, 76), std::string(44, ' '));
    EXPECT_EQ(cells(s, r, 77, 77), "x");
  }
  EXPECT_EQ(cells(s, 14, 33, 76), std::string(44, 'x'));
}

TEST(Areas, AShorterLegendLeavesNothingOfTheLongerOne) {
  Screen s;
  ScreenLayout l;
  s.locate(21, 3);
  // The text takes 27 cells from column 3, so it reaches column 29, the last one the legend clear
  // blanks. The F10 in columns 3 to 5 lies outside that area and is simply printed over.
  s.print("F10 Return to the very long");
  clearLegendArea(s);
  s.locate(21, 3);
  s.print("F10 Exit");
  EXPECT_TRUE(rowsAre(s, 21, {"  F10 Exit"}));
}

TEST(Colours, ChangeAppliesOnlyToLaterText) {
  Screen s;
  s.locate(1, 1);
  s.print("A");
  s.setColour(kHighlightColour);
  s.print("B");
  EXPECT_EQ(s.at(1, 1).colour, kStartupColour);
  EXPECT_EQ(s.at(1, 2).colour, kHighlightColour);
  EXPECT_EQ(s.rowColours(1).substr(0, 3), "wG.");
}

// What was written where since the marks were forgotten: the console sends only that.
TEST(ScreenTouched, MarksTheCellsEachOperationWrites) {
  struct Case {
    const char* what;
    void (*write)(Screen&);
    // A row of -1 stands for rows 3 to 5, checked just for being touched or not. A first column
    // above the last, as 1 and 0 for the locate, means that no row may be touched.
    int row, first, last;  // the one row touched (0: every row, whole)
  } cases[] = {
      {"a print", [](Screen& s) { s.locate(3, 10), s.print("ABC"); }, 3, 10, 12},
      {"a print that goes on onto the next row",
       [](Screen& s) {
         // Two characters fill row 3, eighty fill row 4 and one falls on row 5.
         s.locate(3, 79);
         s.print(std::string(83, 'x'));
       },
       -1, 0, 0},
      {"two prints widen the span",
       [](Screen& s) {
         // A row keeps one span, not a list of cells, so columns 5 to 19 count as touched though
         // nothing was written there.
         s.locate(5, 20);
         s.print("A");
         s.locate(5, 4);
         s.print("B");
       },
       5, 4, 20},
      {"a number", [](Screen& s) { s.locate(7, 1), s.printNumber(-12); }, 7, 1, 4},
      {"a tab writes blanks", [](Screen& s) { s.locate(9, 2), s.tab(6); }, 9, 2, 5},
      {"a locate writes nothing", [](Screen& s) { s.locate(9, 2); }, 9, 1, 0},
      {"a clear", [](Screen& s) { s.clear(); }, 0, 1, 80},
      {"a copy", [](Screen& s) { s = Screen(); }, 0, 1, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen s;
    EXPECT_TRUE(s.touched(1).any());  // a new screen counts as written all over
    // Without this the marks of the new screen would cover whatever the operation adds.
    s.forgetTouched();
    c.write(s);
    for (int r = 1; r <= kRows; ++r) {
      const TouchedSpan t = s.touched(r);
      if (c.row == 0) {
        EXPECT_EQ(t.first, 1) << r;
        EXPECT_EQ(t.last, kColumns) << r;
      } else if (c.row == -1) {
        EXPECT_EQ(t.any(), r >= 3 && r <= 5) << r;
      } else if (r == c.row && c.first <= c.last) {
        EXPECT_EQ(t.first, c.first);
        EXPECT_EQ(t.last, c.last);
      } else {
        EXPECT_FALSE(t.any()) << r;
      }
    }
  }
}

}  // namespace
}  // namespace kvmr
