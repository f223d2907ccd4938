// Choosing the items an output takes: by keyword, location and text, in stored or name order,
// and the same items that KEYWORD and GEO mode show for the same keyword and location.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "modes/geo_mode.hpp"
#include "modes/keyword_mode.hpp"
#include "support/browse_fixture.hpp"
#include "support/sample_fixture.hpp"
#include "support/tool_fixtures.hpp"
#include "tool/edition/selection.hpp"
#include "tool/tool.hpp"

namespace kvmr::tool {
namespace {

using test::BuiltFolder;

const BuiltFolder& small() {
  static const BuiltFolder built(test::kSmallSource);
  return built;
}

// The item numbers of a CSV dump, in the order written.
std::vector<int> numbersOf(const std::string& csv) {
  std::vector<int> numbers;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) numbers.push_back(std::stoi(line));
  return numbers;
}

// The small edition: 1 ZETA BOOKS (MA 010), 2 ALPHA PRESS (MA 010), 3 SMITH/JOHN (MA 021),
// 4 SMITH/MARY (RI), 5 F BOOKS (NY), 6 SMOKE SIGNALS (AUSTRALIA), 7 SNOW CON and
// 8 ALPHA CENTAURI CLUB (CANADA), 9 MAIL DROP and 10 BETA without an address.
TEST(Selection, KindsCombineAsAndRepeatsAsOr) {
  ASSERT_EQ(small().problems, "");
  struct Case {
    std::vector<std::string> words;
    std::vector<int> items;
  } cases[] = {
      {{}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {{"--keyword", "books"}, {1, 2, 5}},
      {{"--keyword", "BOOKS", "--keyword", "art"}, {1, 2, 4, 5, 7}},
      {{"--keyword", "books", "--geo", "ma"}, {1, 2}},
      {{"--geo", "MA"}, {1, 2, 3}},  // the state's SCF rows are its items
      {{"--geo", "010"}, {1, 2}},
      {{"--geo", "NY"}, {5}},         // a state that a country follows
      {{"--geo", "canada"}, {7, 8}},  // the last row stops before the items without address
      {{"--geo", "RI", "--geo", "AUSTRALIA"}, {4, 6}},
      {{"--find", "smith"}, {3, 4}},
      {{"--find", "  smith  "}, {3, 4}},     // trimmed as the find prompt trims
      {{"--find", "zines"}, {1, 9}},         // the keyword block is text too
      {{"--find", "sm\xc3\xaeth"}, {3, 4}},  // î spelled plainly, as ITEM mode's find does
      {{"--find", "\xc5\x82pha"}, {2, 8}},   // ł is no letter of the code page, but L
      {{"--find", "555-01", "--keyword", "ZINES"}, {1, 9}},
      {{"--find", "alpha", "--find", "beta"}, {2, 8, 10}},
      {{"--find", "nowhere at all"}, {}},
      {{"--order", "name"}, {8, 2, 10, 5, 9, 3, 4, 6, 7, 1}},
      {{"--find", "alpha", "--order", "name"}, {8, 2}},
      {{"--keyword", "db", "--order", "stored"}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"dump", small().dir.str(), "--format", "csv"};
    args.insert(args.end(), c.words.begin(), c.words.end());
    std::ostringstream out, err;
    std::string shown;
    for (const auto& w : c.words) shown += w + " ";
    // An empty answer still writes its (empty) output, and is said with status 1.
    EXPECT_EQ(runTool(args, out, err), c.items.empty() ? 1 : 0) << shown << err.str();
    EXPECT_EQ(numbersOf(out.str()), c.items) << shown;
  }
}

// A find goes through the texts a run of items at a time; an item that cannot be read is
// told by its number, and the items after it are still looked through.
TEST(Selection, AFindTellsAnItemThatCannotBeReadAndGoesOn) {
  test::TempDir dir;
  const std::string pairs = test::defaultPairs();
  test::CarriedTables t{{"\"DB\",1,0"}, {"\"MA\",1"}, {"\"J\",1"}, pairs};
  test::EditionFiles files =
      test::makeEdition({"SMITH ONE*1 MAIN ST:DB", "JONES*2 OAK ST:DB", "SMITH TWO*3 ELM ST:DB"});
  // Item 2 ends before it begins; item 3 begins inside item 1's text.
  files.rp = test::le32({1, 23, 20});
  files.writeTo(dir.path());
  const std::string block = t.block();
  const CarriedEdition carried{block, pairs, 1, 1, 1};
  OpenedEdition e;
  std::vector<std::string> problems;
  openEdition(dir.str(), carried, e, problems, Misfits::kReported);
  Selection s;
  s.finds = {"smith"};
  problems.clear();
  const std::vector<int> items = selectItems(e, s, problems);
  EXPECT_EQ(items, std::vector<int>({1, 3}));
  ASSERT_EQ(problems.size(), 1U) << testing::PrintToString(problems);
  EXPECT_EQ(problems[0].rfind("item 2: ", 0), 0U) << problems[0];
}

TEST(Selection, WrongWordsAndUnknownNamesAreRefusedWithTheNearestOnes) {
  ASSERT_EQ(small().problems, "");
  struct Case {
    std::vector<std::string> words;
    int status;
    const char* says;
  } cases[] = {
      {{"--keyword", "book"},
       1,
       "--keyword BOOK: the edition has no such keyword; the nearest: BOOKS"},
      {{"--keyword", "ZINE", "--keyword", "ARTS"}, 1, "no such keyword; the nearest: ZINES"},
      {{"--keyword", "ZINE", "--keyword", "ARTS"}, 1, "--keyword ARTS: the edition has no such"},
      {{"--geo", "011"},
       1,
       "--geo 011: the edition has no such state, SCF or country; the nearest: 010"},
      {{"--geo", "CANAD"}, 1, "the nearest: CANADA"},
      {{"--order", "size"}, 2, "unknown order size (stored or name)"},
      {{"--find", "   "}, 2, "--find needs a text that is not blank"},
      {{"--find", "\xe2\x98\x83"}, 2, "holds a character no item can hold"},
      {{"--keyword", "b\xc5\x82"}, 2, "holds a character no item can hold"},
      {{"--order", "name", "--order", "name"}, 2, "--order given twice"},
      // Known names that no item answers together: an empty answer is said, not silent.
      {{"--find", "nowhere at all"}, 1, "the selection holds no item"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    std::vector<std::string> args = {"dump", small().dir.str()};
    args.insert(args.end(), c.words.begin(), c.words.end());
    std::ostringstream out, err;
    EXPECT_EQ(runTool(args, out, err), c.status);
    EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
    EXPECT_EQ(out.str().find("item "), std::string::npos) << "nothing written";
  }
}

TEST(Selection, NearestTexts) {
  const std::vector<std::string> known = {"MA", "010", "013", "RI", "028", "NY", "100", "CANADA"};
  struct Case {
    std::string text;
    std::vector<std::string> nearest;
  } cases[] = {
      {"CAN", {"CANADA", "MA", "010"}},  // the one it begins first
      {"012", {"013", "010", "028"}},    // as many changed: by how far apart
      {"MX", {"MA", "RI", "NY"}},        // as many changed: in the order given
  };
  for (const auto& c : cases) EXPECT_EQ(nearestTexts(c.text, known), c.nearest) << c.text;
}

// The selection beside the browser itself, on the sample edition: every keyword and every
// location lists the items the modes show for it.
class SelectionOnTheSample : public test::SampleTest {
 protected:
  std::set<int> selected(const Selection& s) {
    OpenedEdition e;
    std::vector<std::string> problems;
    CarriedFolder folder;
    openEdition(test::sampleEditionDir(), carriedTables(test::sampleEditionDir(), nullptr, folder),
                e, problems);
    const std::vector<int> items = selectItems(e, s, problems);
    EXPECT_EQ(problems, std::vector<std::string>{});
    return {items.begin(), items.end()};
  }
};

TEST_F(SelectionOnTheSample, EachKeywordHoldsTheItemsKeywordModeCyclesThrough) {
  using namespace test::fkeys;
  for (int row = 1; row <= p().store.tables.keywordCount(); ++row) {
    s().keywordIndex = row;
    buildKeywordItems(p());
    const int count = s().keywordListCount;
    std::set<int> shown;
    for (int i = 0; i < count; ++i) {
      console().press({F9, F10});
      runKeywordMode(p());
      shown.insert(s().requestedItem);
    }
    Selection sel;
    sel.keywords = {s().keywordBoxText};
    EXPECT_EQ(selected(sel), shown) << s().keywordBoxText;
  }
}

TEST_F(SelectionOnTheSample, EachLocationHoldsTheRunGeoModeCounts) {
  using namespace test::fkeys;
  for (int row = 1; row <= p().store.tables.geoEntryCount(); ++row) {
    s().geoIndex = row;
    showGeoEntry(p(), row);
    const std::string code = s().geoBoxText;
    const int first = s().requestedItem;
    const int count = std::stoi(test::countField(p().screen, 22));
    std::set<int> run;
    for (int i = first; i < first + count; ++i) run.insert(i);
    Selection sel;
    sel.geoCodes = {code};
    EXPECT_EQ(selected(sel), run) << code;
  }
}

}  // namespace
}  // namespace kvmr::tool
