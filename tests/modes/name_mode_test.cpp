#include "modes/name_mode.hpp"

#include <gtest/gtest.h>

#include <cstdio>

#include "modes/main_screen.hpp"
#include "shell/shell.hpp"
#include "support/browse_fixture.hpp"
#include "support/snapshot.hpp"

namespace kvmr {
namespace {

using test::boxText;
using test::Browse;
using test::cells;
using test::EditionPlan;
using test::plainEdition;
using test::readsSince;
using test::rowsChanged;

using namespace test::fkeys;

std::string numbered(const char* word, int n) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%s %03d", word, n);
  return buffer;
}

// 545 names in alphabetical order. Positions 436 to 441 hold the names of the worked
// example under the keys "SM" (436) and "SN" (441); "RY" (401) and "SA" (402) are
// neighbours. The items are stored in the reverse of name order, so the item at name
// position n is item 546 - n.
std::string nameAt(int position) {
  static const char* const kExample[] = {"SMITH/JOHN",   "SMITH/MARY", "SMITH/ZOE",
                                         "SMOKEY PRESS", "SMYTHE/ANN", "SNOW GLOBE"};
  if (position <= 100) return numbered("ALPHA", position);
  if (position <= 200) return numbered("BRAVO", position);
  if (position <= 300) return numbered("CHARLIE", position);
  if (position <= 400) return numbered("ROMEO", position);
  if (position == 401) return "RYAN/JOE";
  if (position <= 435) return numbered("SAGA", position);
  if (position <= 441) return kExample[position - 436];
  if (position <= 544) return numbered("SOUTH", position);
  return "ZEBRA";
}
int itemAt(int position) { return 546 - position; }

EditionPlan namesEdition() {
  EditionPlan plan;
  for (int item = 1; item <= 545; ++item) {
    const int position = 546 - item;
    plan.items.push_back(nameAt(position) + "*AT NAME POSITION " + std::to_string(position));
    plan.nameOrder.push_back(itemAt(item));  // record n holds the item at position n
  }
  plan.tables.keywordRows = {R"("ONLY",1,0)"};
  plan.tables.geoRows = {R"("MA",1)"};
  plan.tables.namePrefixRows = {R"("AB",1)",   R"("BR",101)", R"("CH",201)",
                                R"("RO",301)", R"("RY",401)", R"("SA",402)",
                                R"("SM",436)", R"("SN",441)", R"("ZE",1)"};
  return plan;
}

// The NAME box, the ITEM box and the cursors all on the name at `position`.
void expectShown(Browse& b, int position, const std::string& what) {
  EXPECT_EQ(b.state().namePosition, position) << what;
  EXPECT_EQ(boxText(b.screen(), 16), nameAt(position)) << what;
  EXPECT_EQ(b.state().requestedItem, itemAt(position)) << what;
  EXPECT_EQ(boxText(b.screen(), 3), nameAt(position)) << what;
  EXPECT_EQ(boxText(b.screen(), 4), "AT NAME POSITION " + std::to_string(position)) << what;
}

int positionAfter(Browse& b, int start, const std::vector<std::string>& keys) {
  b.state().namePosition = start;
  for (const auto& k : keys) b.console().press(k);
  b.console().press(F10);
  runNameMode(b.p());
  EXPECT_EQ(b.console().keysLeft(), 0u);
  return b.state().namePosition;
}

TEST(NameMode, NamesFixtureIsInOrder) {
  for (int n = 2; n <= 545; ++n) ASSERT_LT(nameAt(n - 1), nameAt(n)) << n;
}

TEST(NameMode, KeysWith545Names) {
  std::vector<test::MoveCase> cases = test::movesOver545();
  cases.insert(
      cases.end(),
      {
          {"F9 from A to B", 50, {F9}, 101},
          {"F9 from the first B", 101, {F9}, 201},
          {"F9 from C skips the letters not present", 250, {F9}, 301},
          {"F9 from RO passes RY (same letter)", 350, {F9}, 402},
          {"F9 from RYAN", 401, {F9}, 402},
          {"F9 from S", 437, {F9}, 545},
          {"F9 on the last letter", 545, {F9}, 545},
          {"F9 twice", 1, {F9, F9}, 201},
          {"other keys do nothing", 7, {"a", "1", keys::kRight, keys::kEnter, keys::kEsc}, 7},
      });
  Browse b(namesEdition());
  for (const auto& c : cases) {
    EXPECT_EQ(positionAfter(b, c.start, c.keys), c.end) << c.what;
    expectShown(b, c.end, c.what);
  }
}

TEST(NameMode, OneName) {
  Browse b(plainEdition(1));
  EXPECT_EQ(positionAfter(b, 1, {F2, F3, F4, F5, F7, F8, F9}), 1);
  EXPECT_EQ(boxText(b.screen(), 16), "ITEM 1");
}

TEST(NameMode, KeysTypedAheadAreIgnored) {
  Browse b(namesEdition());
  b.console().typeAhead({F3, F3});
  b.console().typeAhead({F9, "x"});
  EXPECT_EQ(positionAfter(b, 5, {}), 5);
}

TEST(NameMode, EntryShowsTheItemOfTheCurrentName) {
  Browse b(namesEdition());
  b.state().requestedItem = 7;
  drawMainScreen(b.p());
  EXPECT_EQ(boxText(b.screen(), 3), nameAt(546 - 7));
  b.console().press(F10);
  runNameMode(b.p());
  expectShown(b, 1, "entry");
  EXPECT_TRUE(test::showsGolden(test::withoutBoxContents(b.screen()), "name_mode"));
}

TEST(NameMode, EnteringAgainKeepsTheName) {
  Browse b(namesEdition());
  positionAfter(b, 1, {F8, F3});
  drawMainLegend(b.p());
  b.console().press(F10);
  runNameMode(b.p());
  expectShown(b, 102, "again");
}

TEST(NameMode, AMoveReadsOneNameAndRedrawsOnlyItsBoxes) {
  const std::vector<std::string> moves[] = {{F2}, {F3}, {F4}, {F5}, {F7}, {F8}, {F9}};
  for (const auto& move : moves) {
    Browse b(namesEdition());
    b.state().namePosition = 150;
    b.console().keepScreens = true;
    b.console().press({move[0], F10});
    const ReadCounts before = b.counts();
    runNameMode(b.p());
    // Entry shows the name (one .NP record); the move shows one more. Each showing reads
    // the item twice: once for its name, once for the ITEM box. F9 reads the name it
    // starts from first. A name whose item is stored next after the one before it is read
    // with that one's read ahead.
    const ReadCounts reads = readsSince(before, b.counts());
    const int names = move[0] == F9 ? 3 : 2;
    EXPECT_EQ(reads.npRecords, names);
    EXPECT_LE(reads.dataReads, 2 * 2 + (names - 2));
    ASSERT_EQ(b.console().screens.size(), 2u);
    for (int row : rowsChanged(b.console().screens[0], b.console().screens[1]))
      EXPECT_TRUE((row >= 3 && row <= 13) || row == 16) << "row " << row;
  }
}

TEST(NameMode, KeysThatDoNothingReadNothing) {
  Browse b(namesEdition());
  ReadCounts before = b.counts();
  positionAfter(b, 1, {});
  const long entry = readsSince(before, b.counts()).npRecords;
  before = b.counts();
  positionAfter(b, 1, {F2, F4});
  EXPECT_EQ(readsSince(before, b.counts()).npRecords, entry);
  before = b.counts();
  positionAfter(b, 545, {F5});  // F5 draws the last name again
  EXPECT_EQ(readsSince(before, b.counts()).npRecords, entry + 1);
}

TEST(NameMode, SearchProbeByProbe) {
  struct Case {
    std::string text;
    std::vector<int> probes;  // name positions read by the search, in order
    int shown;
  } cases[] = {
      {"SMITH", {438, 437, 437}, 437},
      {"SMO", {438, 439, 439}, 439},
      {"SMZ", {438, 439, 440, 441, 440}, 440},
      {"SMA", {438, 437, 437, 436}, 436},
      {"SMITH/MARY", {438, 437}, 437},  // an equal name ends the search at once
      {"S", {402}, 402},                // between RY and SA: the final pass alone
      {"SM", {}, 436},                  // a key of the table: no name compared
      {"RY", {}, 401},
      {"AA", {}, 1},       // before the first key
      {"ZZZ", {}, 545},    // after the last name
      {"ZEBRA", {}, 545},  // the last name, whole
      {"SMITH/ZOE", {438}, 438},
  };
  for (const auto& c : cases) {
    Browse b(namesEdition());
    b.state().namePosition = 77;
    NameProbes probes;
    findName(b.p(), c.text, &probes);
    EXPECT_EQ(probes, c.probes) << c.text;
    expectShown(b, c.shown, c.text);
  }
}

// 23 positions between two neighbouring keys, the widest bracket of the edition's table.
EditionPlan widestBracketEdition(std::vector<std::string>& names) {
  names.clear();
  for (int i = 0; i < 10; ++i) names.push_back(std::string("CA") + char('A' + i));
  for (int i = 0; i < 23; ++i) names.push_back(std::string("CO") + char('A' + i) + "X");
  for (int i = 0; i < 5; ++i) names.push_back(std::string("CR") + char('A' + i));
  EditionPlan plan;
  for (const auto& n : names) plan.items.push_back(n + "*X");
  plan.tables.keywordRows = {R"("ONLY",1,0)"};
  plan.tables.geoRows = {R"("MA",1)"};
  plan.tables.namePrefixRows = {R"("CA",1)", R"("CO",11)", R"("CR",34)", R"("CZ",38)"};
  return plan;
}

TEST(NameMode, AFindReadsAtMostSevenNames) {
  std::vector<std::string> names;
  const EditionPlan plan = widestBracketEdition(names);
  // Every name of the bracket, every name cut short, and every text between two names.
  std::vector<std::string> texts;
  for (int i = 10; i < 33; ++i) {
    texts.push_back(names[static_cast<size_t>(i)]);
    texts.push_back(names[static_cast<size_t>(i)].substr(0, 3));
    texts.push_back(names[static_cast<size_t>(i)] + "Q");
  }
  Browse b(plan);
  long most = 0;
  for (const auto& text : texts) {
    const ReadCounts before = b.counts();
    findName(b.p(), text);
    const ReadCounts reads = readsSince(before, b.counts());
    EXPECT_LE(reads.npRecords, 7) << text;
    most = std::max(most, reads.npRecords);
    // A name that is in the bracket is found.
    if (text.size() == 4 && text.back() == 'X') {
      EXPECT_EQ(b.state().nameBoxText, text);
    }
  }
  EXPECT_EQ(most, 7);
}

TEST(NameMode, FindThroughThePrompt) {
  struct Case {
    const char* what;
    std::string typed;
    int shown;
  } cases[] = {
      {"lower case finds the same name", "smith", 437},
      {"upper case", "SMITH", 437},
      {"blanks around", "  smo  ", 439},
      {"Enter alone gives the name back", "", 123},
      {"blanks only give the name back", "   ", 123},
  };
  for (const auto& c : cases) {
    Browse b(namesEdition());
    b.state().namePosition = 123;
    b.console().press(F6);
    b.console().type(c.typed);
    b.console().press({keys::kEnter, F10});
    runNameMode(b.p());
    expectShown(b, c.shown, c.what);
    // The bar and the instruction are gone.
    EXPECT_EQ(boxText(b.screen(), 7), "") << c.what;
    EXPECT_EQ(cells(b.screen(), 16, 76, 76), " ") << c.what;
  }
}

TEST(NameMode, HelpRedrawsTheMainScreenThenTheNameLegend) {
  Browse b(namesEdition());
  b.p().screen.locate(24, 40);
  b.p().screen.print("STRAY");
  b.console().press({F3, F1, "x", F10});  // the help page takes a key once it exists
  runNameMode(b.p());
  EXPECT_EQ(cells(b.screen(), 24, 40, 44), "     ");
  expectShown(b, 2, "after help");
  EXPECT_TRUE(test::showsGolden(test::withoutBoxContents(b.screen()), "name_mode"));
}

}  // namespace
}  // namespace kvmr
