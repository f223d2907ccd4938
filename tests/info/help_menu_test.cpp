// The help menu: its screen, and what each key does there.
#include "info/help_menu.hpp"

#include <gtest/gtest.h>

#include "support/pages.hpp"
#include "support/snapshot.hpp"

namespace kvmr {
namespace {

using test::HelpHarness;

// The menu as a presented screen shows it.
std::string menuText() { return test::screenText(test::goldenRows("help_menu")); }

TEST(HelpMenu, DrawsItsRowsOnAClearedScreenAndLeavesTheCursorAtRow21) {
  HelpHarness h;
  h.p.screen.locate(22, 1);
  h.p.screen.print("the main screen was here");
  drawHelpMenu(h.p);
  EXPECT_TRUE(test::showsGolden(h.p.screen, "help_menu"));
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
    EXPECT_EQ(h.console.keysLeft(), 0u);
  }
}

// F2..F9 show their page, whose wait takes one key, and the menu comes back.
TEST(HelpMenu, EachPageKeyShowsItsPageAndComesBackToTheMenu) {
  struct Case {
    int key;
    const char* page;
  } cases[] = {
      {2, "item_help"},
      {3, "name_help"},
      {4, "keyword_help"},
      {5, "geo_help"},
      {6, "your_database_page"},
      {7, "ordering_page"},
      {8, "other_databases_page"},
      {9, "author_page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    HelpHarness h;
    h.console.keepScreens = true;
    h.console.press({keys::F(c.key), "x", keys::F(10)});
    runHelpMenu(h.p);
    ASSERT_EQ(h.console.screens.size(), 3u);
    EXPECT_EQ(h.console.screens[0], menuText());
    EXPECT_EQ(h.console.screens[1], test::screenText(test::goldenRows(c.page)));
    EXPECT_EQ(h.console.screens[2], menuText());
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
      {"q returns as F10 does", {{"x"}, {"q"}}, "MM"},
      {"q at a page is the page's any key; the menu's q returns",
       {{keys::F(5)}, {"q"}, {"q"}},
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
    EXPECT_EQ(h.console.keysLeft(), 0u);
  }
}

}  // namespace
}  // namespace kvmr
