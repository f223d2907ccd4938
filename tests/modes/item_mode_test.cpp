/*
 * Runs ITEM mode on generated editions and checks which item the keys lead to, what gets redrawn
 * and how much is read from the files. A run starts from the item number in the shared state,
 * takes the queued keys until F10 ends it, and leaves the new number in that state, where a later
 * run picks it up. Keys therefore have to be queued before the call, with F10 last.
 */
#include "modes/item_mode.hpp"

#include <gtest/gtest.h>

#include "modes/main_screen.hpp"
#include "shell/shell.hpp"
#include "support/browse_fixture.hpp"
#include "support/snapshot.hpp"

namespace kvmr {
namespace {

using test::boxText;
using test::Browse;
using test::cells;
using test::plainEdition;
using test::readsSince;
using test::rowsChanged;

using namespace test::fkeys;

// Starts at `item` (as the ITEM box shows it), presses the keys, then F10.
int itemAfter(Browse& b, int item, const std::vector<std::string>& keys) {
  // Set before the drawing, so that the ITEM box and the state agree when the mode starts.
  b.state().requestedItem = item;
  drawMainScreen(b.p());
  for (const auto& k : keys) b.console().press(k);
  b.console().press(F10);
  runItemMode(b.p());
  EXPECT_EQ(b.console().keysLeft(), 0u);
  // Comparing the box with the state catches a move that changes the number but does not redraw
  // the item.
  EXPECT_EQ(boxText(b.screen(), 3), "ITEM " + std::to_string(b.state().requestedItem));
  return b.state().requestedItem;
}

TEST(ItemMode, KeysWith545Items) {
  std::vector<test::MoveCase> cases = test::movesOver545();
  // The last case runs 1, 545, 544, 543, 1, 2: each key starts from where the one before it ended.
  cases.insert(cases.end(), {
                                {"F6, F9 and other keys do nothing",
                                 7,
                                 {F6, F9, "a", "1", keys::kRight, keys::kEnter},
                                 7},
                                {"a moment's moves add up", 1, {F5, F4, F4, F2, F3}, 2},
                            });
  Browse b(plainEdition(545));
  for (const auto& c : cases) EXPECT_EQ(itemAfter(b, c.start, c.keys), c.end) << c.what;
}

TEST(ItemMode, SmallEditions) {
  struct Case {
    const char* what;
    // F7 goes ten items on and F8 a hundred, but not onto the last item. With 11 items 1 + 10 is
    // the last, so F7 stays put; with 12 it reaches 11. F8 does the same at 101 and 102.
    int items;
    int start;
    std::vector<std::string> keys;
    int end;
  } cases[] = {
      {"one item: nothing moves", 1, 1, {F2, F3, F4, F5, F6, F7, F8, F9}, 1},
      {"11 items: F7 never moves", 11, 1, {F7}, 1},
      {"12 items: F7 from the first", 12, 1, {F7}, 11},
      {"101 items: F8 never moves", 101, 1, {F8}, 1},
      {"102 items: F8 from the first", 102, 1, {F8}, 101},
  };
  for (const auto& c : cases) {
    Browse b(plainEdition(c.items));
    EXPECT_EQ(itemAfter(b, c.start, c.keys), c.end) << c.what;
  }
}

TEST(ItemMode, KeysTypedAheadAreIgnored) {
  Browse b(plainEdition(30));
  b.console().typeAhead({F3, F3});
  b.console().typeAhead({F7, "x"});
  // Had the batches counted, F3 twice and F7 would have led from 5 to 17. The F10 added here
  // arrives by itself and ends the mode.
  EXPECT_EQ(itemAfter(b, 5, {}), 5);
}

TEST(ItemMode, LegendAndPointer) {
  Browse b(plainEdition(30));
  b.console().press(F10);
  runItemMode(b.p());
  EXPECT_TRUE(test::showsGolden(test::withoutBoxContents(b.screen()), "item_mode"));
  // Index 28 is column 29, where the pointer stands beside the ITEM box.
  EXPECT_EQ(b.screen().rowColours(3)[28], 'G');
  EXPECT_EQ(b.screen().colour(), kNormalColour);
  // Back in the main loop the legend is drawn again and the pointer goes with it.
  drawMainLegend(b.p());
  EXPECT_EQ(cells(b.screen(), 3, 1, 30), "║ F1  Help                    ");
}

TEST(ItemMode, EntryKeepsTheBoxesAndAMoveRedrawsOnlyTheItemBox) {
  Browse b(plainEdition(30));
  b.state().requestedItem = 5;
  // Differs from the item number, so a NAME box that wrongly followed the move would show.
  b.state().namePosition = 9;
  drawMainScreen(b.p());
  b.console().keepScreens = true;
  b.console().press({F3, F10});
  runItemMode(b.p());
  // Presented before each key: on entry, then after F3.
  ASSERT_EQ(b.console().screens.size(), 2u);
  EXPECT_EQ(rowsChanged(b.console().screens[0], b.console().screens[1]), (std::vector<int>{3, 4}));
  EXPECT_EQ(boxText(b.screen(), 3), "ITEM 6");
  EXPECT_EQ(boxText(b.screen(), 16), "ITEM 9");  // the NAME box stays on its own name
}

TEST(ItemMode, EachMoveReadsOneItem) {
  const std::vector<std::string> moves[] = {{F2}, {F3}, {F4}, {F5}, {F7}, {F8}};
  for (const auto& move : moves) {
    // With 300 items and a start at 150 each key has room to move; F8, the longest step forward,
    // lands on 250.
    Browse b(plainEdition(300));
    b.state().requestedItem = 150;
    const ReadCounts before = b.counts();
    b.console().press(move[0]);
    b.console().press(F10);
    runItemMode(b.p());
    const ReadCounts reads = readsSince(before, b.counts());
    // The count starts before the mode is entered, so this one read is the move's: entry reads no
    // item.
    EXPECT_EQ(reads.dataReads, 1);
    EXPECT_LE(reads.rpRecords, 2);
    EXPECT_EQ(reads.npRecords + reads.kpRecords, 0);
  }
}

TEST(ItemMode, HelpRedrawsTheMainScreenThenTheItemLegend) {
  Browse b(plainEdition(30));
  b.state().namePosition = 12;
  drawMainScreen(b.p());
  // A stray mark that only a full redraw removes.
  b.p().screen.locate(24, 40);
  b.p().screen.print("STRAY");
  // The two help pages each take a key; until they exist the mode ignores those keys.
  b.console().press({F3, F1, "x", "x", F10});
  runItemMode(b.p());
  // The mark lies outside the boxes and the legend, so its absence shows that the whole screen was
  // drawn anew after help.
  EXPECT_EQ(cells(b.screen(), 24, 40, 44), "     ");
  EXPECT_EQ(boxText(b.screen(), 3), "ITEM 2");
  EXPECT_EQ(boxText(b.screen(), 16), "ITEM 12");
  EXPECT_TRUE(test::showsGolden(test::withoutBoxContents(b.screen()), "item_mode"));
}

TEST(ItemMode, EnteringAgainGoesOnFromTheSameItem) {
  Browse b(plainEdition(30));
  b.console().press({F3, F3, F10});
  runItemMode(b.p());
  drawMainLegend(b.p());
  b.console().press({F3, F10});
  runItemMode(b.p());
  // The first run goes from 1 to 3, the second from 3 to 4; starting afresh would have given 2.
  EXPECT_EQ(b.state().requestedItem, 4);
  EXPECT_EQ(boxText(b.screen(), 3), "ITEM 4");
  EXPECT_EQ(cells(b.screen(), 5, 3, 16), "F2  First Item");
}

}  // namespace
}  // namespace kvmr
