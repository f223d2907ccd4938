// Start-up, the main loop, shutdown and the run-time error handler, driven by a scripted
// console with a set clock.
#include "shell/shell.hpp"

#include <gtest/gtest.h>

#include "console/console.hpp"
#include "modes/main_screen.hpp"
#include "run/edition_reading.hpp"
#include "run/program.hpp"
#include "store/errors.hpp"
#include "support/fixtures.hpp"
#include "support/snapshot.hpp"

namespace kvmr {
namespace {

using test::cells;

// A scripted console that also notes what the screen held when the clock was read and at
// every wait for a key.
class WatchingConsole : public ScriptedConsole {
 public:
  // Stays null until a Session points it at the program's screen; reading the clock passes no
  // screen, so now() has to find it here.
  const Screen* screen = nullptr;
  // Whole copies, so that later drawing does not change what was noted.
  std::vector<Screen> atClock;
  std::vector<Screen> atWait;

  LocalTime now() override {
    if (screen) atClock.push_back(*screen);
    return ScriptedConsole::now();
  }
  void waitForKey(const Screen& s) override {
    // Noted before the scripted console handles the wait, so the screen is kept even if that call
    // throws.
    atWait.push_back(s);
    ScriptedConsole::waitForKey(s);
  }
};

// A small edition in a folder of its own, with carried tables that fit it.
struct Session {
  // Members are built in this order, and it matters: block is made from tables, edition from block
  // and pairs, and the program from the console. They are destroyed in reverse, so the program
  // goes before the console and the folder it uses.
  test::TempDir dir;
  test::CarriedTables tables{{"\"ART\",1,0"}, {"\"MA\",1"}, {"\"A\",1"}, ""};
  std::string block = tables.block();
  std::string pairs = test::defaultPairs();
  CarriedEdition edition{block, pairs, 1, 1, 1};
  WatchingConsole console;
  Program p{console};

  // The default date lies before 1 May 1993, when the first age notice appears, so a session made
  // without a date reaches the main loop without a key for a notice.
  explicit Session(LocalTime clock = {1993, 1, 15, 9, 30, 0}) {
    test::makeEdition({"ACME*1 MAIN ST:", "BETA*2 ELM ST:"}).writeTo(dir.path());
    p.databaseDirectory = dir.str();
    // The program and the console now point into this object, so a Session has to stay where it
    // was built and must not be copied.
    p.edition = &edition;
    console.clock = clock;
    console.screen = &p.screen;
  }
};

const char* const kSixMonths = "This database:  KVMR,  is now more than 6 months old!";
const char* const kOneYear = "This database:  KVMR,  is now more than one year old!";
const char* const kTwoYears = "This database:  KVMR,  is now more than two years old!";

// A row's text ends in a closing bar; "abc  |" gives "abc".
std::string trimmed(const std::string& row) {
  std::string s = row.substr(0, row.size() - 1);  // the closing '|'
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST(StartUp, NoticesOnTheThresholdDates) {
  struct Case {
    LocalTime date;
    std::vector<std::string> notices;
  };
  // The dates come in pairs, the last day without a notice and the first day with it. Notices add
  // up: on 1 November 1994 all three appear, one after the other. The 2031 date has a month and
  // day earlier in the year than any threshold, so it fails if months are compared without regard
  // to the year.
  const std::vector<Case> cases = {
      {{1992, 10, 31}, {}},
      {{1993, 4, 30}, {}},
      {{1993, 5, 1}, {kSixMonths}},
      {{1993, 10, 31}, {kSixMonths}},
      {{1993, 11, 1}, {kSixMonths, kOneYear}},
      {{1994, 10, 31}, {kSixMonths, kOneYear}},
      {{1994, 11, 1}, {kSixMonths, kOneYear, kTwoYears}},
      {{2031, 2, 28}, {kSixMonths, kOneYear, kTwoYears}},
  };
  for (const auto& c : cases) {
    const std::string date = std::to_string(c.date.year) + "-" + std::to_string(c.date.month) +
                             "-" + std::to_string(c.date.day);
    Session run(c.date);
    // One key for each notice expected. Were a notice missing, its Enter would reach the main
    // loop, be ignored there and cause one more wait, which the list of events would show.
    for (size_t i = 0; i < c.notices.size(); ++i) run.console.press(keys::kEnter);
    run.console.press(keys::F(10));
    runProgram(run.p);

    // Each notice: its own beep, then its own wait for one key. Then the main loop's wait
    // and the shutdown's beep.
    std::vector<std::string> events;
    for (size_t i = 0; i < c.notices.size(); ++i) events.insert(events.end(), {"beep", "wait"});
    events.insert(events.end(), {"wait", "beep"});
    EXPECT_EQ(run.console.events, events) << date;
    // The extra one is the main loop's wait. The test stops here on a mismatch because the loop
    // below uses the notice number as an index into the waits.
    ASSERT_EQ(run.console.atWait.size(), c.notices.size() + 1) << date;
    for (size_t i = 0; i < c.notices.size(); ++i) {
      EXPECT_EQ(trimmed(run.console.atWait[i].rowText(2)), c.notices[i]) << date;
      EXPECT_EQ(trimmed(run.console.atWait[i].rowText(24)),
                "              Press any key to return to the previous screen...")
          << date;
    }
    // Four digits of year and two each of month and day, so single digits must be padded with a
    // zero.
    EXPECT_EQ(run.p.state.today.size(), 8u);
    EXPECT_EQ(run.console.keysLeft(), 0u) << date;
  }
}

TEST(StartUp, TitleBlockOverTheOldScreenBeforeTheDateIsRead) {
  Session run({1994, 11, 1});
  // What the terminal showed when the program started.
  run.p.screen.locate(7, 1);
  // A full row of a character the title does not use, put there before the run, shows which cells
  // the title block writes.
  run.p.screen.print(std::string(80, '$'));
  run.console.press({keys::kEnter, keys::kEnter, keys::kEnter, keys::F(10)});
  runProgram(run.p);
  ASSERT_FALSE(run.console.atClock.empty());
  // The first reading of the clock, which comes before any notice can be chosen.
  const Screen& before = run.console.atClock.front();
  EXPECT_EQ(cells(before, 7, 1, 34), std::string(34, '$'));  // not cleared first
  // The fifteen letters take columns 35 to 49, which leaves 34 old characters to the left and 31
  // to the right.
  EXPECT_EQ(cells(before, 7, 35, 49), "Thessalvornikan");
  EXPECT_EQ(cells(before, 7, 50, 80), std::string(31, '$'));
  EXPECT_EQ(cells(before, 5, 35, 42), "     The");
  EXPECT_EQ(cells(before, 9, 35, 45), "   Database");
  // The colour string counts from 0, so position 34 is column 35.
  EXPECT_EQ(before.rowColours(7).substr(34, 15), std::string(15, 'w'));
  EXPECT_EQ(run.p.state.today, "19941101");
}

TEST(StartUp, TheTitleScreenIsShownWhileTheDatabaseOpens) {
  Session run({1994, 11, 1});
  run.console.keepScreens = true;
  // With this file gone the open fails and the run stops right there, so the last screen kept is
  // the one that was showing while the files were opened.
  std::filesystem::remove(run.dir.path() / "KVMR.NP");
  // The keys answer the three notices of this date. No F10 is needed, since the main loop is never
  // reached.
  run.console.press({keys::kEnter, keys::kEnter, keys::kEnter});
  try {
    runProgram(run.p);
    FAIL() << "opened a database without its name pointer file";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), kFileNotFound);
    EXPECT_NE(std::string(e.what()).find("KVMR.NP"), std::string::npos) << e.what();
  }
  // The last screen shown is the title screen, with nothing of the notices left on it.
  const std::string shown = run.console.screens.back();
  EXPECT_NE(shown.find("Thessalvornikan"), std::string::npos);
  EXPECT_NE(shown.find("Press  F1  for help."), std::string::npos);
  EXPECT_EQ(shown.find("is now more than"), std::string::npos);
  EXPECT_EQ(shown.find("Press any key"), std::string::npos);
}

// The main screen after start-up, with the main loop waiting.
struct AtMainLoop : Session {
  // A date with no notices, so the first wait noted is the main loop's own.
  AtMainLoop() : Session({1993, 1, 15}) {}
  void run() { runProgram(p); }
};

TEST(MainLoop, KeysThatAreNoneOfItsTenDoNothing) {
  AtMainLoop m;
  const std::vector<std::vector<std::string>> batches = {
      {"a"},
      {"Z"},
      {"1"},
      {" "},
      {keys::kEnter},
      {keys::kEsc},
      {keys::kBackspace},
      {keys::kUp},
      {keys::kDown},
      {keys::kLeft},
      {keys::kRight},
      {keys::kHome},
      {keys::kEnd},
      {keys::kPgUp},
      {keys::kPgDn},
      {keys::kIns},
      {keys::kDel},
      {keys::F(8)},
      {keys::F(10), keys::F(10)},  // typed ahead: joined, and the pair matches nothing
      {keys::F(6), keys::F(1)},
      {keys::F(10)}};
  // Each batch is there all at once when the loop looks for a key. The last one, a single F10, is
  // what ends the run.
  for (const auto& b : batches) m.console.typeAhead(b);
  m.run();
  EXPECT_EQ(m.console.beeps, 1);  // the shutdown's only: other keys are ignored silently
  EXPECT_EQ(m.console.keysLeft(), 0u);
  // With fewer than two waits the comparison below would have nothing to compare.
  ASSERT_GE(m.console.atWait.size(), 2u);
  // What an ignored key drew would show on the screen at the next wait, so every later wait has to
  // match the first.
  const std::string first = m.console.atWait.front().toText();
  for (size_t i = 1; i < m.console.atWait.size(); ++i)
    EXPECT_EQ(m.console.atWait[i].toText(), first) << "after key batch " << i;
}

TEST(MainLoop, F6AndF7RedrawTheLegendAndF8DoesNot) {
  struct Case {
    std::string key;
    bool redrawn;
  } cases[] = {{keys::F(6), true}, {keys::F(7), true}, {keys::F(8), false}};
  for (const auto& c : cases) {
    AtMainLoop m;
    m.console.press(c.key);
    m.console.press(keys::F(10));
    // Start-up is done by hand, without runProgram, so that the legend can be drawn over between
    // drawing the main screen and entering the loop.
    openDatabase(m.p);
    drawMainScreen(m.p);
    // Taken before the row is written over, to compare with after the key.
    const std::string clean = m.p.screen.rowText(13);
    // Over the legend, as a mode's legend would be.
    m.p.screen.locate(13, 3);
    m.p.screen.print("F6  Find a name");
    m.p.screen.locate(21, 3);
    m.p.screen.print("F10 Return to main menu");
    mainLoop(m.p);
    ASSERT_EQ(m.console.atWait.size(), 2u);
    // The first wait receives the key under test and the second the F10, so the second shows what
    // that key left on the screen.
    const Screen& after = m.console.atWait[1];
    if (c.redrawn) {
      EXPECT_EQ(after.rowText(13), clean) << c.key[1] - 58;
      // Compared up to column 29, because the mode's text was longer: 23 characters against 18.
      // Blanks there prove that its end was cleared and not just its beginning printed over.
      EXPECT_EQ(cells(after, 21, 3, 29), "F10 Exit from this         ");
    } else {
      EXPECT_EQ(cells(after, 13, 3, 17), "F6  Find a name");
      EXPECT_EQ(cells(after, 21, 3, 25), "F10 Return to main menu");
    }
    EXPECT_EQ(m.console.beeps, 1);
  }
}

TEST(MainLoop, F10ClosesTheFilesClearsTheScreenBeepsAndEnds) {
  AtMainLoop m;
  m.console.keepScreens = true;
  m.console.press(keys::F(10));
  // A key after the F10, which has to stay in the script: the run must end without asking for
  // another.
  m.console.press("never read");
  m.run();
  EXPECT_FALSE(m.p.store.files.isOpen());
  EXPECT_EQ(m.console.events, (std::vector<std::string>{"wait", "beep"}));
  EXPECT_EQ(m.console.keysLeft(), 1u);
  // The beep sounds over the cleared screen.
  const std::string blank = Screen().toText();
  EXPECT_EQ(m.console.screens.back(), blank);
}

// Esc by itself is ignored by the main loop, as the test of the other keys shows; with a 0 after
// it the pair ends the program.
TEST(MainLoop, EscAndZeroEndsTheProgramLikeF10) {
  AtMainLoop m;
  m.console.press({keys::kEsc, "0"});
  m.run();
  EXPECT_FALSE(m.p.store.files.isOpen());
  EXPECT_EQ(m.console.beeps, 1);
}

TEST(ErrorHandler, BeepsWaitsAndPrintsTheTimeAndTheTwoNumbersAtTheCursor) {
  struct Case {
    LocalTime clock;
    RuntimeError error;
    std::string time;
    std::string numbers;
  };
  // The error number with its blanks takes columns 1 to 4 and ten blanks fill 5 to 14, so the
  // location's leading blank falls in column 15, where the second zone starts.
  const std::vector<Case> cases = {
      {{1993, 1, 15, 13, 5, 9},
       RuntimeError(kFileNotFound, kAtOpenDatabase, "x"),
       "13:05:09",
       " 53 " + std::string(10, ' ') + " 10 "},  // the location in the second print zone
      {{1993, 1, 15, 0, 0, 0},
       RuntimeError(kInputPastEnd, kAtUnknown, "x"),
       "00:00:00",
       " 62 " + std::string(10, ' ') + " 0 "},
  };
  for (const auto& c : cases) {
    Session run(c.clock);
    run.console.keepScreens = true;
    // The files are open before the handler runs, so that finding them closed at the end is its
    // own doing.
    openDatabase(run.p);
    run.p.screen.setColour(kNormalColour);
    run.p.screen.locate(10, 20);
    handleRuntimeError(run.p, c.error);
    EXPECT_EQ(run.console.events,
              (std::vector<std::string>{"beep", "pause", "beep", "pause", "beep"}));
    EXPECT_EQ(run.console.pauses, (std::vector<double>{0.5, 0.5}));
    const Screen& s = run.p.screen;
    EXPECT_EQ(cells(s, 10, 20, 27), c.time);
    EXPECT_EQ(cells(s, 11, 1, static_cast<int>(c.numbers.size())), c.numbers);
    EXPECT_EQ(s.rowColours(10).substr(19, 8), "gggggggg");  // in the colours in force
    // The time ends row 10 and the numbers end row 11, which leaves the cursor at the start of row
    // 12.
    EXPECT_EQ(s.row(), 12);
    EXPECT_EQ(s.column(), 1);
    // The time was on the screen before the second beep, the numbers before the third.
    const auto& shown = run.console.screens;
    ASSERT_GE(shown.size(), 5u);
    EXPECT_NE(shown[2].find(c.time), std::string::npos);
    EXPECT_EQ(shown[2].find(c.numbers), std::string::npos);
    EXPECT_NE(shown[4].find(c.numbers), std::string::npos);
    EXPECT_FALSE(run.p.store.files.isOpen());
  }
}

TEST(ErrorHandler, TheLineOnStderrSaysItInWords) {
  struct Case {
    RuntimeError error;
    std::string line;
  };
  // A number or location without words of its own, such as 99 and 77, is printed bare. Control
  // bytes become \x and two hex digits, so a message with a line break still gives a single line.
  // The \xc3 at the end of one message begins a character that never comes and is escaped, while
  // in Caf\xc3\xa9 it is complete and kept. Literals are split after \x9b because a hex escape
  // would otherwise take in the 2 that follows.
  const std::vector<Case> cases = {
      {RuntimeError(kFileNotFound, kAtOpenDatabase, "database file db/KVMR.CDB not found"),
       "kvmr: run-time error 53 (file not found) at location 10 (opening the database): "
       "database file db/KVMR.CDB not found"},
      {RuntimeError(kBadRecordNumber, kAtReadItem, "an item starts at byte position 0"),
       "kvmr: run-time error 63 (bad record number) at location 30 (reading an item): an item "
       "starts at byte position 0"},
      {RuntimeError(99, 77, "odd"), "kvmr: run-time error 99 at location 77: odd"},
      {RuntimeError(kPathFileAccessError, kAtOpenDatabase, "cannot open d\n\x1b[2J/KVMR.RP"),
       "kvmr: run-time error 75 (path/file access error) at location 10 (opening the "
       "database): cannot open d\\x0a\\x1b[2J/KVMR.RP"},
      // The C1 controls too, raw (an 8-bit terminal's CSI) or as UTF-8; and bytes that are
      // not UTF-8 at all. Characters of other scripts stay as they are.
      {RuntimeError(kFileNotFound, kAtOpenDatabase,
                    "x\x9b"
                    "2J\xc2\x9b"
                    "2J\xc2\x85\xff\xc3"),
       "kvmr: run-time error 53 (file not found) at location 10 (opening the database): "
       "x\\x9b2J\\xc2\\x9b2J\\xc2\\x85\\xff\\xc3"},
      {RuntimeError(kFileNotFound, kAtOpenDatabase,
                    "Caf\xc3\xa9 \xe2\x82\xac \xc5\x82\xf0\x9f\x98\x80"),
       "kvmr: run-time error 53 (file not found) at location 10 (opening the database): "
       "Caf\xc3\xa9 \xe2\x82\xac \xc5\x82\xf0\x9f\x98\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(describeRuntimeError(c.error), c.line);
}

TEST(ErrorHandler, AMissingDatabaseFileIsNamed) {
  for (const char* name : {"KVMR.CDB", "KVMR.RP", "KVMR.KP", "KVMR.NP"}) {
    // No keys are scripted: the date brings no notice and the open fails before the main loop
    // waits.
    Session run;
    std::filesystem::remove(run.dir.path() / name);
    try {
      runProgram(run.p);
      ADD_FAILURE() << "ran without " << name;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), kFileNotFound) << name;
      EXPECT_NE(describeRuntimeError(e).find(name), std::string::npos) << describeRuntimeError(e);
    }
  }
}

}  // namespace
}  // namespace kvmr
