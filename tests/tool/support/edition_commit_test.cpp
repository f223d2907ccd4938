// An edition is never seen half made: writers of one folder take turns, and a build cut off
// at any instant leaves the old edition, the new one, or a commit the next run finishes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "console/key_decoder.hpp"
#include "console/scripted_console.hpp"
#include "run/edition_reading.hpp"
#include "run/program.hpp"
#include "shell/shell.hpp"
#include "store/errors.hpp"
#include "support/tool_fixtures.hpp"
#include "tool/edition/opened_edition.hpp"
#include "tool/support/folder_lock.hpp"
#include "tool/tool.hpp"

extern char** environ;

namespace kvmr::tool {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

const std::string kTool = std::string(KVMR_BINARY_DIR) + "/kvmr-edition";

std::string strace() {
  for (const char* p : {"/usr/bin/strace", "/bin/strace"})
    if (::access(p, X_OK) == 0) return p;
  return "";
}

// A leak check cannot run in a traced process (it stops the tool with a fatal error in a
// sanitizer build), so a traced tool runs without it.
constexpr const char* kLeaksUntraced = "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1";

// How the tool is started: as it is, or under strace with every rename slowed down (so that
// renames of two runs would meet if nothing kept them apart) or with rename number `n`
// killing it.
struct Under {
  std::vector<std::string> prefix;
  static Under plain() { return {}; }
  static Under fileSizeLimit(int kilobytes) {
    return {{"/bin/bash", "-c", "ulimit -f " + std::to_string(kilobytes) + "; exec \"$0\" \"$@\""}};
  }
  static Under killAtRename(int n) {
    return {{strace(), "-f", "-qq", "-E", kLeaksUntraced, "-o", "/dev/null", "-e", "trace=renameat",
             "-e", "inject=renameat:signal=KILL:when=" + std::to_string(n)}};
  }
  static Under failRename(int n) {
    return {{strace(), "-f", "-qq", "-E", kLeaksUntraced, "-o", "/dev/null", "-e", "trace=renameat",
             "-e", "inject=renameat:error=EIO:when=" + std::to_string(n)}};
  }
  static Under slowRenames(int microseconds) {
    if (strace().empty()) return {};
    return {{strace(), "-f", "-qq", "-E", kLeaksUntraced, "-o", "/dev/null", "-e", "trace=renameat",
             "-e", "inject=renameat:delay_enter=" + std::to_string(microseconds)}};
  }
};

// The real tool in a process of its own; its output goes to `log`.
pid_t spawnTool(const std::vector<std::string>& args, const fs::path& log,
                const Under& under = Under::plain()) {
  std::vector<std::string> words = under.prefix;
  words.push_back(kTool);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, words[0].c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int waitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

using Files = std::vector<std::pair<std::string, std::string>>;

// Two editions that differ in every file, each built once into a folder of its own.
struct TwoEditions {
  TwoEditions() {
    writeFile(root.path() / "small.txt", test::kSmallSource);
    const fs::path sample = fs::path(test::sampleEditionDir()) / "items.txt";
    fs::copy_file(sample, root.path() / "sample.txt");
    for (const char* name : {"small", "sample"}) {
      std::ostringstream out, err;
      EXPECT_EQ(runTool(buildArgs(name, root.path() / name), out, err), 0) << err.str();
      built[name] = test::folderContents(root.path() / name);
    }
  }
  std::string source(const std::string& name) const {
    return (root.path() / (name + ".txt")).string();
  }
  std::vector<std::string> buildArgs(const std::string& name, const fs::path& into) const {
    return {"build", source(name), "--out", into.string(), "--date", "2002-02-02"};
  }
  // The name of the edition `dir` holds whole, or empty when it holds a mix or leftovers.
  std::string whole(const fs::path& dir) const {
    const Files now = test::folderContents(dir);
    for (const auto& [name, files] : built)
      if (now == files) return name;
    return "";
  }
  TempDir root;
  std::map<std::string, Files> built;
};

TEST(EditionCommit, BuildsIntoOneFolderTakeTurns) {
  TwoEditions two;
  const fs::path dir = two.root.path() / "shared";
  const fs::path log = two.root.path() / "log";
  int rounds = 0;
  std::map<std::string, int> seen;
  // Renames slowed down, one build's more than the other's and the second started a little
  // later each round, the renames of two builds would overtake each other in most rounds.
  const Under slow = Under::slowRenames(3000), quick = Under::slowRenames(400);
  for (int round = 0; round < 60; ++round) {
    // Two builds at once, and every fourth round three.
    std::vector<pid_t> pids = {spawnTool(two.buildArgs("sample", dir), log, slow)};
    ::usleep(static_cast<useconds_t>(1000 * (round % 12)));
    pids.push_back(spawnTool(two.buildArgs("small", dir), log, quick));
    if (round % 4 == 0) pids.push_back(spawnTool(two.buildArgs("sample", dir), log, quick));
    for (pid_t pid : pids) EXPECT_EQ(waitFor(pid), 0) << readFile(log);
    const std::string name = two.whole(dir);
    EXPECT_NE(name, "") << "round " << round << " left a mix";
    ++seen[name];
    ++rounds;
    if (HasFailure()) break;
  }
  EXPECT_EQ(rounds, 60);
  EXPECT_GT(seen["small"] + seen["sample"], 0);
}

TEST(EditionCommit, AWriterThatMayNotWaitSaysTheFolderIsBusy) {
  TwoEditions two;
  const fs::path dir = two.root.path() / "small";
  const Files before = test::folderContents(dir);
  {
    // Another writer holds the folder: this process's own lock, taken through a
    // descriptor of its own, stands for it.
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const fs::path log = two.root.path() / "busy";
    std::vector<std::string> args = two.buildArgs("sample", dir);
    args.push_back("--no-wait");
    EXPECT_EQ(waitFor(spawnTool(args, log)), 1);
    EXPECT_NE(readFile(log).find(" is being written by another kvmr-edition; nothing done"),
              std::string::npos)
        << readFile(log);
    EXPECT_EQ(test::folderContents(dir), before);
    // Without --no-wait the build waits, says so, and goes on once the other lets go.
    const fs::path waitLog = two.root.path() / "waits";
    const pid_t waiting = spawnTool(two.buildArgs("sample", dir), waitLog);
    for (int i = 0; i < 200 && readFile(waitLog).empty(); ++i) ::usleep(10000);
    EXPECT_NE(readFile(waitLog).find("waiting for another kvmr-edition writing"),
              std::string::npos);
    EXPECT_EQ(test::folderContents(dir), before);
    ::close(fd);
    EXPECT_EQ(waitFor(waiting), 0) << readFile(waitLog);
  }
  EXPECT_EQ(two.whole(dir), "sample");
}

TEST(EditionCommit, AFileSizeLimitIsAFailedWriteThatLeavesTheEditionAsItWas) {
  TwoEditions two;
  const fs::path dir = two.root.path() / "small";
  const fs::path log = two.root.path() / "log";
  // The sample's data file is 32 KiB: past a limit of 20 KiB.
  EXPECT_EQ(waitFor(spawnTool(two.buildArgs("sample", dir), log, Under::fileSizeLimit(20))), 1);
  EXPECT_NE(readFile(log).find("KVMR.CDB: File too large; the folder is as it was"),
            std::string::npos)
      << readFile(log);
  EXPECT_EQ(two.whole(dir), "small");
}

TEST(EditionCommit, TheLockIsTheProcesssOnceItHoldsIt) {
  TempDir dir;
  // An edit holds the folder and builds into it: the build's lock only counts.
  const FolderLock outer(dir.str(), LockWait::kNoWait);
  { const FolderLock inner(dir.str(), LockWait::kNoWait); }
  writeFile(dir.path() / "items.txt", test::kSmallSource);
  std::ostringstream out, err;
  EXPECT_EQ(runTool({"build", (dir.path() / "items.txt").string(), "--out", dir.str(), "--no-wait"},
                    out, err),
            0)
      << err.str();
  // Another process is refused while this one holds it.
  const fs::path log = dir.path() / "log";
  EXPECT_EQ(
      waitFor(spawnTool(
          {"build", (dir.path() / "items.txt").string(), "--out", dir.str(), "--no-wait"}, log)),
      1);
}

// What the browser does with the folder: "runs" when it shows the edition and ends on F10,
// else the words of the run-time error that ended it.
std::string browse(const fs::path& dir) {
  ScriptedConsole console;
  console.clock = {2002, 3, 1, 10, 0, 0};
  Program p(console);
  p.databaseDirectory = dir.string();
  console.press(keys::F(10));
  try {
    runProgram(p);
  } catch (const RuntimeError& error) {
    return describeRuntimeError(error);
  } catch (const ScriptExhausted&) {
    std::string seen = "waited for more keys:";
    for (const auto& e : console.events) seen += " " + e;
    return seen + " " + p.state.creationDateText;
  }
  return "runs";
}

struct Seen {
  int status = 0;
  std::string words;
};

Seen toolSays(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  Seen s;
  s.status = runTool(args, out, err);
  s.words = out.str() + err.str();
  return s;
}

// After a build into `dir` was stopped: the browser, check and dump see the old edition whole
// or the new one whole, or all three say the replacement was cut off; then `mend` (a build or
// a check --repair) leaves one edition whole, and nothing else in the folder.
void expectWholeOrToldThenMended(const TwoEditions& two, const fs::path& dir,
                                 const std::vector<std::string>& mend, const std::string& after) {
  const bool recorded = fs::exists(dir / ".kvmr-commit") || fs::exists(dir / ".kvmr-undo");
  const std::string browsed = browse(dir);
  const Seen checked = toolSays({"check", dir.string()});
  const Seen dumped = toolSays({"dump", dir.string()});
  if (recorded) {
    const std::string cutOff = "was cut off (some of its files are old, some new)";
    EXPECT_NE(browsed.find("run-time error 75"), std::string::npos) << browsed;
    EXPECT_NE(browsed.find(cutOff), std::string::npos) << browsed;
    EXPECT_EQ(checked.status, 1);
    EXPECT_NE(checked.words.find(cutOff), std::string::npos) << checked.words;
    EXPECT_EQ(dumped.status, 1);
    EXPECT_NE(dumped.words.find(cutOff), std::string::npos) << dumped.words;
  } else {
    // Whole, perhaps with the temporary files of a run that never got to its renames.
    EXPECT_EQ(browsed, "runs");
    EXPECT_EQ(dumped.status, 0) << dumped.words;
    const bool leftovers = two.whole(dir).empty();
    EXPECT_EQ(checked.status, leftovers ? 1 : 0) << checked.words;
    if (leftovers) {
      EXPECT_NE(checked.words.find(" is left by a run that was cut off"), std::string::npos)
          << checked.words;
    }
  }
  const Seen mended = toolSays(mend);
  EXPECT_EQ(mended.status, 0) << mended.words;
  if (recorded) {
    EXPECT_NE(mended.words.find("the replacement of its files that a run cut off"),
              std::string::npos)
        << mended.words;
  }
  const std::string now = two.whole(dir);
  if (!after.empty()) {
    EXPECT_EQ(now, after) << mended.words;
  } else {
    EXPECT_NE(now, "") << mended.words;
  }
  EXPECT_EQ(toolSays({"check", dir.string()}).status, 0);
}

TEST(EditionCommit, AKillAtEachRenameLeavesAWholeEditionOrOneTheNextRunFinishes) {
  if (strace().empty()) GTEST_SKIP() << "strace is not installed (make deps installs it)";
  TwoEditions two;
  // The commit record's rename, then the nine files'.
  for (int n = 1; n <= 10; ++n) {
    SCOPED_TRACE("killed at rename " + std::to_string(n));
    const fs::path dir = two.root.path() / ("k" + std::to_string(n));
    fs::copy(two.root.path() / "small", dir);
    const fs::path log = two.root.path() / ("log" + std::to_string(n));
    EXPECT_EQ(waitFor(spawnTool(two.buildArgs("sample", dir), log, Under::killAtRename(n))),
              128 + SIGKILL)
        << readFile(log);
    // Every other folder mended by the next build, the rest by check --repair.
    const bool byBuild = n % 2 == 0;
    const std::vector<std::string> mend =
        byBuild ? two.buildArgs("small", dir)
                : std::vector<std::string>{"check", dir.string(), "--repair"};
    expectWholeOrToldThenMended(two, dir, mend, byBuild ? "small" : n == 1 ? "small" : "sample");
    if (HasFailure()) break;
  }
}

TEST(EditionCommit, ARenameThatFailsIsTakenBackAndTheOldEditionStaysAsItWas) {
  if (strace().empty()) GTEST_SKIP() << "strace is not installed (make deps installs it)";
  TwoEditions two;
  for (int n = 1; n <= 10; ++n) {
    SCOPED_TRACE("rename " + std::to_string(n) + " failed");
    const fs::path dir = two.root.path() / ("f" + std::to_string(n));
    fs::copy(two.root.path() / "small", dir);
    const fs::path log = two.root.path() / ("log" + std::to_string(n));
    EXPECT_EQ(waitFor(spawnTool(two.buildArgs("sample", dir), log, Under::failRename(n))), 1);
    EXPECT_NE(readFile(log).find("Input/output error; the folder is as it was"), std::string::npos)
        << readFile(log);
    EXPECT_EQ(two.whole(dir), "small");
  }
}

TEST(EditionCommit, AKillAtAnyInstantLeavesAWholeEditionOrOneTheNextRunFinishes) {
  TwoEditions two;
  const fs::path dir = two.root.path() / "killed";
  fs::copy(two.root.path() / "small", dir);
  int cutOff = 0;
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const fs::path log = two.root.path() / "log";
    const pid_t pid = spawnTool(two.buildArgs(round % 2 ? "small" : "sample", dir), log);
    ::usleep(static_cast<useconds_t>(500 + (round * 397) % 12000));
    ::kill(pid, SIGKILL);
    waitFor(pid);
    cutOff += fs::exists(dir / ".kvmr-commit");
    expectWholeOrToldThenMended(two, dir, {"check", dir.string(), "--repair"}, "");
    if (HasFailure()) break;
  }
  RecordProperty("cut off", cutOff);
}

TEST(EditionCommit, CheckNamesWhatACutOffRunLeft) {
  TwoEditions two;
  const fs::path dir = two.root.path() / "small";
  writeFile(dir / ".KVMR.CDB.new-4242-0", "half");
  writeFile(dir / ".tables.txt.old-4242-3", "x");
  writeFile(dir / ".notes.txt.new-1-0", "not an edition file: never touched");
  const Seen checked = toolSays({"check", dir.string()});
  EXPECT_EQ(checked.status, 1);
  for (const char* name : {".KVMR.CDB.new-4242-0", ".tables.txt.old-4242-3"})
    EXPECT_NE(checked.words.find(std::string(name) + " is left by a run that was cut off"),
              std::string::npos)
        << checked.words;
  const Seen repaired = toolSays({"check", dir.string(), "--repair"});
  EXPECT_EQ(repaired.status, 0) << repaired.words;
  EXPECT_NE(repaired.words.find("removed 2 files left by a run that was cut off"),
            std::string::npos)
      << repaired.words;
  EXPECT_TRUE(fs::exists(dir / ".notes.txt.new-1-0"));
  fs::remove(dir / ".notes.txt.new-1-0");
  EXPECT_EQ(two.whole(dir), "small");
  // A record this program did not write is not acted on.
  writeFile(dir / ".kvmr-commit", "replace 1 ../victim .x.new-1-1 -\n");
  const Seen refused = toolSays({"check", dir.string(), "--repair"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.words.find("is not a record kvmr-edition writes; nothing done"),
            std::string::npos)
      << refused.words;
}

// Carried tables that do not belong to the database files beside them: the browser ends in
// words (run-time error 5 at location 20), check reports it, dump writes nothing.
TEST(EditionCommit, TablesThatDoNotBelongToTheFilesAreRefusedByEveryReader) {
  TwoEditions two;
  const fs::path small = two.root.path() / "small", sample = two.root.path() / "sample";
  const std::string counts = readFile(small / "counts.txt");  // "K G N\n"
  int k = 0, g = 0, n = 0;
  ASSERT_EQ(std::sscanf(counts.c_str(), "%d %d %d", &k, &g, &n), 3);
  auto withCounts = [](int a, int b, int c) {
    return [=](const fs::path& d) {
      writeFile(d / "counts.txt",
                std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + "\n");
    };
  };
  auto takeFrom = [&](std::vector<std::string> names) {
    return [=](const fs::path& d) {
      for (const auto& name : names)
        fs::copy_file(sample / name, d / name, fs::copy_options::overwrite_existing);
    };
  };
  // An edition of the same shape as the small one, every keyword another word: its tables
  // fit the small one's files in every count, position and item number.
  const fs::path twin = two.root.path() / "twin";
  {
    std::string source = test::kSmallSource, renamed;
    for (size_t at = 0; at < source.size();) {
      const size_t end = source.find('\n', at);
      std::string line = source.substr(at, end - at);
      if (line.rfind("keywords: ", 0) == 0) {
        std::string words;
        for (size_t w = 10; w < line.size();) {
          const size_t blank = std::min(line.find(' ', w), line.size());
          words += " " + line.substr(w, blank - w) + "Q";
          w = blank + 1;
        }
        line = "keywords:" + words;
      }
      renamed += line + "\n";
      at = end + 1;
    }
    writeFile(two.root.path() / "twin.txt", renamed);
    std::ostringstream out, err;
    EXPECT_EQ(runTool({"build", (two.root.path() / "twin.txt").string(), "--out", twin.string()},
                      out, err),
              0)
        << err.str();
    EXPECT_EQ(readFile(twin / "counts.txt"), counts);
  }
  std::string randomPairs(396, '\0');
  for (size_t i = 0; i < randomPairs.size(); ++i)
    randomPairs[i] = static_cast<char>(i * 7919 % 251);
  struct Case {
    std::string what;
    std::function<void(const fs::path&)> damage;
    std::string says;
    bool withoutStamp;      // also refused when the edition carries no stamp
    bool withStamp = true;  // tried with the stamp too (which may tell it first, in its words)
  } cases[] = {
      {"a keyword count one short", withCounts(k - 1, g, n), "counts.txt counts", true},
      {"no name prefixes counted", withCounts(k, g, 0), "counts.txt counts", true},
      {"one name prefix counted", withCounts(k, g, 1), "counts.txt counts", true},
      {"a name prefix too few", withCounts(k, g, n - 1), "counts.txt counts", true},
      {"a geo row too many, a prefix too few", withCounts(k, g + 1, n - 1),
       "(the geo row \".\") is not the last geo row", true},
      {"another edition's tables", takeFrom({"tables.txt", "pairs.bin", "counts.txt"}),
       "outside 1 to 10", true},
      {"a twin edition's tables, every count and number alike",
       [&](const fs::path& d) {
         for (const char* name : {"tables.txt", "pairs.bin", "counts.txt"})
           fs::copy_file(twin / name, d / name, fs::copy_options::overwrite_existing);
       },
       "the tables are another edition's", true, false},
      {"another edition's tables and stamp",
       takeFrom({"tables.txt", "pairs.bin", "counts.txt", "stamp.txt"}), "outside 1 to 10", false},
      {"another edition's stamp", takeFrom({"stamp.txt"}), "bytes long; the stamp says", false},
      // The day is stamped with the files: taken away or set by hand, it is told.
      // (Without its day the edition is the first edition's, whose age notices the browser
      // shows before it opens the files: check and dump tell it here.)
      {"date.txt taken away", [](const fs::path& d) { fs::remove(d / "date.txt"); }, "", false},
      {"date.txt set to another day",
       [](const fs::path& d) { writeFile(d / "date.txt", "2028-02-02\n"); },
       "date.txt is not the file the stamp names", false},
      {"a random pair table", [&](const fs::path& d) { writeFile(d / "pairs.bin", randomPairs); },
       "pairs.bin is not the file the stamp names", false},
      {"a pair table of 4 MiB",
       [](const fs::path& d) { writeFile(d / "pairs.bin", std::string(4 << 20, 'P')); },
       "pairs.bin is 4194304 bytes long; a pair table is 396", true},
      {"a data file changed, its size kept",
       [](const fs::path& d) {
         std::string cdb = readFile(d / "KVMR.CDB");
         cdb[5] = cdb[5] == 'Q' ? 'R' : 'Q';
         writeFile(d / "KVMR.CDB", cdb);
       },
       "", false},
  };
  for (const auto& c : cases) {
    for (const bool stamped : {true, false}) {
      if ((!stamped && !c.withoutStamp) || (stamped && !c.withStamp)) continue;
      SCOPED_TRACE(c.what + (stamped ? "" : ", without a stamp"));
      TempDir copy;
      fs::copy(small, copy.path(),
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
      if (!stamped) fs::remove(copy.path() / "stamp.txt");
      c.damage(copy.path());
      // The browser compares sizes only: a file changed in place is for check to find.
      if (!c.says.empty()) {
        const std::string browsed = browse(copy.path());
        EXPECT_NE(browsed.find("run-time error 5 (illegal function call) at location 20"),
                  std::string::npos)
            << browsed;
        EXPECT_NE(browsed.find("do not belong to its database files: "), std::string::npos)
            << browsed;
        EXPECT_NE(browsed.find(c.says), std::string::npos) << browsed;
      }
      const Seen checked = toolSays({"check", copy.str()});
      EXPECT_EQ(checked.status, 1);
      EXPECT_NE(checked.words.find("do not belong to the database files: "), std::string::npos)
          << checked.words;
      const Seen dumped = toolSays({"dump", copy.str(), "--format", "vcard"});
      EXPECT_EQ(dumped.status, 1);
      EXPECT_NE(dumped.words.find("do not belong to its database files: "), std::string::npos)
          << dumped.words;
      EXPECT_EQ(dumped.words.find("BEGIN:VCARD"), std::string::npos) << dumped.words;
    }
  }
  // Another edition's tables by --tables: refused unless its stamp is this edition's.
  const Seen other =
      toolSays({"dump", small.string(), "--tables", sample.string(), "--format", "vcard"});
  EXPECT_EQ(other.status, 1);
  EXPECT_NE(other.words.find("do not belong to its database files"), std::string::npos)
      << other.words;
  EXPECT_EQ(other.words.find("BEGIN:VCARD"), std::string::npos) << other.words;
  EXPECT_EQ(toolSays({"dump", small.string(), "--tables", small.string()}).status, 0);
  // An edition made before editions carried a stamp still opens, unchecked.
  fs::remove(small / "stamp.txt");
  EXPECT_EQ(browse(small), "runs");
  EXPECT_EQ(toolSays({"check", small.string()}).status, 0);
}

// A build that finishes between a reader's reading of the tables and its opening of the files:
// the browser reads the new tables again; the tool says what happened.
TEST(EditionCommit, AnEditionReplacedWhileItIsReadIsReadAgainOrSaidToBe) {
  TwoEditions two;
  const fs::path dir = two.root.path() / "read";
  fs::copy(two.root.path() / "small", dir);
  ScriptedConsole console;
  Program p(console);
  p.databaseDirectory = dir.string();
  takeCarriedTables(p);
  CarriedFolder folder;
  const CarriedEdition& tables = carriedTables(dir.string(), nullptr, folder);
  ASSERT_EQ(toolSays(two.buildArgs("sample", dir)).status, 0);

  openDatabase(p);
  EXPECT_EQ(p.state.itemCount, 539);
  OpenedEdition e;
  std::vector<std::string> problems;
  try {
    openEdition(dir.string(), tables, e, problems);
    ADD_FAILURE() << "read with the tables of the edition before";
  } catch (const Failure& error) {
    EXPECT_NE(std::string(error.what()).find("was replaced while it was being read"),
              std::string::npos)
        << error.what();
  }
}

// A writer that holds the folder (an edit) and finds a record there finds one a run before it
// left: cut off, not being replaced by someone else.
TEST(EditionCommit, AWriterHoldingTheFolderIsNotTakenForAnotherAtWork) {
  TwoEditions two;
  const fs::path dir = two.root.path() / "small";
  writeFile(dir / ".kvmr-commit", "kvmr-edition commit 1\n");
  const FolderLock lock(dir.string(), LockWait::kNoWait);
  CarriedFolder folder;
  try {
    carriedTables(dir.string(), nullptr, folder);
    ADD_FAILURE() << "read a folder with a commit record in it";
  } catch (const Failure& error) {
    EXPECT_NE(std::string(error.what()).find("was cut off"), std::string::npos) << error.what();
  }
  // Another reader, in a process of its own, sees the writer at work.
  const fs::path log = two.root.path() / "log";
  EXPECT_EQ(waitFor(spawnTool({"dump", dir.string()}, log)), 1);
  EXPECT_NE(readFile(log).find("is being replaced by kvmr-edition just now"), std::string::npos)
      << readFile(log);
}

}  // namespace
}  // namespace kvmr::tool
