#include "run/reader.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "run/program.hpp"
#include "store/errors.hpp"
#include "store/reader.hpp"
#include "store/store.hpp"
#include "support/fixtures.hpp"

namespace kvmr {
namespace {

namespace fs = std::filesystem;
using test::CarriedTables;
using test::EditionFiles;
using test::Harness;
using test::TempDir;

using test::errorOf;
using test::smallTables;

// An edition written to a folder of its own and opened.
struct Opened {
  explicit Opened(const EditionFiles& files, CarriedTables t = smallTables())
      : tables(std::move(t)) {
    files.writeTo(dir.path());
    harness = std::make_unique<Harness>(dir.str(), &tables);
  }
  Program& p() { return harness->p(); }
  BrowseState& s() { return harness->p().state; }
  void open() { openDatabase(p()); }
  std::string item(int n) {
    s().requestedItem = n;
    readItem(p());
    return s().itemText;
  }
  TempDir dir;
  CarriedTables tables;
  std::unique_ptr<Harness> harness;
};

TEST(ReadItem, RecordsOneSixSixAndTwelveBytes) {
  Opened e(test::makeEdition({"ABCDE", "", "FGHIJKL"}));
  ASSERT_EQ(test::readFile(e.dir.path() / "KVMR.RP"), test::le32({1, 6, 6}));
  e.open();
  EXPECT_EQ(e.s().itemCount, 3);
  EXPECT_EQ(e.p().store.dataFileLength, 12);
  EXPECT_EQ(e.item(1), "ABCDE");
  EXPECT_EQ(e.item(2), "");
  EXPECT_EQ(e.item(3), "FGHIJKL");  // bytes 6 to 12, the length from the data file's
  EXPECT_EQ(e.s().currentItem, 3);
}

TEST(ReadItem, AnEditionOfOneItem) {
  Opened e(test::makeEdition({"ONLY ONE*1 MAIN ST:DB"}));
  e.open();
  EXPECT_EQ(e.s().itemCount, 1);
  const Tables& t = e.p().store.tables;
  ASSERT_EQ(t.namePrefixCount(), 3);  // the two rows loaded and the closing one
  EXPECT_EQ(t.namePrefix(1).position, 1);
  EXPECT_EQ(t.namePrefix(3).key, "ONLY ONE");
  EXPECT_EQ(t.namePrefix(3).position, 1);
  EXPECT_EQ(e.item(1), "ONLY ONE*1 MAIN ST:DB");
}

TEST(ReadItem, TheLastItemRunsToTheEndOfTheDataFile) {
  // Bytes before RP[1] are never read; the last item takes everything from RP[itemCount].
  EditionFiles f;
  f.cdb = "xxABCDEFG";
  f.rp = test::le32({3, 5});
  f.np = test::le16({1, 2});
  Opened e(f);
  e.open();
  EXPECT_EQ(e.item(1), "AB");
  EXPECT_EQ(e.item(2), "CDEFG");
}

TEST(ReadItem, CursorsOutOfRangeReadItemOne) {
  Opened e(test::makeEdition({"FIRST", "SECOND", "THIRD"}));
  e.open();
  for (int cursor : {0, -5, 4, 32767}) {
    SCOPED_TRACE(cursor);
    EXPECT_EQ(e.item(cursor), "FIRST");
    EXPECT_EQ(e.s().requestedItem, 1);
    EXPECT_EQ(e.s().currentItem, 1);
  }
}

TEST(ReadItemAtNamePosition, ValuesOutOfRangeInTheNameFileReadItemOne) {
  // Name positions 2, 3, 4 hold 0, -5 and a number past itemCount.
  Opened e(test::makeEdition({"ALPHA", "BETA", "GAMMA", "DELTA"}, {2, 0, -5, 9}));
  e.open();
  for (int position : {2, 3, 4}) {
    SCOPED_TRACE(position);
    e.s().namePosition = position;
    readItemAtNamePosition(e.p());
    EXPECT_EQ(e.s().currentItem, 1);
    EXPECT_EQ(e.s().nameBoxText, "ALPHA");
    EXPECT_EQ(e.s().namePosition, position);
  }
  for (int position : {0, -1, 5}) {
    SCOPED_TRACE(position);
    e.s().namePosition = position;
    readItemAtNamePosition(e.p());
    EXPECT_EQ(e.s().namePosition, 1);
    EXPECT_EQ(e.s().currentItem, 2);
    EXPECT_EQ(e.s().nameBoxText, "BETA");
  }
}

TEST(ReadItemAtNamePosition, LeavesRequestedItemAlone) {
  Opened e(test::makeEdition({"B ITEM*X", "A ITEM*Y", "C ITEM*Z"}, {2, 1, 3}));
  e.open();
  e.s().requestedItem = 3;
  e.s().namePosition = 1;
  readItemAtNamePosition(e.p());
  EXPECT_EQ(e.s().currentItem, 2);
  EXPECT_EQ(e.s().itemText, "A ITEM*Y");
  EXPECT_EQ(e.s().nameBoxText, "A ITEM");
  EXPECT_EQ(e.s().requestedItem, 3);
  readItem(e.p());
  EXPECT_EQ(e.s().currentItem, 3);
  EXPECT_EQ(e.s().itemText, "C ITEM*Z");
  EXPECT_EQ(e.s().nameBoxText, "A ITEM");  // only the name reader sets it
}

TEST(OpenDatabase, CompletesTheNamePrefixTableWithTheWholeLastName) {
  // Name order 3, 1, 2: the last name is item 2's.
  Opened e(test::makeEdition({"BETA BOOKS*1 ST", "ZETA ZINES:DB", "ALPHA*2 ST"}, {3, 1, 2}),
           CarriedTables{{"\"DB\",1,0"}, {"\"MA\",1"}, {"\"AL\",1", "\"BE\",2", "\"ZE\",2"}, ""});
  e.open();
  const Tables& t = e.p().store.tables;
  ASSERT_EQ(t.namePrefixCount(), 4);
  EXPECT_EQ(t.namePrefix(3).key, "ZE");
  EXPECT_EQ(t.namePrefix(3).position, 3);  // the last loaded row holds itemCount
  EXPECT_EQ(t.namePrefix(4).key, "ZETA ZINES");
  EXPECT_EQ(t.namePrefix(4).position, 3);
  // Until the main screen reads afresh, the texts belong to the last name.
  EXPECT_EQ(e.s().nameBoxText, "ZETA ZINES");
  EXPECT_EQ(e.s().itemText, "ZETA ZINES:DB");
  EXPECT_EQ(e.s().currentItem, 2);
  EXPECT_EQ(e.s().namePosition, 1);
  EXPECT_EQ(e.s().requestedItem, 1);
  EXPECT_EQ(e.s().keywordIndex, 1);
  EXPECT_EQ(e.s().keywordListPosition, 1);
  EXPECT_EQ(e.s().geoIndex, 1);
}

TEST(OpenDatabase, TheSampleEditionWithTheEmbeddedTables) {
  const std::string dir = test::sampleEditionDir();
  if (!fs::exists(fs::path(dir) / "KVMR.RP")) GTEST_SKIP() << "the sample edition is absent";
  Harness h(dir);
  Program& p = h.p();
  openDatabase(p);
  EXPECT_EQ(p.state.itemCount, 539);
  EXPECT_EQ(p.store.tables.keywordCount(), 81);
  EXPECT_EQ(p.store.tables.geoEntryCount(), 242);
  EXPECT_EQ(p.store.tables.firstNonAddressItem, 0);
  ASSERT_EQ(p.store.tables.namePrefixCount(), 162);
  EXPECT_EQ(p.store.tables.namePrefix(161).key, "ZE");
  EXPECT_EQ(p.store.tables.namePrefix(161).position, 539);
  const std::string lastName = p.state.nameBoxText;
  EXPECT_GT(lastName.size(), 2U);
  EXPECT_EQ(p.store.tables.namePrefix(162).key, lastName);
  EXPECT_EQ(p.store.tables.namePrefix(162).position, 539);
  p.state.namePosition = 539;
  readItemAtNamePosition(p);
  EXPECT_EQ(p.state.nameBoxText, lastName);
}

TEST(OpenDatabase, ARecordPointerFileOf2156BytesHolds539Items) {
  std::vector<std::string> texts(539, "X");
  Opened e(test::makeEdition(texts));
  e.open();
  EXPECT_EQ(e.s().itemCount, 539);
}

TEST(OpenDatabase, ReadsOnlyWhatTheClosingRowNeeds) {
  Opened e(test::makeEdition({"A", "B", "C"}));
  e.open();
  const ReadCounts& c = e.p().store.files.counts;
  EXPECT_EQ(c.npRecords, 1);
  EXPECT_EQ(c.rpRecords, 1);  // the last name is the last item: its length needs no record
  EXPECT_EQ(c.dataReads, 1);
  EXPECT_EQ(c.kpRecords, 0);
}

TEST(OpenDatabase, DamagedFilesEndInRunTimeErrors) {
  struct Case {
    const char* what;
    EditionFiles files;
    int error;
  } cases[] = {
      // No item: the closing row reads record 1 of an empty .RP, start position 0.
      {"empty .RP", EditionFiles{"ABC", "", "", test::le16({1})}, kBadRecordNumber},
      // The last item's length is 0 - RP[itemCount] + 1.
      {"empty .CDB", EditionFiles{"", test::le32({1, 3}), "", test::le16({2, 2})},
       kIllegalFunctionCall},
      // A last start position past the end of the data file.
      {"short .CDB", EditionFiles{"AB", test::le32({1, 4}), "", test::le16({1, 2})},
       kIllegalFunctionCall},
      // Positions that decrease.
      {"decreasing", EditionFiles{"ABCDEF", test::le32({4, 2, 5}), "", test::le16({1, 2, 3})}, 0},
      {"start 0", EditionFiles{"ABCDEF", test::le32({0, 2}), "", test::le16({1, 2})}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Opened e(c.files);
    EXPECT_EQ(errorOf([&] { e.open(); }), c.error);
  }
  // The two that open still fail where the damage is read.
  Opened decreasing(cases[3].files);
  decreasing.open();
  EXPECT_EQ(errorOf([&] { decreasing.item(1); }), kIllegalFunctionCall);
  Opened start0(cases[4].files);
  start0.open();
  EXPECT_EQ(errorOf([&] { start0.item(1); }), kBadRecordNumber);
}

TEST(OpenDatabase, ANamePointerFileOfZerosShowsItemOneEverywhere) {
  EditionFiles f = test::makeEdition({"ONE", "TWO", "THREE"});
  f.np.clear();
  Opened e(f);
  e.open();
  const Tables& t = e.p().store.tables;
  EXPECT_EQ(t.namePrefix(t.namePrefixCount()).key, "ONE");  // the closing row
  for (int position = 1; position <= 3; ++position) {
    e.s().namePosition = position;
    readItemAtNamePosition(e.p());
    EXPECT_EQ(e.s().nameBoxText, "ONE");
  }
}

TEST(OpenDatabase, RefusesWhatNoEditionCanHold) {
  {
    Opened e(test::makeEdition({"A"}));
    ASSERT_EQ(::truncate((e.dir.path() / "KVMR.CDB").c_str(), 16777217), 0);  // sparse
    EXPECT_EQ(errorOf([&] { e.open(); }), kIllegalFunctionCall);
  }
  {
    Opened e(test::makeEdition({"A"}));
    ASSERT_EQ(::truncate((e.dir.path() / "KVMR.RP").c_str(), 4 * 32768), 0);
    EXPECT_EQ(errorOf([&] { e.open(); }), kIllegalFunctionCall);
  }
  {
    // A stored text longer than 32,767 bytes.
    Opened e(test::makeEdition({std::string(32768, 'A'), "B"}));
    e.open();
    EXPECT_EQ(errorOf([&] { e.item(1); }), kIllegalFunctionCall);
    EXPECT_EQ(e.item(2), "B");
  }
}

TEST(ReadCounts, NothingIsCachedButTheTables) {
  Opened e(test::makeEdition({"A", "B", "C"}, {3, 2, 1}));
  e.open();
  ReadCounts& c = e.p().store.files.counts;
  struct Step {
    bool byName;
    int cursor;
    long rp, np, data;
  } steps[] = {
      {false, 1, 2, 0, 1}, {false, 1, 2, 0, 1},  // the same item again costs the same
      {false, 3, 1, 0, 1},                       // the last item: no second record
      {true, 1, 1, 1, 1},                        // name position 1 is item 3
      {true, 3, 2, 1, 1},                        // name position 3 is item 1
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.cursor);
    c = ReadCounts{};
    if (step.byName) {
      e.s().namePosition = step.cursor;
      readItemAtNamePosition(e.p());
    } else {
      e.s().requestedItem = step.cursor;
      readItem(e.p());
    }
    EXPECT_EQ(c.rpRecords, step.rp);
    EXPECT_EQ(c.npRecords, step.np);
    EXPECT_EQ(c.dataReads, step.data);
    EXPECT_EQ(c.kpRecords, 0);
  }
  // Every read goes to the files: a changed file shows at once.
  test::writeFile(e.dir.path() / "KVMR.CDB", "XYZ");
  EXPECT_EQ(e.item(2), "Y");
}

// A run of items read at once, then expanded, as the find in any text reads them.
std::vector<std::string> readItemTexts(Store& store, int first, int last) {
  std::vector<std::string> texts = readStoredTexts(store, first, last);
  for (std::string& text : texts) text = expandText(text, store.pairs);
  return texts;
}

// A run of items read at once must give exactly what reading them one by one gives, with
// one read of the data file whatever the run's length.
TEST(ReadItemTexts, ARunIsWhatItsItemsReadOneByOneGive) {
  // \x7B expands to "AA" with the default pairs; item 3 is empty.
  Opened e(test::makeEdition({"ONE\x7B", "TWO", "", "FOUR*4", "FIVE"}));
  e.open();
  struct Run {
    int first, last;
    long rpRecords;  // the run's own, and the next item's unless the run ends the edition
  } runs[] = {{1, 5, 5}, {1, 1, 2}, {2, 4, 4}, {3, 3, 2}, {4, 5, 2}, {5, 5, 1}};
  for (const auto& run : runs) {
    SCOPED_TRACE(std::to_string(run.first) + ".." + std::to_string(run.last));
    ReadCounts& c = e.p().store.files.counts;
    c = ReadCounts{};
    const std::vector<std::string> texts = readItemTexts(e.p().store, run.first, run.last);
    EXPECT_EQ(c.dataReads, 1);
    EXPECT_EQ(c.rpRecords, run.rpRecords);
    ASSERT_EQ(texts.size(), static_cast<size_t>(run.last - run.first + 1));
    for (int n = run.first; n <= run.last; ++n)
      EXPECT_EQ(texts[static_cast<size_t>(n - run.first)], e.item(n)) << "item " << n;
  }
  EXPECT_EQ(e.item(1), "ONEAA");
  EXPECT_TRUE(readItemTexts(e.p().store, 3, 2).empty());
}

TEST(ReadItemTexts, DamageInARunIsTheErrorItsItemGives) {
  struct Case {
    const char* what;
    EditionFiles files;
    int error;
  } cases[] = {
      {"positions that decrease", EditionFiles{"ABCDEF", test::le32({1, 4, 2}), "", ""},
       kIllegalFunctionCall},
      {"a start of 0", EditionFiles{"ABCDEF", test::le32({0, 3, 5}), "", ""}, kBadRecordNumber},
      {"an item over 32,767 bytes", test::makeEdition({"A", std::string(32768, 'B'), "C"}),
       kIllegalFunctionCall},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Opened e(c.files);
    openStore(e.p().store, e.dir.str());
    EXPECT_EQ(errorOf([&] { readItemTexts(e.p().store, 1, 3); }), c.error);
    // The first damaged item read alone fails the same way.
    int alone = 0;
    for (int n = 1; n <= 3 && alone == 0; ++n)
      alone = errorOf([&] { readItemTexts(e.p().store, n, n); });
    EXPECT_EQ(alone, c.error);
  }
  // Start positions past the end of the data file read as nothing, as one item's would.
  Opened e(EditionFiles{"AB", test::le32({1, 3, 9}), "", ""});
  openStore(e.p().store, e.dir.str());
  EXPECT_EQ(readItemTexts(e.p().store, 1, 2), (std::vector<std::string>{"AB", ""}));
}

TEST(ExpandText, OnePassThroughThePairTable) {
  const PairTable pairs = buildPairTable(test::defaultPairs());  // 1 "AA" ... 132 "FB"
  struct Case {
    std::string stored, expanded;
  } cases[] = {
      {"", ""},
      {"\x41\x42\x7b", "ABAA"},  // 65, 66, 123: "AB" and entry 1
      {"\xfe\x41", "FBA"},       // 254, 65: entry 132 and "A"
      {"\x7a", "z"},             // 122
      {"\x79", "y"},             // 121
      {"\xff", ""},              // 255: nothing
      {"A\xff"
       "B",
       "AB"},
      {std::string("\0*:", 3), std::string("\0*:", 3)},
      {"\x7c\x7d", "ABAC"},  // entries 2 and 3
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expanded);
    EXPECT_EQ(expandText(c.stored, pairs), c.expanded);
  }
  // Pairs that hold code bytes are not expanded again.
  std::string bytes = test::defaultPairs();
  bytes[1] = '\x7b';
  bytes[2] = '\x7c';
  EXPECT_EQ(expandText("\x7b", buildPairTable(bytes)), "\x7b\x7c");
}

TEST(ExtractName, TheTextBeforeTheFirstColonOrStar) {
  struct Case {
    const char* text;
    const char* name;
  } cases[] = {
      {"ACME CO*12 MAIN ST:PUBLISHER", "ACME CO"},
      {"X:Y*Z", "X"},
      {"*A", ""},
      {":A", ""},
      {"", ""},
      {"WHOLE TEXT", "WHOLE TEXT"},
      {"A**B", "A"},
      {"NAME WITH BLANK *X", "NAME WITH BLANK "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(extractName(c.text), c.name);
  }
}

}  // namespace
}  // namespace kvmr
