// An edition of one's own: the folder carries its tables and its date, and the browser and
// the tool read it with them instead of the tables built in.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "console/console.hpp"
#include "run/edition_reading.hpp"
#include "run/program.hpp"
#include "shell/shell.hpp"
#include "store/carried_folder.hpp"
#include "store/errors.hpp"
#include "store/expansion.hpp"
#include "support/fixtures.hpp"
#include "support/tool_fixtures.hpp"

namespace kvmr {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

// The later dates are made by counting on the digits, with the day carried over unchanged and not
// fitted to the month: October 31, 1992 plus six months is "19930431", and February 29, 2024 plus
// a year is "20250229". Past December the month wraps into the next year, so 2026-12-22 gives
// "20270622". An empty text stands for the first edition's day, with the same four values as
// "1992-10-31".
TEST(EditionDates, FromTheDayTheEditionWasMade) {
  struct Case {
    const char* madeOn;
    EditionDates dates;
  } cases[] = {
      {"", {"October 31, 1992", "19930431", "19931031", "19941031"}},
      {"1992-10-31", {"October 31, 1992", "19930431", "19931031", "19941031"}},
      {"2026-12-22", {"December 22, 2026", "20270622", "20271222", "20281222"}},
      {"2026-06-30", {"June 30, 2026", "20261230", "20270630", "20280630"}},
      {"2024-02-29", {"February 29, 2024", "20240829", "20250229", "20260229"}},
      {"2000-01-01", {"January 1, 2000", "20000701", "20010101", "20020101"}},
  };
  for (const auto& c : cases) {
    const EditionDates d = editionDates(c.madeOn);
    EXPECT_EQ(d.creationDateText, c.dates.creationDateText) << c.madeOn;
    EXPECT_EQ(d.sixMonths, c.dates.sixMonths) << c.madeOn;
    EXPECT_EQ(d.oneYear, c.dates.oneYear) << c.madeOn;
    EXPECT_EQ(d.twoYears, c.dates.twoYears) << c.madeOn;
  }
}

// The form is exact: ten characters, dashes, zero-padded, with nothing before or after. The day
// must exist in that month, so February 29 is refused in 2023 but accepted in 2000, a leap year
// because 400 divides it. isEditionDate answers false where editionDates throws, so each text goes
// through both.
TEST(EditionDates, WhatIsNotADateIsRefused) {
  for (const char* text : {"2026-02-30", "2023-02-29", "2026-13-01", "2026-00-10", "2026-04-31",
                           "26-01-01", "2026/01/01", "2026-1-1", " 2026-01-01", "0999-01-01",
                           "9998-01-01", "abcd-ef-gh", "2026-01-01x"}) {
    EXPECT_FALSE(isEditionDate(text)) << text;
    EXPECT_THROW(editionDates(text), RuntimeError) << text;
  }
  // The years at both ends of the accepted range. 9997 is the last because the date two years on
  // still has a four-digit year, 9999; from 9998 it would need five digits.
  for (const char* text : {"1000-01-01", "9997-12-31", "2000-02-29", "2026-12-31"})
    EXPECT_TRUE(isEditionDate(text)) << text;
}

// Writes the text unchecked, so a case can also plant one that is not a date.
void writeDate(const fs::path& dir, const std::string& date) {
  writeFile(dir / "date.txt", date + "\n");
}

TEST(OwnEdition, TheBrowserReadsTheFolderWithItsOwnTablesAndDate) {
  test::BuiltFolder built(test::kSmallSource);
  // A source that did not build leaves no sound folder to read, so the test stops here and shows
  // the problems.
  ASSERT_EQ(built.problems, "");
  writeDate(built.dir.path(), "2026-12-01");
  test::Harness run(built.dir.str());
  // Three weeks after the edition's date, well before its six-month date of 20270601, so F10 is
  // the only key the run needs.
  run.console.clock = {2026, 12, 22, 10, 0, 0};
  run.console.press(keys::F(10));
  runProgram(run.p());

  // A fresh edition: no age notice, only the main loop's wait and the shutdown's beep.
  EXPECT_EQ(run.console.events, (std::vector<std::string>{"wait", "beep"}));
  EXPECT_EQ(run.p().state.creationDateText, "December 1, 2026");
  // Compares addresses: the program must point at the edition held in its own carriedFolder, not
  // at another with equal contents.
  EXPECT_EQ(run.p().edition, &run.p().carriedFolder.edition);
  EXPECT_EQ(run.p().store.tables.keywordCount(), built.edition.keywordRows);
  // The last geo row of an edition with unaddressed items marks where they begin.
  EXPECT_GT(run.p().store.tables.firstNonAddressItem, 0);
  // One less than the rows built, because the closing marker row is not counted as an entry.
  EXPECT_EQ(run.p().store.tables.geoEntryCount(), built.edition.geoRows - 1);
  // The name prefixes and the closing row the browser adds.
  EXPECT_EQ(run.p().store.tables.namePrefixCount(), built.edition.namePrefixRows + 1);
  EXPECT_EQ(run.p().state.itemCount, 10);
}

TEST(OwnEdition, ItsTextsReadAsTheSourceWroteThem) {
  test::BuiltFolder built(test::kSmallSource);
  ASSERT_EQ(built.problems, "");
  test::Harness run(built.dir.str());
  run.console.clock = {2026, 12, 22, 10, 0, 0};
  // Takes the tables and opens the database directly, without runProgram, so no keys have to be
  // queued.
  takeCarriedTables(run.p());
  openDatabase(run.p());
  const tool::Source source = tool::parseSource(test::kSmallSource);
  std::vector<std::string> want, got;
  for (const auto& item : source.items) want.push_back(tool::itemText(item));
  // Items are numbered from 1, and itemCount is itself a valid number.
  for (int i = 1; i <= run.p().state.itemCount; ++i) got.push_back(readItemText(run.p().store, i));
  // Both lists are sorted because item numbers need not follow the order of the source. A lost,
  // doubled or altered item still makes them differ.
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, want);
}

TEST(OwnEdition, AnEditionWithoutADateHasTheFirstEditionsNotices) {
  test::BuiltFolder built(test::kSmallSource);
  ASSERT_EQ(built.problems, "");
  ASSERT_FALSE(fs::exists(built.dir.path() / "date.txt"));
  test::Harness run(built.dir.str());
  // May 1, 1993 is just past the first edition's six-month date: 19930501 against 19930431. The
  // age notice therefore appears and takes a key of its own, so Enter must be queued ahead of F10.
  // The events show it as an extra beep and wait before the main loop's wait and the shutdown's
  // beep.
  run.console.clock = {1993, 5, 1, 10, 0, 0};
  run.console.press(keys::kEnter);
  run.console.press(keys::F(10));
  runProgram(run.p());
  EXPECT_EQ(run.p().state.creationDateText, "October 31, 1992");
  EXPECT_EQ(run.console.events, (std::vector<std::string>{"beep", "wait", "wait", "beep"}));
}

TEST(OwnEdition, DamagedTableFilesEndTheRunInWords) {
  struct Case {
    const char* what;
    void (*damage)(const fs::path&);
    int number;
    const char* says;
  } cases[] = {
      {"tables.txt missing", [](const fs::path& d) { fs::remove(d / "tables.txt"); }, kFileNotFound,
       "tables.txt not found"},
      {"pairs.bin a folder",
       [](const fs::path& d) {
         // The file has to go first, since a directory cannot be created over it.
         fs::remove(d / "pairs.bin");
         fs::create_directory(d / "pairs.bin");
       },
       kPathFileAccessError, "pairs.bin is not a regular file"},
      {"counts.txt not counts", [](const fs::path& d) { writeFile(d / "counts.txt", "many\n"); },
       kIllegalFunctionCall, "does not hold three row counts"},
      {"counts.txt with four", [](const fs::path& d) { writeFile(d / "counts.txt", "1 1 1 1\n"); },
       kIllegalFunctionCall, "does not hold three row counts"},
      // The folder's tables, not the built-in ones, are named as those that end too soon.
      {"counts past the rows", [](const fs::path& d) { writeFile(d / "counts.txt", "50 50 50\n"); },
       kInputPastEnd, "the tables in /"},
      {"counts over capacity", [](const fs::path& d) { writeFile(d / "counts.txt", "1700 1 1\n"); },
       kSubscriptOutOfRange, "too many keyword rows"},
      {"pairs.bin short", [](const fs::path& d) { writeFile(d / "pairs.bin", "abc"); },
       kInputPastEnd, "pair table"},
      {"date.txt not a date", [](const fs::path& d) { writeDate(d, "tomorrow"); },
       kIllegalFunctionCall, "does not hold a date"},
      {"tables.txt a FIFO",
       [](const fs::path& d) {
         // mkfifo fails on an existing path, hence the removal. A plain open of a FIFO for reading
         // blocks until a writer comes, so the expected error also shows that the run does not
         // hang. A failed ASSERT here leaves only the lambda, not the test.
         fs::remove(d / "tables.txt");
         ASSERT_EQ(::mkfifo((d / "tables.txt").c_str(), 0600), 0);
       },
       kPathFileAccessError, "tables.txt is not a regular file"},
      {"tables.txt too large",
       [](const fs::path& d) { fs::resize_file(d / "tables.txt", 5L * 1024 * 1024); },
       kPathFileAccessError, "larger than any table file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case, so one damage cannot carry over into the next.
    test::BuiltFolder built(test::kSmallSource);
    ASSERT_EQ(built.problems, "");
    c.damage(built.dir.path());
    test::Harness run(built.dir.str());
    // One day after the date an undated folder gets, so no age notice asks for a key. If a damage
    // went unnoticed, F10 would end the run and ADD_FAILURE would report it.
    run.console.clock = {1992, 11, 1, 10, 0, 0};
    run.console.press(keys::F(10));
    try {
      runProgram(run.p());
      ADD_FAILURE() << "ran";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), c.number) << e.what();
      // The place shows that the run ended while loading the tables, whichever file was damaged.
      EXPECT_EQ(e.location(), kAtLoadTables) << e.what();
      // Only a part of the message is looked for, since the whole may hold the temporary folder's
      // path, as in "the tables in /".
      EXPECT_NE(describeRuntimeError(e).find(c.says), std::string::npos) << describeRuntimeError(e);
    }
  }
}

TEST(OwnEdition, TheToolChecksAndDumpsItWithItsOwnTables) {
  test::BuiltFolder built(test::kSmallSource);
  ASSERT_EQ(built.problems, "");
  const std::string dir = built.dir.str();
  {
    // The check has streams of its own, so its output cannot supply the names looked for in the
    // dump below.
    std::ostringstream out, err;
    EXPECT_EQ(tool::runTool({"check", dir}, out, err), 0) << out.str() << err.str();
  }
  std::ostringstream out, err;
  ASSERT_EQ(tool::runTool({"dump", dir}, out, err), 0) << err.str();
  for (const char* name : {"ZETA BOOKS", "ALPHA PRESS", "SMITH/JOHN", "MAIL DROP", "BETA"})
    EXPECT_NE(out.str().find(name), std::string::npos) << name << "\n" << out.str();
}

TEST(OwnEdition, FilesFromTwoEditionsAreToldSo) {
  // The sample's database files with a small edition's tables beside them.
  test::BuiltFolder built(test::kSmallSource);
  ASSERT_EQ(built.problems, "");
  test::TempDir mixed;
  const fs::path sample = test::sampleEditionDir();
  for (const char* f : {"KVMR.CDB", "KVMR.RP", "KVMR.KP", "KVMR.NP"})
    fs::copy_file(sample / f, mixed.path() / f);
  // No date.txt is copied; the mismatch lies between the tables and the database files alone.
  for (const char* f : {"tables.txt", "pairs.bin", "counts.txt"})
    fs::copy_file(built.dir.path() / f, mixed.path() / f);
  std::ostringstream out, err;
  // Status 1 means that the check ran and found problems; a bad argument gives 2, as in
  // BuildRecordsTheDay.
  EXPECT_EQ(tool::runTool({"check", mixed.str()}, out, err), 1);
  // Mismatched files can set off further complaints, so the message that explains them has to be
  // on the first line.
  const std::string first = out.str().substr(0, out.str().find('\n'));
  EXPECT_NE(first.find("cannot belong together"), std::string::npos) << out.str();
}

TEST(OwnEdition, BuildRecordsTheDay) {
  test::TempDir dir;
  writeFile(dir.path() / "items.txt", test::kSmallSource);
  const std::string out = (dir.path() / "out").string();
  {
    std::ostringstream o, e;
    ASSERT_EQ(tool::runTool({"build", (dir.path() / "items.txt").string(), "--out", out, "--date",
                             "2025-03-04"},
                            o, e),
              0)
        << e.str();
    EXPECT_EQ(readFile(fs::path(out) / "date.txt"), "2025-03-04\n");
  }
  {
    std::ostringstream o, e;
    // Builds into the folder the first build filled, which must succeed too.
    ASSERT_EQ(tool::runTool({"build", (dir.path() / "items.txt").string(), "--out", out}, o, e), 0);
    // The day depends on when the test runs, so only its form is tested. The first ten characters
    // are the date; the newline after them would make isEditionDate refuse the text.
    EXPECT_TRUE(isEditionDate(readFile(fs::path(out) / "date.txt").substr(0, 10)));
  }
  // One text without the form of a date and one with the form but no such day: both end with
  // status 2 and a message giving the form wanted.
  for (const char* bad : {"yesterday", "2025-02-30"}) {
    std::ostringstream o, e;
    EXPECT_EQ(
        tool::runTool({"build", (dir.path() / "items.txt").string(), "--out", out, "--date", bad},
                      o, e),
        2)
        << bad;
    EXPECT_NE(e.str().find("YYYY-MM-DD"), std::string::npos) << e.str();
  }
}

}  // namespace
}  // namespace kvmr
