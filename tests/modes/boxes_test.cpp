// The main screen's boxes drawn from what they show, and the display lines of an item.
#include "modes/boxes.hpp"

#include <gtest/gtest.h>

#include "screen/primitives.hpp"
#include "store/store.hpp"
#include "support/browse_fixture.hpp"
#include "support/snapshot.hpp"

namespace kvmr {
namespace {

using test::boxText;
using test::cells;
using test::itemBox;

// The boxes' frames on a screen of their own: the boxes need nothing else.
struct Boxes : ::testing::Test {
  Boxes() {
    screen.setColour(kNormalColour);
    drawFrame(screen, 2, 31, 14, 78);
    drawFrame(screen, 15, 31, 17, 78);
    drawFrame(screen, 18, 31, 20, 78);
  }
  std::vector<std::string> show(const std::string& itemText) {
    drawItemBox(screen, itemText);
    return itemBox(screen);
  }
  Screen screen;
};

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

TEST_F(Boxes, ItemTextsAsBoxRows) {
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

TEST_F(Boxes, WritesNothingOutsideTheItemBoxText) {
  const Screen before = screen;
  show(numberedLines(20, 60));
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      if (r < 3 || r > 13 || c < 33 || c > 76) {
        ASSERT_EQ(screen.at(r, c), before.at(r, c)) << "row " << r << " column " << c;
      }
  EXPECT_EQ(cells(screen, 13, 33, 76), "L11" + std::string(41, 'x'));
}

TEST_F(Boxes, AShortItemAfterALongOneLeavesTheRestBlank) {
  show(numberedLines(9, 40));
  EXPECT_EQ(show("A*B*C"),
            (std::vector<std::string>{"A", "B", "C", "", "", "", "", "", "", "", ""}));
  EXPECT_EQ(cells(screen, 6, 33, 76), std::string(44, ' '));
  EXPECT_EQ(cells(screen, 13, 33, 76), std::string(44, ' '));
}

// The text with each block end ":" written out as the empty line it leaves, "**".
std::string blockEndsWrittenOut(std::string_view text) {
  std::string out;
  for (char c : text) out += c == ':' ? std::string("**") : std::string(1, c);
  return out;
}

// The first `cap` pieces of `text` between its '*'s; an empty text has none.
std::vector<std::string> firstPieces(std::string_view text, size_t cap) {
  std::vector<std::string> out;
  for (size_t start = 0; !text.empty() && out.size() < cap;) {
    const size_t at = text.find('*', start);
    out.emplace_back(text.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return out;
}

TEST(DisplayLines, LineEndsAndBlockEnds) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"A", {"A"}},
      {"*", {"", ""}},
      {"*A", {"", "A"}},
      {"A*", {"A", ""}},
      {"A**B", {"A", "", "B"}},
      {"ACME CO*12 MAIN ST*BOSTON", {"ACME CO", "12 MAIN ST", "BOSTON"}},
      {"A:B", {"A", "", "B"}},
      {":", {"", "", ""}},
      {"A*:B", {"A", "", "", "B"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(displayLines(c.text), c.lines) << c.text;
    EXPECT_EQ(allDisplayLines(c.text), c.lines) << c.text;
  }
  // Read in place, capped anywhere (between the two lines a block end makes, too), the lines
  // are those of the text with its block ends written out.
  for (const std::string text : {"A:B", ":", "A*:B", "A::B*", "AB*C:D*E", "*"}) {
    for (size_t cap = 0; cap <= 6; ++cap) {
      std::vector<std::string> inPlace;
      forEachDisplayLine(text, cap, [&](std::string_view l) { inPlace.emplace_back(l); });
      EXPECT_EQ(inPlace, firstPieces(blockEndsWrittenOut(text), cap))
          << text << " capped at " << cap;
    }
  }
}

TEST(DisplayLines, NinetyNineAreKeptAndAllOnlyWhenAsked) {
  // 1200 lines: more than the browser keeps.
  const std::vector<std::string> kept = displayLines(numberedLines(1200));
  ASSERT_EQ(kept.size(), static_cast<size_t>(kItemLinesCapacity));
  EXPECT_EQ(kept.front(), "L1");
  EXPECT_EQ(kept.back(), "L99");
  EXPECT_EQ(allDisplayLines(numberedLines(1200)).size(), 1200u);
}

TEST_F(Boxes, NameBoxLine) {
  struct Case {
    std::string name;
    std::string shown;
  } cases[] = {
      {std::string(60, 'N'), std::string(44, 'N')},
      {"SMITH/JOHN", "SMITH/JOHN"},
      {"", ""},
  };
  for (const auto& c : cases) {
    drawNameBox(screen, std::string(50, '#'));  // a longer name shown before
    drawNameBox(screen, c.name);
    EXPECT_EQ(boxText(screen, 16), c.shown) << c.name;
    EXPECT_EQ(cells(screen, 16, 77, 78), " ║");
  }
}

TEST_F(Boxes, KeywordBoxLineAndCount) {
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
    drawKeywordBox(screen, std::string(44, '#'), 1234);
    drawKeywordBox(screen, c.keyword, c.count);
    EXPECT_EQ(cells(screen, 19, 33, 76), c.line) << c.keyword;
  }
  // Nothing is written past the box's text line but the count's trailing blank.
  EXPECT_EQ(cells(screen, 19, 78, 78), "║");
}

}  // namespace
}  // namespace kvmr
