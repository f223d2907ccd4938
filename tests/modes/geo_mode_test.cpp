#include "modes/geo_mode.hpp"

#include <gtest/gtest.h>

#include "modes/boxes.hpp"
#include "modes/main_screen.hpp"
#include "shell/shell.hpp"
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

EditionPlan geoEdition(std::vector<std::string> rows = test::editionGeoRows(), int items = 545) {
  EditionPlan plan;
  plan.items = test::numberedItems(items);
  plan.tables.keywordRows = {R"("ONLY",1,0)"};
  plan.tables.geoRows = std::move(rows);
  plan.tables.namePrefixRows = {R"("IT",1)"};
  return plan;
}

int rowOf(Browse& b, const std::string& code) {
  for (int i = 1; i <= b.p().store.tables.geoEntryCount(); ++i)
    if (b.p().store.tables.geoRow(i).code == code) return i;
  ADD_FAILURE() << "no row " << code;
  return 1;
}

void run(Browse& b, const std::vector<std::string>& keys) {
  for (const auto& k : keys) b.console().press(k);
  b.console().press(F10);
  runGeoMode(b.p());
  EXPECT_EQ(b.console().keysLeft(), 0u);
}

void startAt(Browse& b, const std::string& code) {
  b.state().geoIndex = rowOf(b, code);
  drawMainScreen(b.p());
}

// The GEO box on the row, and the ITEM box on the row's first item.
void expectRow(Browse& b, const std::string& code, const std::string& what) {
  const int row = rowOf(b, code);
  EXPECT_EQ(b.state().geoIndex, row) << what;
  EXPECT_EQ(cells(b.screen(), 22, 33, 32 + static_cast<int>(code.size())), code) << what;
  const int first = b.p().store.tables.geoRow(row).firstItem;
  EXPECT_EQ(b.state().requestedItem, first) << what;
  EXPECT_EQ(boxText(b.screen(), 3), "ITEM " + std::to_string(first)) << what;
}

TEST(GeoMode, MovesOverTheTable) {
  struct Case {
    const char* what;
    std::string start;
    std::vector<std::string> keys;
    std::string end;
  } cases[] = {
      {"F2 on MA", "MA", {F2}, "MA"},
      {"F4 on MA", "MA", {F4}, "MA"},
      {"F3 from MA", "MA", {F3}, "010"},
      {"F4 steps back", "RI", {F4}, "023"},
      {"F2 goes to the first", "CANADA", {F2}, "MA"},
      {"F5 goes to the last", "MA", {F5}, "USSR"},
      {"F3 on the last", "USSR", {F3}, "USSR"},
      {"F5 on the last", "USSR", {F5}, "USSR"},
      {"F8 on the last", "USSR", {F8}, "USSR"},
      {"F7 from MA", "MA", {F7}, "RI"},
      {"F7 from an SCF of MA", "012", {F7}, "RI"},
      {"F7 from NY", "NY", {F7}, "PA"},
      {"F7 from WA, the last state", "WA", {F7}, "WA"},
      {"F7 from an SCF of WA", "982", {F7}, "982"},
      {"F7 from a country", "CANADA", {F7}, "CANADA"},
      {"F8 from a state", "MA", {F8}, "AUSTRALIA"},
      {"F8 from an SCF", "941", {F8}, "AUSTRALIA"},
      {"F8 from AUSTRALIA", "AUSTRALIA", {F8}, "BULGARIA"},
      {"F8 from the last but one", "UNITED KINGDOM", {F8}, "USSR"},
      {"other keys do nothing", "NY", {"a", "1", keys::kLeft, keys::kEnter}, "NY"},
  };
  Browse b(geoEdition());
  for (const auto& c : cases) {
    startAt(b, c.start);
    run(b, c.keys);
    expectRow(b, c.end, c.what);
  }
}

TEST(GeoMode, CountsOfTheRows) {
  struct Case {
    std::string code;
    std::string count;  // columns 72..76
  } cases[] = {
      {"MA", " 19  "},                            // the next state, RI, starts at item 20
      {"010", " 1   "},       {"NY", " 118 "},    // its SCF rows are skipped
      {"CA", " 79  "},        {"WA", " 10  "},    // the next row counted after WA is AUSTRALIA
      {"984", " 1   "},                           // an SCF right before a country row
      {"AUSTRALIA", " 13  "}, {"USSR", " 7   "},  // the last row: 545 - 539 + 1
  };
  Browse b(geoEdition());
  for (const auto& c : cases) {
    b.state().geoIndex = rowOf(b, c.code);
    selectGeoEntry(b.p());
    drawGeoBox(b.p().screen, b.state().geoBoxText, geoItemCount(b.p()));
    EXPECT_EQ(countField(b.screen(), 22), c.count) << c.code;
    EXPECT_EQ(boxText(b.screen(), 22).substr(0, c.code.size()), c.code);
  }
}

TEST(GeoMode, RowsWithoutACount) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    int row;
  } cases[] = {
      {"a state with no state or country after it", {R"("MA",1)", R"("010",1)"}, 1},
      {"a one-character code", {R"("MA",1)", R"("X",4)", R"("RI",6)"}, 2},
      {"an empty code", {R"("MA",1)", R"("",4)", R"("RI",6)"}, 2},
  };
  for (const auto& c : cases) {
    Browse b(geoEdition(c.rows, 10));
    b.state().geoIndex = c.row;
    selectGeoEntry(b.p());
    // A longer text with a count was there before.
    b.p().screen.locate(22, 33);
    b.p().screen.print(std::string(44, '#'));
    drawGeoBox(b.p().screen, b.state().geoBoxText, geoItemCount(b.p()));
    EXPECT_EQ(countField(b.screen(), 22), "     ") << c.what;
  }
}

// A location of 10,000 items or more has a count one cell too wide for the box: it loses its
// trailing blank instead of writing over the frame at column 78.
TEST(GeoMode, AFiveDigitCountKeepsTheFrame) {
  struct Case {
    int items;
    const char* field;  // columns 72..78
  } cases[] = {{10000, " 9999 ║"}, {10001, " 10000║"}, {32767, " 32766║"}};
  for (const auto& c : cases) {
    Browse b(geoEdition({R"("MA",1)", R"("USSR",2)"}, c.items));
    drawMainScreen(b.p());
    b.state().geoIndex = 2;
    selectGeoEntry(b.p());
    drawGeoBox(b.p().screen, b.state().geoBoxText, geoItemCount(b.p()));
    EXPECT_EQ(cells(b.screen(), 22, 72, 78), c.field) << c.items;
  }
}

TEST(GeoMode, TheStrictTestsAtTheEndOfTheTable) {
  {
    // F7 from the last row but one does not look at the last row, even a state.
    Browse b(geoEdition({R"("MA",1)", R"("010",1)", R"("RI",5)"}, 10));
    startAt(b, "010");
    run(b, {F7});
    expectRow(b, "010", "F7");
  }
  {
    // F8 from there does.
    Browse b(geoEdition({R"("MA",1)", R"("010",1)", R"("CANADA",5)"}, 10));
    startAt(b, "010");
    run(b, {F8});
    expectRow(b, "CANADA", "F8");
  }
}

TEST(GeoMode, FirstNonAddressItem) {
  {
    // Without a full-stop row F9 shows item 1; the GEO box keeps its row.
    Browse b(geoEdition());
    startAt(b, "NY");
    run(b, {F9});
    EXPECT_EQ(b.state().requestedItem, 1);
    EXPECT_EQ(boxText(b.screen(), 3), "ITEM 1");
    EXPECT_EQ(boxText(b.screen(), 22).substr(0, 2), "NY");
    run(b, {F9, F3});
    expectRow(b, "100", "F3 after F9");
  }
  {
    // With one, F9 shows that item, and the last row's count stops before it.
    Browse b(geoEdition({R"("MA",1)", R"("010",1)", R"("CANADA",5)", R"(".",8)"}, 10));
    EXPECT_EQ(b.p().store.tables.geoEntryCount(), 3);
    startAt(b, "CANADA");
    EXPECT_EQ(countField(b.screen(), 22), " 3   ");
    run(b, {F9});
    EXPECT_EQ(boxText(b.screen(), 3), "ITEM 8");
    EXPECT_EQ(b.state().geoIndex, 3);
  }
}

TEST(GeoMode, FindTable) {
  struct Case {
    std::string typed;
    std::string row;
  } cases[] = {
      {"ma", "MA"},   {"ny", "NY"},           {"canada", "CANADA"}, {"new zealand", "NEW ZEALAND"},
      {"100", "100"}, {"985", "984"},  // three digits: the nearest SCF below
      {"011", "010"}, {"140", "139"},  // the state row PA does not stand in between
      {"999", "984"}, {"005", "NY"},   // before every SCF: nothing found, the row stays
      {"cana", "NY"},                  // a country's first letters are not enough
      {"can", "NY"},                   // three letters are not an SCF
      {"12a", "NY"},  {"new  zealand", "NY"}, {"usa", "NY"},        {"", "NY"},
      {"   ", "NY"},
  };
  for (const auto& c : cases) {
    Browse b(geoEdition());
    startAt(b, "NY");
    b.console().press(F6);
    b.console().type(c.typed);
    b.console().press(keys::kEnter);
    run(b, {});
    expectRow(b, c.row, c.typed);
    // The bar, the typed text and the instruction are gone.
    EXPECT_EQ(boxText(b.screen(), 7), "") << c.typed;
    EXPECT_EQ(cells(b.screen(), 22, 60, 71), std::string(12, ' ')) << c.typed;
  }
}

TEST(GeoMode, ThePromptAsksForAStateSCFOrCountry) {
  Browse b(geoEdition());
  b.console().keepScreens = true;
  b.console().press(F6);
  b.console().type("ri");
  b.console().press(keys::kEnter);
  run(b, {});
  // Presented while the text was typed: the instruction, and the echo over the bar.
  const std::string& typing = b.console().screens.at(2);
  EXPECT_NE(test::presentedRow(typing, 7).find("Enter the STATE/SCF/COUNTRY (or the first"),
            std::string::npos);
  EXPECT_NE(test::presentedRow(typing, 22).find("r\u2588\u2588"), std::string::npos);
  expectRow(b, "RI", "ri");
}

TEST(GeoMode, TheFindReadsNoFile) {
  Browse b(geoEdition());
  ReadCounts before = b.counts();
  EXPECT_FALSE(findGeo(b.p(), "CANA"));
  EXPECT_FALSE(findGeo(b.p(), "005"));
  ReadCounts reads = readsSince(before, b.counts());
  EXPECT_EQ(reads.rpRecords + reads.npRecords + reads.kpRecords + reads.dataReads, 0);
  before = b.counts();
  EXPECT_TRUE(findGeo(b.p(), "985"));
  reads = readsSince(before, b.counts());
  EXPECT_EQ(reads.dataReads, 1);  // the item shown, and nothing else
  EXPECT_EQ(reads.npRecords + reads.kpRecords, 0);
}

TEST(GeoMode, AMoveReadsOneItemAndRedrawsOnlyItsBoxes) {
  const std::vector<std::string> moves[] = {{F2}, {F3}, {F4}, {F5}, {F7}, {F8}, {F9}};
  for (const auto& move : moves) {
    Browse b(geoEdition());
    startAt(b, "NY");
    b.console().keepScreens = true;
    const ReadCounts before = b.counts();
    run(b, move);
    const ReadCounts reads = readsSince(before, b.counts());
    EXPECT_EQ(reads.dataReads, 2);  // the entry's item and the move's
    EXPECT_EQ(reads.npRecords + reads.kpRecords, 0);
    ASSERT_EQ(b.console().screens.size(), 2u);
    for (int row : rowsChanged(b.console().screens[0], b.console().screens[1]))
      EXPECT_TRUE((row >= 3 && row <= 13) || row == 22) << "row " << row;
  }
}

TEST(GeoMode, EntryLegendAndReEntry) {
  Browse b(geoEdition());
  b.state().requestedItem = 300;
  drawMainScreen(b.p());
  b.console().press(F6);
  b.console().type("canada");
  b.console().press(keys::kEnter);
  run(b, {});
  drawMainLegend(b.p());
  // Entering again shows the first item of CANADA.
  b.state().requestedItem = 12;
  run(b, {});
  expectRow(b, "CANADA", "again");
  EXPECT_EQ(b.state().requestedItem, 479);
  EXPECT_TRUE(test::showsGolden(test::withoutBoxContents(b.screen()), "geo_mode"));
}

TEST(GeoMode, HelpRedrawsTheMainScreenThenTheGeoLegend) {
  Browse b(geoEdition());
  startAt(b, "NY");
  b.p().screen.locate(24, 40);
  b.p().screen.print("STRAY");
  run(b, {F3, F1, "x"});  // the help page takes a key once it exists
  EXPECT_EQ(cells(b.screen(), 24, 40, 44), "     ");
  expectRow(b, "100", "after help");
  EXPECT_TRUE(test::showsGolden(test::withoutBoxContents(b.screen()), "geo_mode"));
}

TEST(GeoMode, KeysTypedAheadAreIgnored) {
  Browse b(geoEdition());
  b.console().typeAhead({F3, F3});
  b.console().typeAhead({F8, "x"});
  run(b, {});
  expectRow(b, "MA", "typed ahead");
}

}  // namespace
}  // namespace kvmr
