/*
 * Checks how item, name and keyword texts are split, cut and padded into the boxes of the main
 * screen. A test puts its text in the program's state, calls the matching show function and reads
 * the box back from the screen. The split is also tested directly, through the 1-based list it
 * fills. The fixture is built anew for each test, but the cases inside a test share one screen and
 * one state, so every showing must also clear what the one before it left.
 */
#include "run/layout.hpp"

#include <gtest/gtest.h>

#include "console/scripted_console.hpp"
#include "run/program.hpp"
#include "screen/primitives.hpp"
#include "support/browse_fixture.hpp"
#include "support/snapshot.hpp"

namespace kvmr {
namespace {

using test::boxText;
using test::cells;
using test::itemBox;

// A Program with no database: the layout works on the state and the screen alone.
struct Layout : ::testing::Test {
  Layout() {
    p.screen.setColour(kNormalColour);
    // Frames at columns 31 and 78 leave a blank column inside each edge, so text runs from column
    // 33 to 76, which is 44 cells. This first frame, rows 2 to 14, leaves text rows 3 to 13.
    drawFrame(p.screen, 2, 31, 14, 78);
    drawFrame(p.screen, 15, 31, 17, 78);
    drawFrame(p.screen, 18, 31, 20, 78);
  }
  // The text goes through the state because showItem rewrites it there; a test can look at
  // itemText afterwards.
  std::vector<std::string> show(const std::string& itemText) {
    p.state.itemText = itemText;
    showItem(p);
    return itemBox(p.screen);
  }
  // Must stay declared before the program, which is built on it: members are constructed in this
  // order and destroyed in reverse.
  ScriptedConsole console;
  Program p{console};
};

// Joins the lines with '*' and puts none at the end, so the text splits into exactly count pieces.
// A width above 0 pads each line with 'x', or cuts it, to that length; 0 leaves it as it is.
std::string numberedLines(int count, int width = 0) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    if (i > 1) text += '*';
    std::string line = "L" + std::to_string(i);
    if (width > 0) line.resize(static_cast<size_t>(width), 'x');
    text += line;
  }
  return text;
}

TEST_F(Layout, ItemTextsAsBoxRows) {
  const std::string fifty = "12345678901234567890123456789012345678901234567890";
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> rows;  // rows 3..13
  } cases[] = {
      {"a block end is one empty line", "A*B:C", {"A", "B", "", "C", "", "", "", "", "", "", ""}},
      {"two line ends make an empty line", "A**B", {"A", "", "B", "", "", "", "", "", "", "", ""}},
      {"thirteen lines show eleven",
       numberedLines(13),
       {"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9", "L10", "L11"}},
      {"a long line is cut to 44",
       fifty,
       {fifty.substr(0, 44), "", "", "", "", "", "", "", "", "", ""}},
      {"an empty text leaves the box blank", "", std::vector<std::string>(11, "")},
      {"a line end first and last", "*A*", {"", "A", "", "", "", "", "", "", "", "", ""}},
      {"block ends first, last and side by side",
       ":A::B:",
       {"", "", "A", "", "", "", "B", "", "", "", ""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(show(c.text), c.rows) << c.what;
  }
}

TEST_F(Layout, WritesNothingOutsideTheItemBoxText) {
  const Screen before = p.screen;
  // Too big both ways: 20 lines for 11 rows and 60 characters for 44 columns.
  show(numberedLines(20, 60));
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      if (r < 3 || r > 13 || c < 33 || c > 76) {
        ASSERT_EQ(p.screen.at(r, c), before.at(r, c)) << "row " << r << " column " << c;
      }
  // The last row is full to its last column: 3 characters of "L11" and 41 of padding make 44.
  EXPECT_EQ(cells(p.screen, 13, 33, 76), "L11" + std::string(41, 'x'));
}

TEST_F(Layout, AShortItemAfterALongOneLeavesTheRestBlank) {
  show(numberedLines(9, 40));
  EXPECT_EQ(show("A*B*C"),
            (std::vector<std::string>{"A", "B", "C", "", "", "", "", "", "", "", ""}));
  // Row 6 is the first below the three new lines and held "L4" and its padding before.
  EXPECT_EQ(cells(p.screen, 6, 33, 76), std::string(44, ' '));
  EXPECT_EQ(cells(p.screen, 13, 33, 76), std::string(44, ' '));
}

TEST_F(Layout, BlockEndsAreReplacedOnceAndShowingAgainDrawsTheSame) {
  const auto first = show("A:B*C:D");
  // Each ':' has become "**" in the state itself, so a second showing finds none left to replace
  // and adds no further empty lines.
  EXPECT_EQ(p.state.itemText, "A**B*C**D");
  showItem(p);
  EXPECT_EQ(itemBox(p.screen), first);
  EXPECT_EQ(p.state.itemText, "A**B*C**D");
}

// A text with n separators gives n + 1 pieces, empty ones included, except that an empty text
// gives no piece at all.
TEST_F(Layout, SplitPieces) {
  struct Case {
    std::string text;
    std::vector<std::string> pieces;
  } cases[] = {
      {"", {}},
      {"A", {"A"}},
      {"*", {"", ""}},
      {"*A", {"", "A"}},
      {"A*", {"A", ""}},
      {"A**B", {"A", "", "B"}},
      {"ACME CO*12 MAIN ST*BOSTON", {"ACME CO", "12 MAIN ST", "BOSTON"}},
  };
  for (const auto& c : cases) {
    splitLines(p, c.text, "*");
    // The count must match before the entries are compared, as entries beyond it may be left from
    // an earlier case.
    ASSERT_EQ(p.itemLines.count, static_cast<int>(c.pieces.size())) << c.text;
    for (size_t i = 0; i < c.pieces.size(); ++i)
      EXPECT_EQ(p.itemLines.lines[i + 1], c.pieces[i]) << c.text << " piece " << i + 1;
  }
}

TEST_F(Layout, SplitKeepsNinetyNinePiecesAndDropsTheRest) {
  // 1200 pieces: more than the list holds and more than the split would ever take.
  splitLines(p, numberedLines(1200), "*");
  EXPECT_EQ(p.itemLines.count, kItemLinesCapacity);
  EXPECT_EQ(p.itemLines.lines[1], "L1");
  EXPECT_EQ(p.itemLines.lines[99], "L99");
  // A later short item owns only its own entries.
  splitLines(p, "X*Y", "*");
  EXPECT_EQ(p.itemLines.count, 2);
  EXPECT_EQ(p.itemLines.lines[2], "Y");
  // Index 10 is row 13, the last of the box: a text longer than the list still fills it.
  EXPECT_EQ(show(numberedLines(150))[10], "L11");
}

TEST_F(Layout, NameBoxLine) {
  struct Case {
    std::string name;
    std::string shown;
  } cases[] = {
      {std::string(60, 'N'), std::string(44, 'N')},
      {"SMITH/JOHN", "SMITH/JOHN"},
      {"", ""},
  };
  for (const auto& c : cases) {
    p.state.nameBoxText = std::string(50, '#');  // a longer name shown before
    showNameBox(p);
    p.state.nameBoxText = c.name;
    showNameBox(p);
    EXPECT_EQ(boxText(p.screen, 16), c.shown) << c.name;
    // Column 77 stays blank and the frame at 78 stands, although the names of 50 and 60 characters
    // are longer than the box.
    EXPECT_EQ(cells(p.screen, 16, 77, 78), " ║");
  }
}

TEST_F(Layout, KeywordBoxLineAndCount) {
  struct Case {
    std::string keyword;
    int count;
    std::string line;  // columns 33..76
  } cases[] = {
      {"GAMES", 1, "GAMES" + std::string(34, ' ') + " 1   "},
      {"ART", 14, "ART" + std::string(36, ' ') + " 14  "},
      {"BOOKSTORE", 2250, "BOOKSTORE" + std::string(30, ' ') + " 2250"},
      // The count stands over the end of a long keyword.
      {std::string(60, 'K'), 3, std::string(39, 'K') + " 3 KK"},
      {"", 0, std::string(39, ' ') + " 0   "},
  };
  for (const auto& c : cases) {
    p.state.keywordBoxText = std::string(44, '#');
    p.state.keywordListCount = 1234;
    // A four-digit count fills columns 73 to 76, so a digit left behind by a shorter count would
    // show up in the compared line.
    showKeywordBox(p);
    p.state.keywordBoxText = c.keyword;
    p.state.keywordListCount = c.count;
    showKeywordBox(p);
    EXPECT_EQ(cells(p.screen, 19, 33, 76), c.line) << c.keyword;
  }
  // Nothing is written past the box's text line but the count's trailing blank.
  EXPECT_EQ(cells(p.screen, 19, 78, 78), "║");
}

}  // namespace
}  // namespace kvmr
