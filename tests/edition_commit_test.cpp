// An edition is never seen half made: writers of one folder take turns, and a build cut off
// at any instant leaves the old edition, the new one, or a commit the next run finishes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "support/tool_fixtures.hpp"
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

// How the tool is started: as it is, or under strace with every rename slowed down (so that
// renames of two runs would meet if nothing kept them apart) or with rename number `n`
// killing it.
struct Under {
  std::vector<std::string> prefix;
  static Under plain() { return {}; }
  static Under fileSizeLimit(int kilobytes) {
    return {{"/bin/bash", "-c", "ulimit -f " + std::to_string(kilobytes) + "; exec \"$0\" \"$@\""}};
  }
  static Under slowRenames(int microseconds) {
    if (strace().empty()) return {};
    // A leak check cannot run in a traced process (it stops the tool with a fatal error in a
    // sanitizer build), so the traced tool runs without it.
    return {{strace(), "-f", "-qq", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0", "-e",
             "trace=renameat", "-e",
             "inject=renameat:delay_enter=" + std::to_string(microseconds)}};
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
    for (const auto& [name, date] : {std::pair{"small", "2001-01-01"}, {"sample", "2002-02-02"}}) {
      std::ostringstream out, err;
      EXPECT_EQ(
          runTool({"build", source(name), "--out", (root.path() / name).string(), "--date", date},
                  out, err),
          0)
          << err.str();
      built[name] = test::folderContents(root.path() / name);
    }
  }
  std::string source(const std::string& name) const {
    return (root.path() / (name + ".txt")).string();
  }
  std::vector<std::string> buildArgs(const std::string& name, const fs::path& into) const {
    return {"build",       source(name), "--out",
            into.string(), "--date",     name == "small" ? "2001-01-01" : "2002-02-02"};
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

}  // namespace
}  // namespace kvmr::tool
