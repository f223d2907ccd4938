#include "modes/keyword_mode.hpp"

#include <gtest/gtest.h>

#include "modes/boxes.hpp"
#include "modes/main_screen.hpp"
#include "shell/shell.hpp"
#include "store/errors.hpp"
#include "store/tables.hpp"
#include "support/browse_fixture.hpp"
#include "support/snapshot.hpp"

namespace kvmr {
namespace {

using test::boxText;
using test::Browse;
using test::cells;
using test::countField;
using test::EditionPlan;
using test::readsSince;
using test::rowsChanged;

using namespace test::fkeys;

constexpr int kGames = 38;  // "GAMES": 311 and 401
constexpr int kArt = 3;     // "ART": 10, then 13 records from record 3

EditionPlan keywordEdition() {
  EditionPlan plan;
  plan.items = test::numberedItems(545);
  plan.kp = test::editionKeywordPointers();
  plan.tables.keywordRows = test::editionKeywordRows();
  plan.tables.geoRows = {R"("MA",1)"};
  plan.tables.namePrefixRows = {R"("IT",1)"};
  return plan;
}

// The keyword row's items as the list must hold them.
std::vector<int> itemsOf(Browse& b, int row) {
  const KeywordRow& k = b.p().store.tables.keyword(row);
  std::vector<int> items{k.firstItem};
  if (k.rest < 0) items.push_back(-k.rest);
  if (k.rest > 0) {
    const std::vector<int> kp = test::editionKeywordPointers();
    for (size_t r = static_cast<size_t>(k.rest) - 1;; ++r) {
      items.push_back(std::abs(kp[r]));
      if (kp[r] < 0) break;
    }
  }
  return items;
}

std::string itemLine(int item) { return "ITEM " + std::to_string(item); }

void expectKeyword(Browse& b, int row, const std::string& what) {
  const std::string& keyword = b.p().store.tables.keyword(row).keyword;
  EXPECT_EQ(b.state().keywordIndex, row) << what;
  EXPECT_EQ(cells(b.screen(), 19, 33, 32 + static_cast<int>(keyword.size())), keyword) << what;
  const std::string count = " " + std::to_string(itemsOf(b, row).size()) + " ";
  EXPECT_EQ(countField(b.screen(), 19).substr(0, count.size()), count) << what;
}

void expectItem(Browse& b, int item, const std::string& what) {
  EXPECT_EQ(b.state().requestedItem, item) << what;
  EXPECT_EQ(boxText(b.screen(), 3), itemLine(item)) << what;
}

void run(Browse& b, const std::vector<std::string>& keys) {
  for (const auto& k : keys) b.console().press(k);
  b.console().press(F10);
  runKeywordMode(b.p());
  EXPECT_EQ(b.console().keysLeft(), 0u);
}

TEST(KeywordMode, MovesOverThe81Keywords) {
  const std::vector<std::string> tenF3(10, F3);
  struct Case {
    const char* what;
    int start;
    std::vector<std::string> keys;
    int end;
  } cases[] = {
      {"F2 on the first", 1, {F2}, 1},
      {"F4 on the first", 1, {F4}, 1},
      {"F3 from -1 to AMIGA", 1, {F3}, 2},
      {"F2 goes to the first", 40, {F2}, 1},
      {"F4 steps back", 2, {F4}, 1},
      {"F3 on WRITER", 81, {F3}, 81},
      {"F5 on WRITER", 81, {F5}, 81},
      {"F5 goes to WRITER", 1, {F5}, 81},
      {"F7 skips 10", 1, {F7}, 11},
      {"F7 from row 70", 70, {F7}, 80},
      {"F7 from row 71 is strict", 71, {F7}, 71},
      {"F3 ten times from row 71", 71, tenF3, 81},
      {"F8 never moves with 81", 1, {F8}, 1},
      {"other keys do nothing", 5, {"a", "1", keys::kRight, keys::kEnter}, 5},
  };
  Browse b(keywordEdition());
  for (const auto& c : cases) {
    b.state().keywordIndex = c.start;
    drawMainScreen(b.p());
    run(b, c.keys);
    expectKeyword(b, c.end, c.what);
    expectItem(b, b.p().store.tables.keyword(c.end).firstItem, c.what);
  }
}

TEST(KeywordMode, ListsAndCountsByTheRowsRest) {
  struct Case {
    int row;
    std::vector<int> items;
    const char* count;
  } cases[] = {
      {2, {401}, " 1 "},  // AMIGA: rest 0
      {kGames, {311, 401}, " 2 "},
      {5, {198, 355}, " 2 "},  // AT: rest -355
  };
  Browse b(keywordEdition());
  for (const auto& c : cases) {
    b.state().keywordIndex = c.row;
    buildKeywordItems(b.p());
    EXPECT_EQ(b.state().keywordListCount, static_cast<int>(c.items.size()));
    for (size_t i = 0; i < c.items.size(); ++i)
      EXPECT_EQ(b.state().keywordItems[i + 1], c.items[i]) << c.row;
    drawKeywordBox(b.p().screen, b.state().keywordBoxText, b.state().keywordListCount);
    EXPECT_EQ(cells(b.screen(), 19, 72, 74), c.count);
  }
  // A group: the first item, then the run, the last one made positive.
  b.state().keywordIndex = kArt;
  const ReadCounts before = b.counts();
  buildKeywordItems(b.p());
  EXPECT_EQ(readsSince(before, b.counts()).kpRecords, 13);
  EXPECT_EQ(b.state().keywordListCount, 14);
  EXPECT_EQ(b.state().keywordItems[1], 10);
  const auto art = itemsOf(b, kArt);
  ASSERT_EQ(art.size(), 14u);
  for (size_t i = 0; i < art.size(); ++i) EXPECT_EQ(b.state().keywordItems[i + 1], art[i]);
  // Out of range: the first keyword.
  b.state().keywordIndex = 82;
  buildKeywordItems(b.p());
  EXPECT_EQ(b.state().keywordIndex, 1);
  EXPECT_EQ(b.state().keywordBoxText, "-1");
  EXPECT_EQ(b.state().keywordListCount, 3);
}

// The items shown while the keys ran: what the ITEM box held at each wait for a key.
std::vector<int> itemsShown(Browse& b, const std::vector<std::string>& keys) {
  b.console().screens.clear();
  b.console().keepScreens = true;
  run(b, keys);
  std::vector<int> shown;
  for (const auto& screen : b.console().screens) shown.push_back(test::presentedItem(screen));
  return shown;
}

TEST(KeywordMode, F9CyclesThroughTheKeywordsItems) {
  Browse b(keywordEdition());
  const auto minusOne = itemsOf(b, 1);
  ASSERT_EQ(minusOne.size(), 3u);
  struct Case {
    const char* what;
    int row;
    std::vector<int> shown;  // on entry, then after each F9
  } cases[] = {
      {"one item: F9 shows it again", 2, {401, 401, 401}},
      {"GAMES: two items", kGames, {311, 401, 311, 401}},
      {"-1: its run, then the first again",
       1,
       {minusOne[0], minusOne[1], minusOne[2], minusOne[0], minusOne[1]}},
  };
  for (const auto& c : cases) {
    b.state().keywordIndex = c.row;
    drawMainScreen(b.p());
    const ReadCounts before = b.counts();
    const std::vector<std::string> presses(c.shown.size() - 1, F9);
    EXPECT_EQ(itemsShown(b, presses), c.shown) << c.what;
    // The list is held in memory: F9 reads its item and no .KP record.
    const ReadCounts reads = readsSince(before, b.counts());
    EXPECT_EQ(reads.kpRecords, 0) << c.what;
    EXPECT_EQ(reads.dataReads, static_cast<long>(c.shown.size())) << c.what;
    // The KEYWORD box shows no position and is not redrawn.
    expectKeyword(b, c.row, c.what);
  }
}

TEST(KeywordMode, ArrivingAtAKeywordStartsItsListAgain) {
  Browse b(keywordEdition());
  b.state().keywordIndex = kArt;
  drawMainScreen(b.p());
  // Entry 5 of ART, then on to GAMES by a find: its first F9 shows its second item.
  b.console().press({F9, F9, F9, F9, F6});
  b.console().type("games");
  b.console().press({keys::kEnter, F9});
  run(b, {});
  expectItem(b, 401, "GAMES after entry 5 of ART");
  EXPECT_EQ(b.state().keywordListPosition, 2);
}

TEST(KeywordMode, HelpRebuildsTheListButKeepsTheItem) {
  Browse b(keywordEdition());
  const auto art = itemsOf(b, kArt);
  b.state().keywordIndex = kArt;
  drawMainScreen(b.p());
  b.p().screen.locate(24, 40);
  b.p().screen.print("STRAY");
  // F9 to entry 3; help (its page shows no item, 0, and takes the "x"); then F9 again.
  EXPECT_EQ(itemsShown(b, {F9, F9, F1, "x", F9}),
            (std::vector<int>{art[0], art[1], art[2], 0, art[2], art[1]}));
  EXPECT_EQ(cells(b.screen(), 24, 40, 44), "     ");
  EXPECT_TRUE(test::showsGolden(test::withoutBoxContents(b.screen()), "keyword_mode"));
  expectKeyword(b, kArt, "after help");
}

TEST(KeywordMode, EnteringAgainKeepsTheKeywordAndTheListPosition) {
  Browse b(keywordEdition());
  const auto art = itemsOf(b, kArt);
  b.state().keywordIndex = kArt;
  drawMainScreen(b.p());
  itemsShown(b, {F9, F9, F9});  // entry 4
  drawMainLegend(b.p());
  const ReadCounts before = b.counts();
  // Entry shows the first item; the next F9 goes on with entry 5.
  EXPECT_EQ(itemsShown(b, {F9}), (std::vector<int>{art[0], art[4]}));
  EXPECT_EQ(readsSince(before, b.counts()).kpRecords, 0);  // entry builds nothing
  expectKeyword(b, kArt, "again");
  // From the last entry the next F9 after entering again is entry 1.
  for (size_t i = 5; i < art.size(); ++i) itemsShown(b, {F9});
  EXPECT_EQ(b.state().keywordListPosition, static_cast<int>(art.size()));
  EXPECT_EQ(itemsShown(b, {F9}), (std::vector<int>{art[0], art[0]}));
}

TEST(KeywordMode, KeysTypedAheadAreIgnored) {
  Browse b(keywordEdition());
  b.console().typeAhead({F3, F3});
  b.console().typeAhead({F9, "x"});
  run(b, {});
  expectKeyword(b, 1, "typed ahead");
  expectItem(b, 40, "typed ahead");
}

TEST(KeywordMode, AMoveBuildsTheListOnceReadsOneItemAndRedrawsItsBoxes) {
  struct Case {
    int start;
    std::string key;
    long kpRecords;  // the run of the keyword arrived at
  } cases[] = {{1, F3, 0}, {3, F4, 0}, {kArt - 1, F3, 13}, {1, F5, 0}, {60, F7, 0}, {5, F2, 2}};
  for (const auto& c : cases) {
    Browse b(keywordEdition());
    b.state().keywordIndex = c.start;
    drawMainScreen(b.p());
    b.console().keepScreens = true;
    const ReadCounts before = b.counts();
    run(b, {c.key});
    const ReadCounts reads = readsSince(before, b.counts());
    EXPECT_EQ(reads.kpRecords, c.kpRecords) << c.start;
    EXPECT_EQ(reads.dataReads, 2) << c.start;  // the entry's item and the move's
    EXPECT_EQ(reads.npRecords, 0);
    ASSERT_EQ(b.console().screens.size(), 2u);
    for (int row : rowsChanged(b.console().screens[0], b.console().screens[1]))
      EXPECT_TRUE((row >= 3 && row <= 13) || row == 19) << "row " << row;
  }
}

TEST(KeywordMode, FindTable) {
  struct Case {
    std::string typed;
    std::string keyword;
  } cases[] = {
      {"book", "BOOK-CLUB"},                     // the first keyword that begins with it
      {"arts", "ART-PR"},                        // the one before AT, the first after ARTS
      {"0", "-1"},                               // a digit sorts after "-1" and before AMIGA
      {"!", "-1"},                               // sorts before every keyword
      {"-", "-1"},           {"ZZZ", "WRITER"},  // after every keyword
      {"writers", "WRITER"}, {"gam", "GAME-SOFTWARE"}, {"games", "GAMES"}, {"pr", "PR"},
      {"pr-", "PR-ART"},     {"", "CALENDAR"},  // Enter alone keeps the keyword
      {"   ", "CALENDAR"},                      // blanks only too
  };
  for (const auto& c : cases) {
    Browse b(keywordEdition());
    b.state().keywordIndex = 18;  // CALENDAR
    drawMainScreen(b.p());
    b.console().press(F6);
    b.console().type(c.typed);
    b.console().press(keys::kEnter);
    run(b, {});
    EXPECT_EQ(b.state().keywordBoxText, c.keyword) << c.typed;
    expectKeyword(b, b.state().keywordIndex, c.typed);
    expectItem(b, b.p().store.tables.keyword(b.state().keywordIndex).firstItem, c.typed);
    // The bar and the instruction are gone.
    EXPECT_EQ(boxText(b.screen(), 7), "") << c.typed;
    EXPECT_EQ(cells(b.screen(), 19, 60, 60), " ") << c.typed;
    EXPECT_EQ(b.state().keywordListPosition, 1);
  }
}

TEST(KeywordMode, TheFindItselfReadsNoFile) {
  Browse b(keywordEdition());
  ReadCounts before = b.counts();
  findKeyword(b.p(), "BOOK");  // BOOK-CLUB has no group
  EXPECT_EQ(b.state().keywordBoxText, "BOOK-CLUB");
  ReadCounts reads = readsSince(before, b.counts());
  EXPECT_EQ(reads.kpRecords + reads.npRecords + reads.rpRecords + reads.dataReads, 0);
  before = b.counts();
  findKeyword(b.p(), "ART");  // building its list reads its run, nothing else
  reads = readsSince(before, b.counts());
  EXPECT_EQ(b.state().keywordBoxText, "ART");
  EXPECT_EQ(reads.kpRecords, 13);
  EXPECT_EQ(reads.npRecords + reads.rpRecords + reads.dataReads, 0);
}

// A keyword whose .KP run holds `records` records, the last one negative (or none when
// the run never ends).
EditionPlan longRunEdition(int records, bool ended) {
  EditionPlan plan;
  plan.items = test::numberedItems(20);
  plan.tables.keywordRows = {R"("FIRST",1,0)", R"("LONG",2,1)"};
  plan.tables.geoRows = {R"("MA",1)"};
  plan.tables.namePrefixRows = {R"("IT",1)"};
  for (int r = 1; r <= records; ++r) plan.kp.push_back(r % 20 + 1);
  if (ended) plan.kp.back() = -plan.kp.back();
  return plan;
}

TEST(KeywordMode, TheListHolds2250Items) {
  Browse b(longRunEdition(2249, true));
  b.state().keywordIndex = 2;
  buildKeywordItems(b.p());
  EXPECT_EQ(b.state().keywordListCount, 2250);
  EXPECT_EQ(b.state().keywordItems[2250], 2249 % 20 + 1);
}

TEST(KeywordMode, ALongerRunIsARunTimeError) {
  struct Case {
    const char* what;
    int records;
    bool ended;
  } cases[] = {
      {"a run of 2250 records", 2250, true},
      {"a run that is never ended", 10, false},  // records past the end read as 0
      {"no .KP file content at all", 0, false},
  };
  for (const auto& c : cases) {
    Browse b(longRunEdition(c.records, c.ended));
    b.state().keywordIndex = 2;
    try {
      buildKeywordItems(b.p());
      ADD_FAILURE() << c.what << ": no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), kSubscriptOutOfRange) << c.what;
      EXPECT_EQ(e.location(), kAtReadKeywordPointers) << c.what;
    }
    EXPECT_LE(b.state().keywordListCount, 2250) << c.what;
  }
}

}  // namespace
}  // namespace kvmr
