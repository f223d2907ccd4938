// The browsing modes on the committed sample edition and the tables built into the
// browser. Skipped until the sample edition is in the tree.
#include <gtest/gtest.h>

#include <filesystem>

#include "modes/geo_mode.hpp"
#include "modes/item_mode.hpp"
#include "modes/keyword_mode.hpp"
#include "modes/name_mode.hpp"
#include "run/edition_reading.hpp"
#include "shell/shell.hpp"
#include "support/browse_fixture.hpp"
#include "support/sample_fixture.hpp"
#include "support/snapshot.hpp"

namespace kvmr {
namespace {

using test::boxText;
using test::countField;
using test::readsSince;

const std::string F3 = keys::F(3), F6 = keys::F(6), F7 = keys::F(7), F9 = keys::F(9),
                  F10 = keys::F(10);

class Sample : public test::SampleTest {
 protected:
  // The keys are queued before the mode runs, because the mode reads them as it goes. F10 comes
  // last so that the run ends. Nothing is reset, so each find starts where the one before it left
  // the state.
  void find(void (*run)(Program&), const std::string& text) {
    console().press(F6);
    console().type(text);
    console().press({keys::kEnter, F10});
    run(p());
  }
};

// Checks the screen as the fixture leaves it, before a mode has run. Row 19 holds the keyword and
// row 22 the geo code; each count is a blank and the digits, padded to five characters.
TEST_F(Sample, MainScreen) {
  EXPECT_EQ(s().itemCount, 539);
  EXPECT_EQ(s().requestedItem, 1);
  EXPECT_EQ(boxText(p().screen, 19).substr(0, 3), "-1 ");
  EXPECT_EQ(countField(p().screen, 19), " 3   ");
  EXPECT_EQ(boxText(p().screen, 22).substr(0, 3), "MA ");
  EXPECT_EQ(countField(p().screen, 22), " 19  ");
}

// F7 moves ten items on only if the target is below itemCount, 539. From 529 the target is 539
// itself and the cursor stays; from 528 it is 538 and the cursor moves.
TEST_F(Sample, ItemSkipsAreStrict) {
  s().requestedItem = 529;
  console().press({F7, F10});
  runItemMode(p());
  EXPECT_EQ(s().requestedItem, 529);
  s().requestedItem = 528;
  console().press({F7, F10});
  runItemMode(p());
  EXPECT_EQ(s().requestedItem, 538);
}

TEST_F(Sample, NameFinds) {
  struct Case {
    std::string typed;
    std::string shownBegins;
  } cases[] = {{"smith", "SMITH/MARY"}, {"SMO", "SMOKE"}, {"S", "SA"}};
  for (const auto& c : cases) {
    find(runNameMode, c.typed);
    EXPECT_EQ(s().nameBoxText.substr(0, c.shownBegins.size()), c.shownBegins) << c.typed;
  }
  find(runNameMode, "SM");
  EXPECT_EQ(s().namePosition, 436);
}

TEST_F(Sample, ANameFindInTheWidestBracketReadsAtMostSevenNames) {
  for (int position = 103; position <= 126; ++position) {
    s().namePosition = position;
    readItemAtNamePosition(p());
    const std::string name = s().nameBoxText;
    // The name itself, a text that sorts just after it, and its first three letters, so finds are
    // tried both on a name and between names.
    for (const std::string& text : {name, name + "~", name.substr(0, 3)}) {
      // A copy taken after the positioning read above, so the difference counts the find alone.
      // The range has 24 positions, so a limit of seven rules out stepping through them all.
      const ReadCounts before = p().store.files.counts;
      findName(p(), text);
      EXPECT_LE(readsSince(before, p().store.files.counts).npRecords, 7) << text;
    }
  }
}

TEST_F(Sample, KeywordFindsAndF9) {
  // A text past the last keyword settles on WRITER and one before the first on -1; neither is
  // refused.
  struct Case {
    std::string typed;
    std::string keyword;
  } cases[] = {{"book", "BOOK-CLUB"}, {"arts", "ART-PR"}, {"0", "-1"},
               {"!", "-1"},           {"ZZZ", "WRITER"},  {"WRITERS", "WRITER"}};
  for (const auto& c : cases) {
    find(runKeywordMode, c.typed);
    EXPECT_EQ(s().keywordBoxText, c.keyword) << c.typed;
  }
  // The place reached is kept in the state between runs: the second F9 goes on from item 401 to
  // 311, so the order is not ascending item number.
  find(runKeywordMode, "games");
  console().press({F9, F10});
  runKeywordMode(p());
  EXPECT_EQ(s().requestedItem, 401);
  console().press({F9, F10});
  runKeywordMode(p());
  EXPECT_EQ(s().requestedItem, 311);
}

TEST_F(Sample, GeoCountsAndFinds) {
  struct Case {
    std::string code;
    std::string count;
  } cases[] = {{"NY", " 118 "},  {"CA", " 79  "},        {"WA", " 10  "},
               {"984", " 1   "}, {"AUSTRALIA", " 13  "}, {"USSR", " 1   "}};
  for (const auto& c : cases) {
    find(runGeoMode, c.code);
    EXPECT_EQ(s().geoBoxText, c.code);
    EXPECT_EQ(countField(p().screen, 22), c.count) << c.code;
  }
  find(runGeoMode, "canada");
  EXPECT_EQ(s().geoBoxText, "CANADA");
  EXPECT_EQ(s().requestedItem, 479);
  find(runGeoMode, "cana");
  EXPECT_EQ(s().geoBoxText, "CANADA");
  // F3 moves from the entry the last find left, CANADA, so this step depends on the find above.
  console().press({F3, F10});
  runGeoMode(p());
  EXPECT_EQ(s().geoBoxText, "HOLLAND");
}

}  // namespace
}  // namespace kvmr
