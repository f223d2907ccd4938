// The real kvmr in a real terminal at 80x25, TERM and locale pinned, the date set with
// libfaketime: start-up and its notices, the title and main screens, F10 and Esc 0, signals,
// suspension, resizing, and the ways kvmr refuses to start. Every run checks that the
// terminal's settings are the same afterwards.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "e2e/e2e.hpp"

namespace kvmr {
namespace {

using e2e::shows;
using e2e::waitRow;
using test::PtyOptions;
using test::PtyTerminal;

const std::string kMainTop =
    "╔══════════════════════════════════════════════════════════════════════════════╗";
const std::string kMainBottom =
    "╚══════════════════════════════════════════════════════════════════════════════╝";
const char* const kLegendF5 = "║ F5  Geo (State/SCF/Country) ║";
const char* const kLegendF10 = "║ F10 Exit from this          ╔";
const char* const kAnyKey = "Press any key to return to the previous screen...";

// A small edition: items of plain text, name order = stored order, and a keyword pointer
// file of end marks, one for every record a keyword list can start at.
class SmallEdition : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new test::TempDir;
    std::vector<std::string> items;
    for (int i = 1; i <= 1000; ++i) {
      char text[64];
      std::snprintf(text, sizeof text, "ITEM %04d*%d MAIN STREET*SPRINGFIELD, MA 01101", i, i);
      items.push_back(text);
    }
    test::makeEdition(items, {}, std::vector<int>(32767, -1)).writeTo(dir_->path());
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override { KVMR_E2E_SKIP_WITHOUT_FAKETIME(); }

  static std::string edition() { return dir_->str(); }

  // kvmr on the edition (or `args`), the clock at `date`, its stderr kept apart.
  static std::unique_ptr<PtyTerminal> start(const std::string& date,
                                            const std::string& term = "xterm-256color",
                                            std::vector<std::string> args = {},
                                            std::vector<std::string> env = {},
                                            const std::string& locale = "C.UTF-8") {
    PtyOptions options;
    options.args = args.empty() ? std::vector<std::string>{"-C", edition()} : std::move(args);
    options.date = date;
    options.term = term;
    options.locale = locale;
    options.env = std::move(env);
    options.stderrPipe = true;
    return std::make_unique<PtyTerminal>(test::browserPath(), options);
  }

  // Waits for kvmr's end: its status, and the terminal's settings as they were.
  static void finished(PtyTerminal& t, int want) {
    EXPECT_EQ(t.waitExit(10), want) << "stderr: " << t.stderrText();
    EXPECT_EQ(t.settings(), t.initialSettings()) << "the terminal's settings changed";
    EXPECT_EQ(e2e::modesLeftOn(t.output()), "");
  }

  static test::TempDir* dir_;
};
test::TempDir* SmallEdition::dir_ = nullptr;

using Spine = SmallEdition;

// On 1 June 1993 the six-month notice only, then the main screen; keys that mean nothing
// change nothing; F10 ends with status 0 and the shell's screen back.
TEST_F(Spine, SixMonthNoticeThenTheMainScreenAndF10) {
  auto t = start("1993-06-01 12:00:00");
  ASSERT_TRUE(waitRow(*t, 0, "This database:  KVMR,  is now more than 6 months old!"))
      << t->screenText();
  EXPECT_FALSE(shows(*t, 0, "more than one year"));
  ASSERT_TRUE(waitRow(*t, 0, kAnyKey)) << t->screenText();
  t->sendKeys({"Enter"});
  ASSERT_TRUE(waitRow(*t, 0, kLegendF5)) << t->screenText();
  t->settle(0.2);
  EXPECT_FALSE(shows(*t, 0, "is now more than")) << "a second notice on 1993-06-01";
  const std::string main = t->screenText();
  EXPECT_EQ(t->row(1), kMainTop) << "the main screen's frame is not at the top";
  EXPECT_TRUE(shows(*t, 0, kLegendF10)) << main;
  EXPECT_TRUE(shows(*t, 0, "║       program               ║")) << main;
  const size_t legend = t->row(7).find("F3  Name");
  ASSERT_NE(legend, std::string::npos) << t->row(7);
  bool green = false;
  for (int c = 1; c <= 80; ++c) green = green || t->cellForeground(7, c) == 2;
  EXPECT_TRUE(green) << "the legend is not in green";
  t->sendKeys({"a", "Enter", "Up", "F8", "Escape"});
  t->settle(0.3);
  EXPECT_EQ(t->screenText(), main) << "keys that mean nothing changed the screen";
  t->sendKeys({"F10"});
  finished(*t, 0);
  EXPECT_FALSE(shows(*t, 0, kLegendF5)) << "the full screen is still shown";
}

// Before 1 May 1993 no notice; Esc then 0 ends the program like F10.
TEST_F(Spine, NoNoticeBeforeMayAndEscZeroEnds) {
  auto t = start("1993-04-30 23:59:00", "xterm");
  ASSERT_TRUE(waitRow(*t, 0, kLegendF5)) << t->screenText();
  t->sendKeys({"Escape"});
  t->settle(0.2);
  t->sendKeys({"0"});
  finished(*t, 0);
}

// After 31 October 1994 all three notices, one key each.
TEST_F(Spine, AllThreeNoticesAfterTwoYears) {
  auto t = start("1994-11-01 08:00:00", "screen");
  for (const char* age : {"6 months", "one year", "two years"}) {
    ASSERT_TRUE(waitRow(*t, 0, std::string("is now more than ") + age + " old!"))
        << t->screenText();
    t->sendKeys({"Enter"});
  }
  ASSERT_TRUE(waitRow(*t, 0, kLegendF5)) << t->screenText();
  t->sendKeys({"F10"});
  finished(*t, 0);
}

// A folder with KVMR.NP missing.
class Partial : public SmallEdition {
 protected:
  void SetUp() override {
    SmallEdition::SetUp();
    for (const char* name : {"KVMR.CDB", "KVMR.RP", "KVMR.KP"})
      std::filesystem::copy_file(edition() + "/" + name, partial_.path() / name);
  }
  std::vector<std::string> args() const { return {"-C", partial_.str()}; }
  test::TempDir partial_;
};

// Whether a cell of the row that shows `text` blinks (and, if asked, is bold).
bool rowHasBlinking(const PtyTerminal& t, const std::string& text, bool bold) {
  for (int r = 1; r <= 25; ++r) {
    if (t.row(r).find(text) == std::string::npos) continue;
    for (int c = 1; c <= 80; ++c)
      if (t.cellBlinks(r, c) && (!bold || t.cellBold(r, c)) && t.cell(r, c) != U' ') return true;
  }
  return false;
}

// The title screen stays while the error is reported at the cursor (time, then the two
// numbers), then status 1 and the file named on stderr in one line.
TEST_F(Partial, AFileMissingIsReportedOverTheTitleScreen) {
  auto t = start("1993-01-01 10:20:30", "xterm-256color", args());
  ASSERT_TRUE(waitRow(*t, 0, "Thessalvornikan")) << t->screenText();
  for (const char* text : {"Press  F1  for help.", "Copyright (c) 1992 Marrowind Software.",
                           "Marrowind Software - directories", "10:20:3"})
    EXPECT_TRUE(waitRow(*t, 0, text)) << text << "\n" << t->screenText();
  EXPECT_TRUE(rowHasBlinking(*t, "Press  F1  for help.", false)) << "no blinking F1";
  EXPECT_TRUE(waitRow(*t, 0, " 53            10 ")) << t->screenText();
  finished(*t, 1);
  const std::string err = t->stderrText();
  EXPECT_NE(err.find("KVMR.NP"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// The same outside UTF-8 and with 8 colours: lines in ASCII, bright colours as bold.
TEST_F(Partial, OutsideUtf8LinesAreAsciiAndBrightIsBold) {
  auto t = start("1993-01-01 10:20:30", "screen", args(), {"LANG=C"}, "C");
  ASSERT_TRUE(waitRow(
      *t, 0, "+------------------------------------------------------------------------------+"))
      << t->screenText();
  EXPECT_TRUE(waitRow(
      *t, 0, "|                                 Thessalvornikan                              |"))
      << t->screenText();
  EXPECT_TRUE(rowHasBlinking(*t, "Press", true)) << "F1 is not bold and blinking";
  finished(*t, 1);
}

struct EndCase {
  const char* name;
  int signal;        // sent to kvmr, or 0
  const char* keys;  // else typed: the terminal's interrupt
  const char* asanOptions;
  int status;
};

class Ends : public SmallEdition, public ::testing::WithParamInterface<EndCase> {};

// SIGTERM ends with 143, Ctrl-C with 130; a crash too leaves the terminal as it was (a
// sanitizer's own handler would change the status, so it is told to leave that signal alone).
TEST_P(Ends, BySignalWithTheTerminalPutBack) {
  const EndCase& c = GetParam();
  std::vector<std::string> env;
  if (c.asanOptions) {
    const char* own = std::getenv("ASAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (own ? own : "") + ":verify_asan_link_order=0" +
                  c.asanOptions);
  }
  auto t = start("1993-01-01 10:00:00", "xterm-256color", {}, env);
  ASSERT_TRUE(waitRow(*t, 0, kLegendF5)) << t->screenText();
  if (c.signal)
    t->signal(c.signal);
  else
    t->sendKeys({c.keys});
  finished(*t, c.status);
  EXPECT_FALSE(shows(*t, 0, kLegendF5)) << "the full screen is still shown";
}

INSTANTIATE_TEST_SUITE_P(Cases, Ends,
                         ::testing::Values(EndCase{"Term", SIGTERM, nullptr, nullptr, 143},
                                           EndCase{"CtrlC", 0, "C-c", nullptr, 130},
                                           EndCase{"Crash", SIGSEGV, nullptr, ":handle_segv=0",
                                                   139}),
                         [](const auto& param) { return std::string(param.param.name); });

// kvmr's process among the children of `parent`, or -1.
pid_t childNamed(pid_t parent, const std::string& name) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string stat = test::readFile(entry.path() / "stat");
    const size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    int ppid = 0;
    char state = 0;
    if (std::sscanf(stat.c_str() + close + 2, "%c %d", &state, &ppid) != 2) continue;
    if (ppid == parent && stat.substr(open + 1, close - open - 1) == name)
      return static_cast<pid_t>(std::stoi(entry.path().filename().string()));
  }
  return -1;
}

char processState(pid_t pid) {
  const std::string stat = test::readFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// Ctrl-Z in a shell with job control: the shell's screen while kvmr is stopped; after fg the
// screen is painted again. kvmr is the job itself here.
TEST_F(Spine, CtrlZInAShellStopsAndFgPaintsAgain) {
  if (!std::filesystem::exists("/bin/bash"))
    GTEST_SKIP() << "no /bin/bash for a shell with job control";
  test::TempDir work;
  const std::string s = work.str() + "/suspend";
  PtyOptions options;
  options.args = {"--norc", "--noprofile", "-i"};
  options.env = {"PS1=bash-prompt$ "};
  PtyTerminal t("/bin/bash", options);  // the clock it pins is kvmr's too
  ASSERT_TRUE(waitRow(t, 0, "bash-prompt")) << t.screenText();
  t.send("stty -g >" + quoted(s + ".before") + "; " + quoted(test::browserPath()) + " -C " +
         quoted(edition()) + " 2>" + quoted(s + ".err") + "\r");
  ASSERT_TRUE(waitRow(t, 0, kLegendF5)) << t.screenText();
  const pid_t kvmr = childNamed(t.pid(), "kvmr");
  ASSERT_GT(kvmr, 0);
  t.sendKeys({"C-z"});
  EXPECT_TRUE(t.waitUntil([&] { return processState(kvmr) == 'T'; }, 5)) << "kvmr did not stop";
  EXPECT_TRUE(t.waitUntil([&] { return !shows(t, 0, kLegendF5); }, 5)) << t.screenText();
  // What kvmr wrote before the shell's word that it stopped (the shell turns its own
  // bracketed paste on again for its prompt).
  ASSERT_TRUE(t.waitUntil([&] { return t.output().find("Stopped") != std::string::npos; }, 5));
  EXPECT_EQ(e2e::modesLeftOn(t.output().substr(0, t.output().find("Stopped"))), "")
      << "while stopped";
  t.send("fg; echo $? >" + quoted(s + ".status.tmp") + "; stty -g >" + quoted(s + ".after") +
         "; mv " + quoted(s + ".status.tmp") + " " + quoted(s + ".status") + "\r");
  ASSERT_TRUE(waitRow(t, 0, kLegendF5)) << t.screenText();
  t.sendKeys({"F10"});
  EXPECT_TRUE(t.waitUntil([&] { return std::filesystem::exists(s + ".status"); }, 10))
      << "kvmr did not end";
  EXPECT_EQ(test::readFile(s + ".status"), "0\n") << test::readFile(s + ".err");
  EXPECT_EQ(test::readFile(s + ".after"), test::readFile(s + ".before"))
      << "the terminal's settings changed";
  t.send("exit\r");
  t.waitExit(5);
}

// Too small asks for 80x24 and ignores keys; 80x24 shows rows 1 to 24; a resize repaints
// everything.
TEST_F(Spine, SizeTooSmallThen80x24ThenLarger) {
  auto t = start("1993-01-01 10:00:00");
  ASSERT_TRUE(waitRow(*t, 0, kLegendF5)) << t->screenText();
  t->resize(30, 79);
  ASSERT_TRUE(waitRow(*t, 0, "Please make the terminal at least 80 columns by 24 rows."))
      << t->screenText();
  t->sendKeys({"F10"});  // dropped: the screen cannot be seen
  // The key must be read while the window is still too small: resized at once, a loaded
  // machine may let the program see the new size before it reads the key.
  t->settle(0.5);
  t->resize(24, 80);
  ASSERT_TRUE(waitRow(*t, 0, kLegendF10)) << t->screenText();
  t->settle(0.2);
  EXPECT_EQ(t->row(1), kMainTop) << "80x24 does not start at row 1";
  EXPECT_EQ(t->row(24), "║" + std::string(78, ' ') + "║") << "80x24 does not end at row 24";
  t->resize(30, 100);
  EXPECT_TRUE(waitRow(*t, 0, kMainBottom)) << t->screenText();
  EXPECT_TRUE(t->running()) << "F10 acted while the screen was too small";
  t->sendKeys({"F10"});
  finished(*t, 0);
}

// A program run with no terminal at all: its status, standard output and standard error.
struct Plain {
  int status = -1;
  std::string out, err;
};

Plain runPlain(const std::vector<std::string>& args) {
  test::TempDir dir;
  const std::string out = dir.str() + "/out", err = dir.str() + "/err";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || o < 0 || e < 0) _exit(126);
    ::dup2(in, 0);
    ::dup2(o, 1);
    ::dup2(e, 2);
    ::setsid();  // no controlling terminal either
    std::vector<std::string> argText{test::browserPath()};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argText) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), test::readFile(out),
          test::readFile(err)};
}

// Refusals, all with status 2 and not one escape byte.
TEST_F(Spine, RefusedWithoutATerminal) {
  const Plain redirected = runPlain({"-C", edition()});
  EXPECT_EQ(redirected.status, 2);
  EXPECT_EQ(redirected.out, "") << "stdin not a terminal: wrote to stdout";
  EXPECT_EQ(std::count(redirected.err.begin(), redirected.err.end(), '\n'), 1) << redirected.err;

  const Plain usage = runPlain({"--no-such-option"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.err.find("usage: kvmr"), std::string::npos) << usage.err;
}

class RefusedTerminals : public SmallEdition, public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedTerminals, OneMessageAndNoEscapeByte) {
  PtyOptions options;
  options.args = {"-C", edition()};
  options.term = GetParam();
  options.fakeDate = false;
  PtyTerminal t(test::browserPath(), options);  // stderr on the terminal too
  EXPECT_EQ(t.waitExit(10), 2);
  EXPECT_EQ(t.output().find('\x1b'), std::string::npos) << "escape bytes written";
  EXPECT_NE(t.output().find("kvmr: "), std::string::npos) << "no message: " << t.output();
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedTerminals, ::testing::Values("dumb", "no-such-terminal", ""),
                         [](const auto& param) {
                           const std::string term = param.param;
                           return term == "dumb" ? std::string("Dumb")
                                  : term.empty() ? std::string("Empty")
                                                 : std::string("Unknown");
                         });

// Standard output redirected while standard input is the terminal.
TEST_F(Spine, RefusedWhenStdoutIsNotTheTerminal) {
  test::TempDir work;
  const std::string out = work.str() + "/out";
  PtyOptions options;
  options.args = {"-c", "exec \"$0\" -C \"$1\" >\"$2\"", test::browserPath(), edition(), out};
  options.stderrPipe = true;
  PtyTerminal t("/bin/sh", options);
  EXPECT_EQ(t.waitExit(10), 2);
  EXPECT_EQ(test::readFile(out), "") << "wrote to stdout";
  EXPECT_NE(t.stderrText().find("kvmr: "), std::string::npos) << "no message";
}

}  // namespace
}  // namespace kvmr
