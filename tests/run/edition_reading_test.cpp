#include "run/edition_reading.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "run/program.hpp"
#include "store/errors.hpp"
#include "store/expansion.hpp"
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
      // Fewer than 4 bytes: no whole record, so no item either. Item 1, read in its place, is
      // not the last of none: its length runs to record 2, past the end and 0, from the
      // start the partial record gives (1 here, then 0).
      {".RP of 3 bytes", EditionFiles{"ABC", std::string("\x01\x00\x00", 3), "", test::le16({1})},
       kIllegalFunctionCall},
      {".RP of 1 zero byte", EditionFiles{"ABC", std::string(1, '\0'), "", test::le16({1})},
       kBadRecordNumber},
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

// The folder is held from the first look into it: an edition put at its path between the
// reading of the tables and the opening of the files is not the one opened, so tables and
// files are always of one folder.
TEST(OpenDatabase, OpensTheFolderFirstLookedInto) {
  TempDir root;
  const fs::path dir = root.path() / "edition";
  fs::create_directory(dir);
  test::makeEdition({"FIRST", "SECOND", "THIRD"}).writeTo(dir);
  const CarriedTables tables = smallTables();
  Harness h(dir.string(), &tables);
  takeCarriedTables(h.p());
  fs::rename(dir, root.path() / "moved");
  fs::create_directory(dir);
  test::makeEdition({"OTHER 1", "OTHER 2", "OTHER 3", "OTHER 4"}).writeTo(dir);
  openDatabase(h.p());
  EXPECT_EQ(h.p().state.itemCount, 3);
  h.p().state.requestedItem = 2;
  readItem(h.p());
  EXPECT_EQ(h.p().state.itemText, "SECOND");
}

// A folder that cannot be held is told as its first file would be: the messages name the file.
TEST(OpenDatabase, AFolderThatIsNotThereIsToldByItsFirstFile) {
  TempDir root;
  for (const fs::path& dir : {root.path() / "none", root.path() / "file"}) {
    SCOPED_TRACE(dir.string());
    if (dir.filename() == "file") test::writeFile(dir, "not a folder");
    const CarriedTables tables = smallTables();
    Harness h(dir.string(), &tables);
    try {
      takeCarriedTables(h.p());
      openDatabase(h.p());
      ADD_FAILURE() << "opened";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.location(), kAtOpenDatabase);
      EXPECT_EQ(error.number(), dir.filename() == "none" ? kFileNotFound : kPathFileAccessError);
      EXPECT_NE(std::string(error.what()).find(dir.string() + "/KVMR.CDB"), std::string::npos)
          << error.what();
    }
  }
}

TEST(ReadCounts, EachReadReadsTheDataFileAndThePointersAtMostOnce) {
  Opened e(test::makeEdition({"A", "B", "C"}, {3, 2, 1}));
  e.open();  // reads the last name, item 1: its two records
  ReadCounts& c = e.p().store.files.counts;
  struct Step {
    bool byName;
    int cursor;
    long rpReads, np, data;
  } steps[] = {
      {false, 1, 0, 0, 1},  // item 1 again: its records are kept, its text read again
      {false, 2, 1, 0, 1},  // the next item: the window of records around it, and the
                            // text from there on
      {false, 3, 0, 0, 0},  // the last item: no second record, its first kept, and its
                            // text read with the one before
      {true, 1, 0, 1, 0},   // name position 1 is item 3
      {true, 3, 0, 1, 1},   // name position 3 is item 1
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
    EXPECT_EQ(c.rpReads, step.rpReads);
    EXPECT_EQ(c.npRecords, step.np);
    EXPECT_EQ(c.dataReads, step.data);
    EXPECT_EQ(c.kpRecords, 0);
  }
  // Texts are kept only as far as a walk read ahead: elsewhere a changed data file shows at
  // once.
  test::writeFile(e.dir.path() / "KVMR.CDB", "XYZ");
  EXPECT_EQ(e.item(1), "X");
}

TEST(ReadCounts, AWalkReadsThePointersOnceEveryFewDozenItemsAJumpOnlyWhatItNeeds) {
  std::vector<std::string> texts;
  for (int n = 1; n <= 1000; ++n) texts.push_back("ITEM " + std::to_string(n));
  Opened e(test::makeEdition(texts));
  e.open();
  ReadCounts& c = e.p().store.files.counts;
  struct Walk {
    const char* what;
    int from, to, step;
    long mostReads;
  } walks[] = {
      {"forwards", 1, 1000, 1, 1000 / 40},
      {"backwards", 1000, 1, -1, 1000 / 15},
      {"ten at a time", 3, 1000, 10, 100 / 4 + 1},
  };
  for (const auto& w : walks) {
    SCOPED_TRACE(w.what);
    c = ReadCounts{};
    for (int n = w.from; w.step > 0 ? n <= w.to : n >= w.to; n += w.step)
      ASSERT_EQ(e.item(n), texts[static_cast<size_t>(n - 1)]);
    EXPECT_LE(c.rpReads, w.mostReads);
    EXPECT_LE(c.dataReads, (w.to - w.from) / w.step + 1);  // fewer where it was read ahead
  }
  // Far from what was read last: the two records the item needs, and no more.
  for (int n : {500, 10, 900, 1000, 1}) {
    SCOPED_TRACE(n);
    c = ReadCounts{};
    EXPECT_EQ(e.item(n), texts[static_cast<size_t>(n - 1)]);
    EXPECT_EQ(c.rpReads, 1);
    EXPECT_EQ(c.rpRecords, n == 1000 ? 1 : 2);
  }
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
