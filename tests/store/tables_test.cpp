/*
 * Checks how the carried text block becomes the keyword, geo and name prefix tables, then the pair
 * table build and the ordering of texts. One reader runs through the block from front to back, so
 * the tables must be loaded in that order, each taking as many rows as its count says. Two rules
 * reach beyond plain reading: a last geo row of "." is taken out and kept as a number, and the
 * last name prefix row gets the item count as its position. Bad input must surface as a run-time
 * error code.
 */
#include "store/tables.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "store/carried_edition.hpp"
#include "store/errors.hpp"
#include "support/fixtures.hpp"

namespace kvmr {
namespace {

using test::CarriedTables;

using test::errorOf;

// The counts are those of the rows as written, a closing "." geo row included; loading lowers the
// geo count itself. The pairs stay empty, which loading these three tables accepts.
CarriedEdition editionOf(const CarriedTables& t, const std::string& block) {
  return CarriedEdition{block, "", static_cast<int>(t.keywordRows.size()),
                        static_cast<int>(t.geoRows.size()),
                        static_cast<int>(t.namePrefixRows.size())};
}

TEST(CarriedTables, TheEmbeddedEditionLoads81And242And161Rows) {
  const CarriedEdition& e = embeddedEdition();
  ASSERT_EQ(e.keywordCount, 81);
  ASSERT_EQ(e.geoEntryCount, 242);
  ASSERT_EQ(e.namePrefixCount, 161);
  Tables t;
  loadTables(t, e, 539);
  EXPECT_EQ(t.keywordCount(), 81);
  EXPECT_EQ(t.keyword(1).keyword, "-1");
  EXPECT_EQ(t.keyword(1).firstItem, 40);
  EXPECT_EQ(t.keyword(1).rest, 1);
  EXPECT_EQ(t.keyword(3).keyword, "ART");
  EXPECT_EQ(t.keyword(3).rest, 3);
  EXPECT_EQ(t.keyword(5).rest, -355);
  EXPECT_EQ(t.keyword(81).keyword, "WRITER");
  EXPECT_EQ(t.keyword(81).firstItem, 129);
  EXPECT_EQ(t.keyword(81).rest, 0);
  EXPECT_EQ(t.geoEntryCount(), 242);
  // The last geo row here is "USSR" and not ".", so no row is taken out and this stays 0.
  EXPECT_EQ(t.firstNonAddressItem, 0);
  EXPECT_EQ(t.geoRow(1).code, "MA");
  EXPECT_EQ(t.geoRow(1).firstItem, 1);
  EXPECT_EQ(t.geoRow(242).code, "USSR");
  EXPECT_EQ(t.geoRow(242).firstItem, 539);
  EXPECT_EQ(t.namePrefixCount(), 161);
  EXPECT_EQ(t.namePrefix(1).key, "AB");
  EXPECT_EQ(t.namePrefix(1).position, 1);
  EXPECT_EQ(t.namePrefix(161).key, "ZE");
  EXPECT_EQ(t.namePrefix(161).position, 539);
  // The carried form: CR line ends only, closed by byte 26.
  EXPECT_EQ(e.tables.back(), '\x1a');
  EXPECT_EQ(e.tables.find('\n'), std::string_view::npos);
  // One CR for each row: 81 + 242 + 161 = 484.
  EXPECT_EQ(std::count(e.tables.begin(), e.tables.end(), '\r'), 484);
  // 132 triples of three bytes each.
  EXPECT_EQ(e.pairs.size(), 396U);
}

TEST(CarriedTables, LoadersShareOneReadingPosition) {
  // The counts decide where one table ends and the next begins, not the rows' shapes.
  CarriedTables t{{"\"A\",1,0", "\"B\",2,-3"}, {"\"MA\",1", "\"X\",2"}, {"\"AB\",1"}, ""};
  const std::string block = t.block();
  CarriedReader in{block};
  Tables tables;
  loadKeywordTable(tables, in, 1);
  EXPECT_EQ(tables.keyword(1).keyword, "A");
  loadGeoTable(tables, in, 2);
  // The second keyword row is read as two geo rows' worth of fields: "B",2 then -3,"MA"...
  EXPECT_EQ(tables.geoRow(1).code, "B");
  EXPECT_EQ(tables.geoRow(1).firstItem, 2);

  // A new reader starts again at the front of the block. With the right count of 2 keyword rows,
  // the geo load now begins at "MA".
  CarriedReader again{block};
  loadKeywordTable(tables, again, 2);
  loadGeoTable(tables, again, 2);
  loadNamePrefixTable(tables, again, 1, 9);
  EXPECT_EQ(tables.keyword(2).rest, -3);
  EXPECT_EQ(tables.geoRow(2).code, "X");
  EXPECT_EQ(tables.namePrefix(1).key, "AB");
  EXPECT_EQ(tables.namePrefix(1).position, 9);  // the last loaded row holds itemCount
}

// The dot row counts as a mark only in last place: three rows ending in "." leave 2 entries and
// give 530, while the same row in the middle stays an entry and the mark stays 0.
TEST(CarriedTables, AClosingDotRowGivesFirstNonAddressItem) {
  struct Case {
    std::vector<std::string> geo;
    int count, firstNonAddress;
    const char* lastCode;
  } cases[] = {
      {{"\"MA\",1", "\"USSR\",520", "\".\",530"}, 2, 530, "USSR"},
      {{"\"MA\",1", "\".\",5", "\"USSR\",520"}, 3, 0, "USSR"},  // elsewhere: ordinary
      {{"\".\",5", "\"MA\",6"}, 2, 0, "MA"},
      {{"\"..\",7"}, 1, 0, ".."},
      {{"\".\",1"}, 0, 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.geo.front());
    CarriedTables t{{}, c.geo, {}, ""};
    const std::string block = t.block();
    Tables tables;
    loadTables(tables, editionOf(t, block), 600);
    EXPECT_EQ(tables.geoEntryCount(), c.count);
    EXPECT_EQ(tables.firstNonAddressItem, c.firstNonAddress);
    // With the dot row alone no entry is left, so there is no last row to ask for.
    if (c.lastCode) {
      EXPECT_EQ(tables.geoRow(tables.geoEntryCount()).code, c.lastCode);
    }
  }
  // A full-size geo table whose last row is "." with 530.
  CarriedTables t;
  for (int i = 1; i <= 241; ++i)
    t.geoRows.push_back("\"" + std::to_string(100 + i) + "\"," + std::to_string(i));
  t.geoRows.push_back("\".\",530");
  const std::string block = t.block();
  Tables tables;
  loadTables(tables, editionOf(t, block), 600);
  EXPECT_EQ(tables.geoEntryCount(), 241);
  EXPECT_EQ(tables.firstNonAddressItem, 530);
}

// The first case fills all three tables to their limits at once. Each other case goes one row over
// in a single table with the others at 1, so the error can come from that table alone.
TEST(CarriedTables, RowsBeyondACapacityAreError9) {
  struct Case {
    int keywords, geo, prefixes, error;
  } cases[] = {
      {1699, 900, 499, 0},
      {1700, 1, 1, kSubscriptOutOfRange},
      {1, 901, 1, kSubscriptOutOfRange},
      {1, 1, 500, kSubscriptOutOfRange},  // one row stays free for the closing row
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keywords + c.geo + c.prefixes);
    CarriedTables t;
    // The same row over and over: loading accepts repeated keys.
    t.keywordRows.assign(static_cast<size_t>(c.keywords), "\"K\",1,0");
    t.geoRows.assign(static_cast<size_t>(c.geo), "\"MA\",1");
    t.namePrefixRows.assign(static_cast<size_t>(c.prefixes), "\"AB\",1");
    const std::string block = t.block();
    Tables tables;
    EXPECT_EQ(errorOf([&] { loadTables(tables, editionOf(t, block), 1); }), c.error);
  }
}

// Only the first item is held to 16 bits: 40000 overflows, while 99999999999 as the last number of
// a row loads without an error.
TEST(CarriedTables, ABadBlockIsARunTimeErrorNotACrash) {
  struct Case {
    std::string block;
    int error;
  } cases[] = {
      {"\"A\",1,0\r\x1a", 0},
      {"\"A\",1\r\x1a", kInputPastEnd},  // a number short
      {"\"A\",1,0\r", 0},                // no byte 26: the block's end is its end
      {"\"A", kInputPastEnd},            // an open quote
      {"", kInputPastEnd},
      {"\x1a\"A\",1,0\r", kInputPastEnd},  // nothing after the end mark is read
      {"\"A\",40000,0\r\x1a", kOverflow},  // first item beyond 16 bits
      {"\"A\",-32768,99999999999\r\x1a", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    CarriedReader in{c.block};
    Tables tables;
    EXPECT_EQ(errorOf([&] { loadKeywordTable(tables, in, 1); }), c.error);
  }
}

// A comma inside quotes belongs to the text, and an empty quoted text still makes a row.
TEST(CarriedTables, NumbersAndTextsAreReadAsWritten) {
  const std::string block = "\"A, B\",-7,-12\r\"\",0,0\r\x1a";
  CarriedReader in{block};
  Tables tables;
  loadKeywordTable(tables, in, 2);
  EXPECT_EQ(tables.keyword(1).keyword, "A, B");
  EXPECT_EQ(tables.keyword(1).firstItem, -7);
  EXPECT_EQ(tables.keyword(1).rest, -12);
  EXPECT_EQ(tables.keyword(2).keyword, "");
}

TEST(PairTableBuild, EntryIIsTheSecondAndThirdByteOfTripleI) {
  std::string bytes = test::defaultPairs();
  bytes[1] = 'Q';
  bytes[2] = ' ';
  bytes[0] = 'x';  // the code byte is not used for lookup
  const PairTable t = buildPairTable(bytes);
  EXPECT_EQ(std::string(t[0].data(), 2), "Q ");
  EXPECT_EQ(std::string(t[1].data(), 2), "AB");
  EXPECT_EQ(std::string(t[131].data(), 2), "FB");
  // Triple 131 takes bytes 393 to 395, so a string of 395 bytes lacks its last one and the build
  // fails instead of leaving that entry half filled.
  EXPECT_EQ(errorOf([&] { buildPairTable(bytes.substr(0, 395)); }), kInputPastEnd);
}

// Where char is signed, comparing plain chars would make \x80 negative and put it before "Z".
TEST(TextOrder, UnsignedBytesAndPrefixesFirst) {
  struct Case {
    std::string a, b;
    int order;
  } cases[] = {
      {"A", "B", -1},
      {"AB", "A", 1},
      {"", "", 0},
      {"", "A", -1},
      {"SMITH/JOHN", "SMITH/MARY", -1},
      {"Z", "\x80", -1},  // 128 after 'Z'
      {"\xff", "\x80", 1},
      {"ABC", "ABC", 0},
      {"a", "Z", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    // The result is compared as exactly -1, 0 or 1, not just by its sign.
    EXPECT_EQ(compareTexts(c.a, c.b), c.order);
    EXPECT_EQ(sortsBefore(c.a, c.b), c.order < 0);
  }
  EXPECT_TRUE(beginsWith("SMOKE", "SM"));
  EXPECT_TRUE(beginsWith("SM", ""));
  EXPECT_FALSE(beginsWith("S", "SM"));
}

}  // namespace
}  // namespace kvmr
