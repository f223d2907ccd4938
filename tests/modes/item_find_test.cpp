// ITEM mode's find in any text: / asks for a text and shows the next item that holds it,
// n looks for it again from the item shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "modes/find_prompt.hpp"
#include "modes/item_mode.hpp"
#include "modes/main_screen.hpp"
#include "run/edition_reading.hpp"
#include "run/program.hpp"
#include "screen/primitives.hpp"
#include "store/expansion.hpp"
#include "support/browse_fixture.hpp"
#include "support/sample_fixture.hpp"
#include "support/snapshot.hpp"

namespace kvmr {
namespace {

using test::boxText;
using test::readsSince;

const std::string F10 = keys::F(10);

// The keys of one find: /, the text typed, Enter.
std::vector<std::string> slash(const std::string& text) {
  std::vector<std::string> keys = {"/"};
  for (char c : text) keys.emplace_back(1, c);
  keys.push_back(keys::kEnter);
  return keys;
}

class SampleFind : public test::SampleTest {
 protected:
  // From item `start`, the keys, then F10; the item ITEM mode was left on.
  int itemAfter(int start, const std::vector<std::string>& keys) {
    p().state.requestedItem = start;
    drawMainScreen(p());
    for (const auto& k : keys) console().press(k);
    console().press(F10);
    runItemMode(p());
    EXPECT_EQ(console().keysLeft(), 0u);
    // The ITEM box shows that item again, whatever the prompt wrote over it.
    readItem(p());
    EXPECT_EQ(boxText(p().screen, 3), firstChars(extractName(p().state.itemText), 44));
    return p().state.requestedItem;
  }
};

TEST_F(SampleFind, FoundWrappedNotFound) {
  struct Case {
    const char* what;
    int start;
    std::vector<std::string> keys;
    int item;
    int beeps;
  } cases[] = {
      {"a town, typed in small letters", 1, slash("pittsfield"), 2, 0},
      {"round from the last item to the first", 100, slash("pittsfield"), 2, 0},
      {"the item shown is looked at last", 2, slash("pittsfield"), 2, 0},
      {"the next of several", 2, slash("555-0177"), 28, 0},
      {"spaces at the ends are dropped", 1, slash("  moscow "), 539, 0},
      {"a text in no item: one beep, the item stays", 5, slash("zebra"), 5, 1},
      {"Enter alone gives up, silently", 7, slash(""), 7, 0},
      {"n before any find does nothing", 7, {"n"}, 7, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    EXPECT_EQ(itemAfter(c.start, c.keys), c.item);
    EXPECT_EQ(console().beeps, c.beeps);
  }
}

TEST_F(SampleFind, NLooksAgainFromTheItemShown) {
  std::vector<std::string> keys = slash("toronto");
  EXPECT_EQ(itemAfter(1, keys), 479);
  const int next[] = {484, 495, 500, 479};  // and round again
  for (int item : next) EXPECT_EQ(itemAfter(p().state.requestedItem, {"n"}), item);
  // Leaving the mode keeps the text; a find given up keeps it too.
  EXPECT_EQ(itemAfter(1, slash("")), 1);
  EXPECT_EQ(itemAfter(1, {"n"}), 479);
  // The moves and n mix: F5 goes to the last item, n round to the first that holds it.
  EXPECT_EQ(itemAfter(1, {keys::F(5), "n"}), 479);
  EXPECT_EQ(console().beeps, 0);
}

TEST_F(SampleFind, TheTextIsLookedForInTheExpandedItems) {
  // The stored bytes do not hold the town's name: only its expanded text does.
  const std::string stored = test::readFile(test::sampleEditionDir() + "/KVMR.CDB");
  ASSERT_EQ(stored.find("PITTSFIELD"), std::string::npos);
  EXPECT_EQ(itemAfter(1, slash("Pittsfield")), 2);
}

TEST_F(SampleFind, ThePromptWritesItsOwnInstructionInTheItemBox) {
  const std::string name = boxText(p().screen, 16);
  console().press(keys::kEnter);
  EXPECT_EQ(readFindTextInItemBox(p()), "");
  std::string bar;
  for (int i = 0; i < 44; ++i) bar += "█";
  EXPECT_EQ(test::itemBox(p().screen), (std::vector<std::string>{
                                           bar,
                                           "",
                                           "",
                                           "",
                                           "  Enter the text you want to find in",
                                           "  the items after this one, then",
                                           "  PRESS the Enter<-- key!",
                                           "",
                                           "",
                                           "",
                                           "",
                                       }));
  EXPECT_EQ(p().screen.rowColours(3).substr(32, 44),
            std::string(44, colourLetter(kHighlightColour)));
  EXPECT_EQ(boxText(p().screen, 16), name);  // the other boxes stay
}

// Editions of the tests' own: case as the prompt folds it, a Tab, and what a search reads.
TEST(ItemFind, CaseFoldsOnBothSidesAndATabIsText) {
  test::EditionPlan plan = test::plainEdition(4);
  plan.items[1] = "beta mueller*ONE\tTWO";
  test::Browse b(plan);
  EXPECT_EQ(findItemHolding(b.p(), 1, "MUELLER"), 2);
  b.state().requestedItem = 1;
  b.console().press({"/", "e", "\t", "t", keys::kEnter, F10});
  runItemMode(b.p());
  EXPECT_EQ(b.state().requestedItem, 2);
  EXPECT_EQ(b.state().lastFindText, "E\tT");
  EXPECT_EQ(findItemHolding(b.p(), 1, "ONE TWO"), 0);
  // A letter with marks is spelled as the items spell it: ü (129 in the code page) as UE.
  b.state().requestedItem = 1;
  b.console().press({"/", "m", "\x81", "l", "l", "e", "r", keys::kEnter, F10});
  runItemMode(b.p());
  EXPECT_EQ(b.state().requestedItem, 2);
  EXPECT_EQ(b.state().lastFindText, "MUELLER");
}

TEST(ItemFind, ASearchReadsTheDataFileARunAtATime) {
  test::Browse b(test::plainEdition(1000));
  const ReadCounts before = b.counts();
  EXPECT_EQ(findItemHolding(b.p(), 500, "NOWHERE"), 0);
  const ReadCounts reads = readsSince(before, b.counts());
  EXPECT_LE(reads.dataReads, 6);  // 1,000 items in runs of a few hundred, split where it wraps
  EXPECT_LE(reads.rpRecords, 1000 + reads.dataReads);  // and the next item's, for each run
  EXPECT_EQ(reads.npRecords + reads.kpRecords, 0);
  // Every item is looked at once: the first and the last, and the one it started from.
  EXPECT_EQ(findItemHolding(b.p(), 500, "ITEM 1*"), 1);
  EXPECT_EQ(findItemHolding(b.p(), 500, "ITEM 1000*"), 1000);
  EXPECT_EQ(findItemHolding(b.p(), 500, "ITEM 500*"), 500);
  EXPECT_EQ(findItemHolding(b.p(), 500, "ITEM 501*"), 501);
}

}  // namespace
}  // namespace kvmr
