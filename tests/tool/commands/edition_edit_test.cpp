// `edit` with EDITOR set to small scripts that play the user: the loop through problems, an
// unchanged file, an editor that gives up or fails, and a file name the shell never reads.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>

#include "support/tool_fixtures.hpp"
#include "tool/tool.hpp"

namespace kvmr::tool {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and puts back what was there.
class Env {
 public:
  Env(const char* name, const std::string* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~Env() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }
  Env(const Env&) = delete;
  Env& operator=(const Env&) = delete;

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// Standard input taken from /dev/null for one test, as a script or a cron job runs the tool,
// whatever the suite itself was started from.
class NoTerminal {
 public:
  NoTerminal() : saved_(::dup(STDIN_FILENO)) {
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::dup2(null, STDIN_FILENO);
    ::close(null);
  }
  ~NoTerminal() {
    ::dup2(saved_, STDIN_FILENO);
    ::close(saved_);
  }
  NoTerminal(const NoTerminal&) = delete;
  NoTerminal& operator=(const NoTerminal&) = delete;

 private:
  int saved_;
};

int run(const std::vector<std::string>& args, std::string& said) {
  std::ostringstream out, err;
  const int status = runTool(args, out, err);
  said = out.str() + err.str();
  return status;
}

// An edition of the small source, made on a day of its own, and a folder for the scripts.
struct Editing : ::testing::Test {
  void SetUp() override {
    test::writeFile(dir.path() / "items.txt", test::kSmallSource);
    std::string said;
    ASSERT_EQ(run({"build", (dir.path() / "items.txt").string(), "--out", edition, "--date",
                   "2020-01-02"},
                  said),
              0)
        << said;
    before = test::folderContents(edition);
  }
  // An editor: a shell script whose round n (1, 2, ...) runs rounds[n - 1] with the file as
  // $1, after keeping a copy of what it was given in round<n>.txt.
  std::string editor(const std::vector<std::string>& rounds) {
    std::string script = "#!/bin/sh\nd='" + dir.str() +
                         "'\nn=$(cat \"$d/count\" 2>/dev/null || echo 0); n=$((n+1)); "
                         "echo $n > \"$d/count\"\ncp \"$1\" \"$d/round$n.txt\"\ncase $n in\n";
    for (size_t i = 0; i < rounds.size(); ++i)
      script += std::to_string(i + 1) + ") " + rounds[i] + " ;;\n";
    script += "esac\n";
    test::writeFile(dir.path() / "editor.sh", script);
    fs::permissions(dir.path() / "editor.sh", fs::perms::owner_all);
    return (dir.path() / "editor.sh").string();
  }
  std::string round(int n) {
    return test::readFile(dir.path() / ("round" + std::to_string(n) + ".txt"));
  }

  test::TempDir dir;
  std::string edition = (dir.path() / "ed").string();
  std::vector<std::pair<std::string, std::string>> before;
  Env visual{"VISUAL", nullptr};
};

TEST_F(Editing, AProblemIsShownAtItsLineUntilTheSourceBuilds) {
  const std::string script = editor({
      R"(sed -i 's/^zip: 02101$/zip: 0210X/' "$1")",
      R"(sed -i 's/^zip: 0210X$/zip: 02101/' "$1"; printf 'item\nname: NEW ONE\nkeywords: NEW\nend\n' >> "$1")",
  });
  const Env e("EDITOR", &script);
  std::string said;
  ASSERT_EQ(run({"edit", edition, "--retries", "1"}, said), 0) << said;
  EXPECT_NE(said.find("ZIP \"0210X\" is not 5 digits"), std::string::npos) << said;
  EXPECT_NE(said.find("the editor opens again"), std::string::npos) << said;
  EXPECT_NE(said.find("the edition in " + edition + " is built again: 11 items"), std::string::npos)
      << said;
  // The first round is the edition's own source; the second has the problem above its line.
  EXPECT_NE(round(1).find("--date 2020-01-02"), std::string::npos);
  EXPECT_NE(round(2).find("state: MA\n# kvmr-edition: ZIP \"0210X\" is not 5 digits\nzip: 0210X\n"),
            std::string::npos)
      << round(2);
  ASSERT_EQ(run({"dump", edition}, said), 0);
  EXPECT_NE(said.find("NEW ONE"), std::string::npos);
  EXPECT_EQ(test::readFile(fs::path(edition) / "date.txt"), "2020-01-02\n");  // its day kept
  ASSERT_EQ(run({"check", edition}, said), 0) << said;
}

TEST_F(Editing, WhatDoesNotBuildNeverReplacesTheEdition) {
  struct Case {
    const char* what;
    std::vector<std::string> rounds;
    int status;
    const char* says;
    bool kept;  // what was written is kept for the user
  } cases[] = {
      {"unchanged", {"true"}, 0, "no change: the edition in", false},
      {"given up",
       {R"(sed -i 's/^zip: 02101$/zip: 0210X/' "$1")", "true"},
       1,
       "nothing was changed since the problems were shown",
       true},
      {"the editor fails", {R"(echo junk >> "$1"; exit 3)"}, 1, "ended with status 3", true},
      {"the editor fails, nothing written", {"exit 4"}, 1, "ended with status 4", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir.path() / "count");
    const std::string script = editor(c.rounds);
    const Env e("EDITOR", &script);
    std::string said;
    EXPECT_EQ(run({"edit", edition, "--retries", "1"}, said), c.status);
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_EQ(test::folderContents(edition), before);
    const size_t at = said.find("what you wrote is kept in ");
    EXPECT_EQ(at != std::string::npos, c.kept) << said;
    if (at != std::string::npos) {
      const std::string kept = said.substr(at + 26, said.find('\n', at) - at - 26);
      EXPECT_TRUE(fs::exists(kept)) << kept;
      fs::remove(kept);
    }
  }
}

TEST_F(Editing, TheFileNameReachesTheEditorUnreadByTheShell) {
  // A TMPDIR whose name the shell would take apart, and an editor command with an option.
  const fs::path odd = dir.path() / "a b;$(touch PWNED)'\"";
  fs::create_directory(odd);
  const std::string oddText = odd.string();
  const Env tmp("TMPDIR", &oddText);
  test::writeFile(dir.path() / "args.sh",
                  "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" \"$2\" > '" + dir.str() + "/args'\n");
  fs::permissions(dir.path() / "args.sh", fs::perms::owner_all);
  const std::string script = (dir.path() / "args.sh").string() + " --wait";
  const Env e("EDITOR", &script);
  std::string said;
  ASSERT_EQ(run({"edit", edition}, said), 0) << said;
  const std::string args = test::readFile(dir.path() / "args");
  EXPECT_EQ(args.rfind("2\n--wait\n" + oddText + "/kvmr-edition-", 0), 0U) << args;
  EXPECT_FALSE(fs::exists("PWNED") || fs::exists(odd / "PWNED") ||
               fs::exists(dir.path() / "PWNED"));
  EXPECT_TRUE(fs::is_empty(odd)) << "the file to edit was left behind";

  // VISUAL comes before EDITOR.
  const std::string failing = "false";
  const Env v("VISUAL", &failing);
  EXPECT_EQ(run({"edit", edition}, said), 1);
  EXPECT_NE(said.find("the editor (false) ended with status 1"), std::string::npos) << said;
  EXPECT_EQ(run({"edit", edition, edition}, said), 2);
  EXPECT_NE(said.find("edit takes one DIR"), std::string::npos);
}

TEST_F(Editing, AnEditorWithoutATerminalGetsTheTriesItIsGiven) {
  const NoTerminal script;
  const std::string junk = R"(echo "junk $n" >> "$1")";
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::string round;  // what the editor does each time
    int rounds;         // how often it is opened
    const char* says;
  } cases[] = {
      {"one try without a terminal", {}, junk, 1, "the editor is not opened again (no terminal"},
      {"--retries 2", {"--retries", "2"}, junk, 3, "not opened again (--retries 2)"},
      {"the same text written again",
       {"--retries", "5"},
       R"(printf 'junk\n' > "$1")",
       2,
       "nothing was changed since the problems were shown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir.path() / "count");
    const std::string editorCommand = editor(std::vector<std::string>(8, c.round));
    const Env e("EDITOR", &editorCommand);
    std::vector<std::string> args = {"edit", edition};
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::string said;
    EXPECT_EQ(run(args, said), 1) << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_EQ(test::readFile(dir.path() / "count"), std::to_string(c.rounds) + "\n");
    EXPECT_EQ(test::folderContents(edition), before);
    const size_t at = said.find("what you wrote is kept in ");
    ASSERT_NE(at, std::string::npos) << said;
    const std::string kept = said.substr(at + 26, said.find('\n', at) - at - 26);
    EXPECT_NE(test::readFile(kept).find("junk"), std::string::npos);
    fs::remove(kept);
  }
  for (const char* bad : {"-1", "x", "", "1e3"}) {
    std::string said;
    EXPECT_EQ(run({"edit", edition, "--retries", bad}, said), 2) << bad;
    EXPECT_NE(said.find("--retries takes a count"), std::string::npos) << said;
  }
}

// Runs the real tool with standard input from /dev/null and both outputs into `said`, its
// command line put together by the caller; returns its exit status.
int runShell(const std::string& command, const fs::path& log, std::string& said) {
  const int status = std::system((command + " </dev/null >'" + log.string() + "' 2>&1").c_str());
  said = test::readFile(log);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Editing, WhatWasTypedIsKeptAndNamedWhenTheEditionCannotBeWritten) {
  const std::string tool = std::string(KVMR_BINARY_DIR) + "/kvmr-edition";
  const std::string strace = ::access("/usr/bin/strace", X_OK) == 0 ? "/usr/bin/strace" : "";
  struct Case {
    const char* what;
    // The run; false when it cannot be made here.
    std::function<bool(std::string& said, int& status)> run;
    const char* says;
    bool editorRan;
  } cases[] = {
      {"a full disk at the first fsync",
       [&](std::string& said, int& status) {
         if (strace.empty()) return false;
         // Not followed into the editor's shell: only the tool's own fsync fails.
         status = runShell(strace + " -qq -E ASAN_OPTIONS=detect_leaks=0 -o /dev/null -e " +
                               "trace=fsync -e inject=fsync:error=ENOSPC:when=1 " + tool +
                               " edit " + edition,
                           dir.path() / "log", said);
         return true;
       },
       "No space left on device; the folder is as it was; what you wrote is kept in ", true},
      {"a folder it may not write",
       [&](std::string& said, int& status) {
         // Permissions mean nothing to root: the run is made as nobody then.
         if (::geteuid() == 0 && ::access("/usr/bin/setpriv", X_OK) != 0) return false;
         fs::permissions(dir.path(), fs::perms::all);
         fs::permissions(edition, fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
         const std::string command =
             "TMPDIR='" + dir.str() + "' " +
             (::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "") +
             tool + " edit " + edition;
         status = runShell(command, dir.path() / "log", said);
         fs::permissions(edition, fs::perms::owner_write, fs::perm_options::add);
         return true;
       },
       "cannot write into ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir.path() / "count");
    const std::string editorCommand =
        editor({R"(printf 'item\nname: NEW ONE\nkeywords: NEW\nend\n' >> "$1")"});
    const Env e("EDITOR", &editorCommand);
    std::string said;
    int status = 0;
    if (!c.run(said, status)) {
      std::cout << "not tried here (" << c.what << "): no strace, or no way to run as nobody\n";
      continue;
    }
    EXPECT_EQ(status, 1) << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_EQ(fs::exists(dir.path() / "count"), c.editorRan) << said;
    EXPECT_EQ(test::folderContents(edition), before);
    const size_t at = said.find("what you wrote is kept in ");
    EXPECT_EQ(at != std::string::npos, c.editorRan) << said;
    if (at == std::string::npos) {
      EXPECT_NE(said.find("; the editor is not opened"), std::string::npos) << said;
      continue;
    }
    const std::string kept = said.substr(at + 26, said.find('\n', at) - at - 26);
    EXPECT_NE(test::readFile(kept).find("name: NEW ONE"), std::string::npos) << kept;
    fs::remove(kept);
  }
}

}  // namespace
}  // namespace kvmr::tool
