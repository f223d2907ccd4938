// The help menu: its screen, and what each key does there.
#include <gtest/gtest.h>

#include "info/info.hpp"
#include "support/page_table.hpp"
#include "support/snapshot.hpp"

namespace kvmr {
namespace {

using test::HelpHarness;
using test::PageRow;
using test::pageRows;
using test::rowsAre;

const std::vector<PageRow> kMenu = {
    {1, 1, "Press the Function Key corresponding to the subject about which"},
    {2, 1, "you would like information:"},
    {4, 15, "F2   Item"},
    {6, 15, "F3   Name"},
    {8, 15, "F4   Keyword"},
    {10, 15, "F5   Geo (State/SCF/Country)"},
    {12, 15, "F6   Your database..."},
    {14, 15, "F7   Ordering this database..."},
    {16, 15, "F8   Other databases..."},
    {18, 15, "F9   Author of this program"},
    {20, 15, "F10  Return to the previous screen..."},
};

// Row `row` of a kept screen (its text lines end in '|').
std::string rowOf(const std::string& screenText, int row) {
  size_t from = 0;
  for (int r = 1; r < row; ++r) from = screenText.find('\n', from) + 1;
  return screenText.substr(from, screenText.find('\n', from) - from);
}

std::string menuText() {
  std::string out;
  for (const std::string& row : pageRows(kMenu))
    out += row + std::string(80 - row.size(), ' ') + "|\n";
  return out;
}

TEST(HelpMenu, DrawsItsRowsOnAClearedScreenAndLeavesTheCursorAtRow21) {
  HelpHarness h;
  h.p.screen.locate(22, 1);
  h.p.screen.print("the main screen was here");
  drawHelpMenu(h.p);
  EXPECT_TRUE(rowsAre(h.p.screen, 1, pageRows(kMenu)));
  EXPECT_TRUE(test::textIsAllIn(h.p.screen, kNormalColour));
  EXPECT_EQ(h.p.screen.row(), 21);
  EXPECT_EQ(h.p.screen.column(), 1);
}

// Keys that are no page's: each only draws the menu again, and F10 then leaves.
TEST(HelpMenu, OtherKeysRedrawTheMenuAndF10ReturnsWithLastKeyEmpty) {
  const std::string others[] = {keys::F(1),  "a",         "Z",          "7",       keys::kEnter,
                                keys::kEsc,  keys::kLeft, keys::kRight, keys::kUp, keys::kDown,
                                keys::kPgDn, keys::kHome, " "};
  for (const std::string& key : others) {
    SCOPED_TRACE(testing::PrintToString(key));
    HelpHarness h;
    h.console.keepScreens = true;
    h.console.press({key, keys::F(10)});
    runHelpMenu(h.p);
    ASSERT_EQ(h.console.screens.size(), 2u);
    EXPECT_EQ(h.console.screens[0], menuText());
    EXPECT_EQ(h.console.screens[1], menuText());
    EXPECT_TRUE(h.p.state.lastKey.empty());
    EXPECT_EQ(h.console.keysLeft(), 0u);
  }
}

// F2..F9 show their page, whose wait takes one key, and the menu comes back. Each page is
// told by one of its own rows; the pages themselves are checked whole in their own tests.
TEST(HelpMenu, EachPageKeyShowsItsPageAndComesBackToTheMenu) {
  struct Case {
    int key;
    int row;
    int column;
    std::string text;
  } cases[] = {
      {2, 1, 1, "A database is made up of ITEMs."},
      {3, 1, 1, "The NAME of an item is the first line"},
      {4, 1, 1, "By KEYWORD I mean subject, or descriptor."},
      {5, 1, 1, "Items are stored in this database in geographical order."},
      {6, 1, 1, "You may have a database of names & addresses"},
      {7, 2, 1, "This database, KVMR, was created October 31, 1992."},
      {8, 1, 1, "Marrowind Software produces the following (and other) databases:"},
      {9, 24, 15, "Press any key to return to the previous screen..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    HelpHarness h;
    h.console.keepScreens = true;
    h.console.press({keys::F(c.key), "x", keys::F(10)});
    runHelpMenu(h.p);
    ASSERT_EQ(h.console.screens.size(), 3u);
    EXPECT_EQ(h.console.screens[0], menuText());
    EXPECT_NE(h.console.screens[1], menuText());
    const std::string want = std::string(static_cast<size_t>(c.column - 1), ' ') + c.text;
    EXPECT_EQ(rowOf(h.console.screens[1], c.row).substr(0, want.size()), want);
    EXPECT_EQ(h.console.screens[2], menuText());
    EXPECT_TRUE(h.p.state.lastKey.empty());
    EXPECT_EQ(h.console.keysLeft(), 0u);
  }
}

// Keys typed ahead while a page is up: the page's wait takes the first; the menu's own read
// takes the next together with whatever else is waiting, and such a pair matches no key.
TEST(HelpMenu, TypedAheadKeys) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> batches;
    std::string shown;  // per key read: M the menu, P a page
  } cases[] = {
      {"the page takes the letter, the menu the F10 alone",
       {{keys::F(2)}, {"x", keys::F(10)}},
       "MPM"},
      {"F10 joined by F3 is no key: the menu again, no NAME page",
       {{keys::F(2)}, {"x", keys::F(10), keys::F(3)}, {keys::F(10)}},
       "MPMM"},
      {"two page keys at the menu at once are no key",
       {{keys::F(2), keys::F(3)}, {keys::F(10)}},
       "MM"},
      {"the page takes F10 itself; only the menu's F10 returns",
       {{keys::F(4)}, {keys::F(10)}, {keys::F(10)}},
       "MPM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HelpHarness h;
    h.console.keepScreens = true;
    for (const auto& batch : c.batches) h.console.typeAhead(batch);
    runHelpMenu(h.p);
    std::string shown;
    for (const std::string& screen : h.console.screens) shown += screen == menuText() ? 'M' : 'P';
    EXPECT_EQ(shown, c.shown);
    EXPECT_TRUE(h.p.state.lastKey.empty());
    EXPECT_EQ(h.console.keysLeft(), 0u);
  }
}

}  // namespace
}  // namespace kvmr
