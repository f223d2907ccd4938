// The database profile: its rows, its counts and its one key.
#include "info/profile.hpp"

#include <gtest/gtest.h>

#include "run/edition_reading.hpp"
#include "support/fixtures.hpp"
#include "support/pages.hpp"
#include "support/snapshot.hpp"

namespace kvmr {
namespace {

using test::CarriedTables;
using test::Harness;
using test::makeEdition;
using test::rowsAre;
using test::TempDir;

struct Counts {
  int records, keywords, geos, scfs, states, countries, withAddress, withoutAddress;
};

// A number is shown with a blank before it and one after.
std::string number(int n) { return " " + std::to_string(n) + " "; }

// The profile for these counts: the golden screen (the built-in tables of this edition)
// with each count in place of its own after the label.
std::vector<std::string> profileRows(const Counts& c) {
  std::vector<std::string> rows = test::goldenRows("profile");
  const int counts[] = {c.records, c.keywords,  c.geos,        c.scfs,
                        c.states,  c.countries, c.withAddress, c.withoutAddress};
  for (size_t i = 0; i < std::size(counts); ++i) {
    std::string& row = rows[3 + i];
    row = row.substr(0, row.find(':') + 1) + number(counts[i]);
  }
  return rows;
}

std::vector<std::string> items(int n) {
  std::vector<std::string> out;
  for (int i = 1; i <= n; ++i) out.push_back("ITEM " + std::to_string(i));
  return out;
}

// An opened edition of `itemCount` items over the given carried tables (or the built-in ones).
struct OpenedEdition {
  OpenedEdition(int itemCount, const CarriedTables* tables) : h(dir.str(), tables) {
    makeEdition(items(itemCount)).writeTo(dir.path());
    openDatabase(h.p());
    h.p().screen.setColour(kNormalColour);
  }
  TempDir dir;
  Harness h;
};

TEST(Profile, BuiltInTablesOfThisEdition) {
  OpenedEdition e(539, nullptr);
  e.h.console.press("x");
  showProfile(e.h.p());
  // 192 SCFs + 41 states + 9 countries = 242 rows; no full-stop row, so all have an address.
  EXPECT_TRUE(test::showsGolden(e.h.p().screen, "profile"));
  EXPECT_TRUE(test::textIsAllIn(e.h.p().screen, kNormalColour));
}

CarriedTables smallTables(int firstNonAddress) {
  CarriedTables t;
  t.keywordRows = {"\"ART\",1,0", "\"BOOKS\",2,0"};
  // A "." that is not last is an ordinary one-character code, and so is counted as nothing;
  // an empty code neither.
  t.geoRows = {"\"MA\",1", "\"012\",1", "\"021\",2",    "\"NY\",3",         "\".\",3",
               "\"\",3",   "\"100\",3", "\"CANADA\",4", "\"NEW ZEALAND\",5"};
  if (firstNonAddress != 0) t.geoRows.push_back("\".\"," + std::to_string(firstNonAddress));
  return t;
}

TEST(Profile, AddressCountsFromTheClosingFullStopRow) {
  struct Case {
    int firstNonAddress;
    int withAddress, withoutAddress;
  } cases[] = {
      {0, 8, 0},  // no closing row
      {6, 5, 3},  // k - 1 and itemCount - k + 1
      {1, 0, 8},  // nothing has an address
      {8, 7, 1},  // only the last item has none
      {9, 8, 0},  // just past the last item: none without
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstNonAddress);
    const CarriedTables tables = smallTables(c.firstNonAddress);
    OpenedEdition e(8, &tables);
    e.h.console.press(keys::F(9));
    showProfile(e.h.p());
    // The closing row is not a GEO: 9 rows whichever way.
    EXPECT_TRUE(rowsAre(e.h.p().screen, 1,
                        profileRows({8, 2, 9, 3, 2, 2, c.withAddress, c.withoutAddress})));
  }
}

// A table from another edition than the files can name an item the database does not have;
// the counts must still be counts: never negative, adding up to the records.
TEST(Profile, AFirstNonAddressItemOutsideTheDatabaseNamesNone) {
  for (int k : {20, 32767, -3}) {
    SCOPED_TRACE(k);
    const CarriedTables tables = smallTables(k);
    OpenedEdition e(8, &tables);
    e.h.console.press("x");
    showProfile(e.h.p());
    EXPECT_TRUE(rowsAre(e.h.p().screen, 10,
                        {"    Records with an address: 8", "    Records with no address: 0"}));
  }
}

TEST(Profile, CountsAreMadeAfreshOnEveryShowing) {
  const CarriedTables tables = smallTables(0);
  OpenedEdition e(8, &tables);
  Program& p = e.h.p();
  e.h.console.press({"x", "y"});
  showProfile(p);
  EXPECT_TRUE(rowsAre(p.screen, 7, {"    Number of SCF's: 3"}));
  p.store.tables.geo.push_back({"941", 8});
  p.store.tables.geo.push_back({"TX", 8});
  showProfile(p);
  EXPECT_TRUE(rowsAre(p.screen, 6,
                      {"    Number of GEO's: 11", "    Number of SCF's: 4",
                       "    Number of states: 3", "    Number of countries: 2"}));
}

TEST(Profile, ReadsExactlyOneKeyAndLeavesTheNextForTheMainLoop) {
  const CarriedTables tables = smallTables(0);
  for (const std::string& first : {std::string("q"), keys::F(10), keys::kDown}) {
    OpenedEdition e(8, &tables);
    e.h.console.typeAhead({first, keys::F(1)});
    showProfile(e.h.p());
    ASSERT_EQ(e.h.console.keysLeft(), 1u);
    EXPECT_EQ(keyText(e.h.console.readKeyNoWait()), keys::F(1));
  }
}

}  // namespace
}  // namespace kvmr
