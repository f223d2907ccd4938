// The help menu and the profile in a real terminal: F1, every page of the menu and back to
// the menu, F10 back to the main screen, F9 the profile and any key back, F10 to end.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e/e2e.hpp"

namespace kvmr {
namespace {

using e2e::waitRow;
using test::PtyTerminal;

const char* const kMain = "F9  Database profile";
const char* const kMenuTop = "Press the Function Key corresponding to the subject about which";

// The text stands at the row and column: as the start of what follows there, or (whole)
// as all of it, trailing blanks aside, with only blanks before it. The screen may still be
// being drawn: it is given a few seconds to show it.
::testing::AssertionResult at(PtyTerminal& t, int row, int column, const std::string& text,
                              bool whole = false) {
  const auto holds = [&] {
    const std::string line = t.row(row);
    std::string from = line.substr(static_cast<size_t>(column - 1));
    if (!whole) return from.rfind(text, 0) == 0;
    from.erase(from.find_last_not_of(' ') + 1);
    return from == text && line.find_first_not_of(' ') == static_cast<size_t>(column - 1);
  };
  if (t.waitUntil(holds, 5)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "row " << row << ": want '" << text << "' at column "
                                       << column << ", got '" << t.row(row) << "'";
}
::testing::AssertionResult rowIs(PtyTerminal& t, int row, int column, const std::string& text) {
  return at(t, row, column, text, true);
}

// The profile's figures worked out here from the edition's files and its tables (the
// edition's own, else the source's).
struct Figures {
  long records = 0, keywords = 0, geos = 0, scfs = 0, states = 0, countries = 0;
  long withAddress = 0, withoutAddress = 0;
};

std::string tableFile(const std::string& name) {
  const std::string own = e2e::editionDir() + "/" + name;
  return std::filesystem::exists(own) ? own : std::string(KVMR_SOURCE_DIR) + "/data/" + name;
}

Figures figuresOfEdition() {
  Figures f;
  f.records = static_cast<long>(std::filesystem::file_size(e2e::editionDir() + "/KVMR.RP") / 4);
  long geoRows = 0;
  std::ifstream(tableFile("counts.txt")) >> f.keywords >> geoRows;
  std::stringstream tables(test::readFile(tableFile("tables.txt")));
  std::vector<std::pair<std::string, long>> geo;  // code, first item
  std::string line;
  for (long n = 0; std::getline(tables, line, '\r') && n < f.keywords + geoRows; ++n) {
    if (n < f.keywords) continue;
    const size_t open = line.find('"'), close = line.find('"', open + 1);
    geo.emplace_back(line.substr(open + 1, close - open - 1),
                     std::atol(line.c_str() + line.find(',', close) + 1));
  }
  long firstWithout = 0;  // the "." row, when there is one: the first item without an address
  if (!geo.empty() && geo.back().first == ".") {
    firstWithout = geo.back().second;
    geo.pop_back();
  }
  f.geos = static_cast<long>(geo.size());
  for (const auto& [code, first] : geo) {
    if (code.size() == 3) ++f.scfs;
    if (code.size() == 2) ++f.states;
    if (code.size() > 3) ++f.countries;
  }
  if (firstWithout > 0 && firstWithout <= f.records + 1) {
    f.withAddress = firstWithout - 1;
    f.withoutAddress = f.records - firstWithout + 1;
  } else {
    f.withAddress = f.records;
  }
  return f;
}

struct Page {
  const char* key;
  int row, column;
  const char* text;
  bool continues;  // "Press any key to continue..." at the foot, else it returns
};

const Page kPages[] = {
    {"F2", 1, 1, "A database is made up of ITEMs.  Each item is, in most cases, a name,", true},
    {"F3", 1, 1, "The NAME of an item is the first line of that item/name & address.", true},
    {"F4", 1, 1, "By KEYWORD I mean subject, or descriptor.  When you don't know where", true},
    {"F5", 10, 1, "or the first several characters of a country name.  The program will attempt",
     true},
    {"F6", 1, 1, "You may have a database of names & addresses, and various other", true},
    {"F7", 2, 1, "This database, KVMR, was created October 31, 1992.", true},
    {"F8", 1, 1, "Marrowind Software produces the following (and other) databases:", true},
    {"F9", 24, 15, "Press any key to return to the previous screen...", false},
};

TEST(Info, HelpMenuItsPagesAndTheProfile) {
  KVMR_E2E_SKIP_UNLESS_READY();
  test::PtyOptions options;
  options.args = {"-C", e2e::editionDir()};
  options.date = "1992-11-15 12:00:00";
  PtyTerminal t(test::browserPath(), options);
  ASSERT_TRUE(waitRow(t, 0, kMain)) << t.screenText();

  t.sendKeys({"F1"});
  ASSERT_TRUE(waitRow(t, 0, kMenuTop)) << t.screenText();
  EXPECT_TRUE(at(t, 4, 15, "F2   Item"));
  EXPECT_TRUE(at(t, 20, 15, "F10  Return to the previous screen..."));

  for (const Page& page : kPages) {
    SCOPED_TRACE(page.key);
    t.sendKeys({page.key});
    ASSERT_TRUE(waitRow(t, 0, page.text)) << t.screenText();
    EXPECT_TRUE(at(t, page.row, page.column, page.text));
    if (page.continues) {
      EXPECT_TRUE(at(t, 23, 7, "Press any key to continue..."));
    }
    t.sendKeys({"Space"});
    ASSERT_TRUE(waitRow(t, 0, kMenuTop)) << t.screenText();
  }

  // Keys that are no page's leave the menu as it is.
  t.sendKeys({"F1", "a", "Left"});
  t.settle(0.3);
  EXPECT_TRUE(rowIs(t, 1, 1, kMenuTop));
  EXPECT_TRUE(rowIs(t, 20, 15, "F10  Return to the previous screen..."));

  t.sendKeys({"F10"});
  ASSERT_TRUE(waitRow(t, 0, kMain)) << t.screenText();

  const Figures f = figuresOfEdition();
  t.sendKeys({"F9"});
  ASSERT_TRUE(waitRow(t, 0, "Number of records:")) << t.screenText();
  EXPECT_TRUE(rowIs(t, 2, 5, "Name of database: KVMR"));
  EXPECT_TRUE(rowIs(t, 3, 5, "Date created: October 31, 1992"));
  EXPECT_TRUE(rowIs(t, 4, 5, "Number of records: " + std::to_string(f.records)));
  EXPECT_TRUE(rowIs(t, 5, 5, "Number of keywords: " + std::to_string(f.keywords)));
  EXPECT_TRUE(rowIs(t, 6, 5, "Number of GEO's: " + std::to_string(f.geos)));
  EXPECT_TRUE(rowIs(t, 7, 5, "Number of SCF's: " + std::to_string(f.scfs)));
  EXPECT_TRUE(rowIs(t, 8, 5, "Number of states: " + std::to_string(f.states)));
  EXPECT_TRUE(rowIs(t, 9, 5, "Number of countries: " + std::to_string(f.countries)));
  EXPECT_TRUE(rowIs(t, 10, 5, "Records with an address: " + std::to_string(f.withAddress)));
  EXPECT_TRUE(rowIs(t, 11, 5, "Records with no address: " + std::to_string(f.withoutAddress)));
  EXPECT_TRUE(rowIs(t, 23, 3, "Press any key to return to the previous screen..."));
  t.sendKeys({"x"});
  ASSERT_TRUE(waitRow(t, 0, kMain)) << t.screenText();

  t.sendKeys({"F10"});
  EXPECT_EQ(t.waitExit(10), 0) << "the program did not end on F10 with status 0";
}

}  // namespace
}  // namespace kvmr
