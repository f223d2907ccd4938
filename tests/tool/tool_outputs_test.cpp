// What every command of the edition tool does alike with where it writes and reads: --out
// into a folder that is not there, and address books from pipes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "support/tool_fixtures.hpp"
#include "tool/tool.hpp"

namespace kvmr::tool {
namespace {

namespace fs = std::filesystem;

int run(const std::vector<std::string>& args, std::string& said) {
  std::ostringstream out, err;
  const int status = runTool(args, out, err);
  said = out.str() + err.str();
  return status;
}

TEST(ToolOutputs, OutIntoAMissingFolderIsRefusedByEveryCommand) {
  test::TempDir dir;
  const std::string source = (dir.path() / "items.txt").string();
  test::writeFile(source, test::kSmallSource);
  const std::string edition = (dir.path() / "ed").string();
  std::string said;
  ASSERT_EQ(run({"build", source, "--out", edition}, said), 0) << said;
  test::writeFile(dir.path() / "a.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nEND:VCARD\r\n");
  const fs::path missing = dir.path() / "missing" / "deeper";
  struct Case {
    const char* what;
    std::vector<std::string> args;
  } cases[] = {
      {"build", {"build", source, "--out", (missing / "ed").string()}},
      {"import",
       {"import", (dir.path() / "a.vcf").string(), "--out", (missing / "x.txt").string()}},
      {"print", {"print", edition, "--labels", "letter-30", "--out", (missing / "x.pdf").string()}},
      {"site", {"site", edition, "--out", (missing / "site").string()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run(c.args, said), 1) << said;
    EXPECT_NE(said.find(missing.string() + ": no such folder"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
  }
  // The edition's own folder is still made when missing, given with a slash or not.
  for (const char* made : {"new", "other/"}) {
    EXPECT_EQ(run({"build", source, "--out", (dir.path() / made).string()}, said), 0) << said;
    EXPECT_TRUE(fs::exists(dir.path() / made / "KVMR.CDB")) << made;
  }
  // So is a site's.
  EXPECT_EQ(run({"site", edition, "--out", (dir.path() / "site/").string()}, said), 0) << said;
  EXPECT_TRUE(fs::exists(dir.path() / "site" / "index.html"));
}

// A child process that writes `bytes` into the file at `path` (a FIFO: it waits for the
// reader) or, when `path` is empty, into a pipe that becomes this process's standard input
// for as long as the value lives.
class Writer {
 public:
  Writer(const std::string& path, const std::string& bytes) {
    int ends[2] = {-1, -1};
    if (path.empty()) {
      EXPECT_EQ(::pipe(ends), 0);
      savedStdin_ = ::dup(STDIN_FILENO);
    }
    child_ = ::fork();
    if (child_ == 0) {
      ::signal(SIGPIPE, SIG_DFL);
      const int fd = path.empty() ? ends[1] : ::open(path.c_str(), O_WRONLY);
      for (size_t at = 0; fd >= 0 && at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (n <= 0) break;
        at += static_cast<size_t>(n);
      }
      ::_exit(0);
    }
    if (path.empty()) {
      ::dup2(ends[0], STDIN_FILENO);
      ::close(ends[0]);
      ::close(ends[1]);
    }
  }
  ~Writer() {
    if (savedStdin_ >= 0) {
      ::dup2(savedStdin_, STDIN_FILENO);
      ::close(savedStdin_);
    }
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

 private:
  pid_t child_ = -1;
  int savedStdin_ = -1;
};

TEST(ToolOutputs, PipesAndStandardInputByItsNameAreReadAsDashIs) {
  test::TempDir dir;
  const std::string fifo = (dir.path() / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nEND:VCARD\r\n";
  const std::string tooLong(size_t{64} << 20, 'x');
  struct Case {
    const char* what;
    std::string given;    // what import is given
    std::string through;  // where the bytes come from: the FIFO, or standard input ("")
    const std::string* bytes;
    int status;
    const char* says;
  } cases[] = {
      {"-", "-", "", &card, 0, "name: ANN LEE\n"},
      {"/dev/stdin", "/dev/stdin", "", &card, 0, "name: ANN LEE\n"},
      {"a pipe, as <(command) gives", fifo, fifo, &card, 0, "name: ANN LEE\n"},
      {"a pipe too long", fifo, fifo, &tooLong, 1, "longer than 67,108,864 bytes"},
      {"standard input too long", "/dev/stdin", "", &tooLong, 1, "longer than 67,108,864 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Writer writer(c.through, *c.bytes + (c.status == 0 ? "" : "x"));
    std::string said;
    EXPECT_EQ(run({"import", c.given}, said), c.status) << said.substr(0, 2000);
    EXPECT_NE(said.find(c.says), std::string::npos) << said.substr(0, 2000);
  }
  // Other devices are still refused.
  std::string said;
  EXPECT_EQ(run({"import", "/dev/zero"}, said), 1);
  EXPECT_NE(said.find("cannot read /dev/zero: it is a device"), std::string::npos) << said;
}

TEST(ToolOutputs, AMessageQuotesAFewHundredBytesOfAValueAndSaysHowLongItWas) {
  test::TempDir dir;
  const std::string huge(5'000'000, 'x');
  struct Case {
    const char* what;
    std::string property;  // a line of the card
    const char* says;      // what the message says of it, after the value
  } cases[] = {
      {"a URL of another scheme", "URL:ftp://" + huge, " not kept: an item holds web addresses"},
      {"an e-mail address that is none", "EMAIL:" + huge, " not kept: an item holds an address"},
      {"a category with marks", "CATEGORIES:\xc3\xa9" + huge, " is stored as "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path card = dir.path() / "big.vcf";
    test::writeFile(
        card, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\n" + c.property + "\r\nEND:VCARD\r\n");
    std::ostringstream out, err;
    runTool({"import", card.string()}, out, err);
    EXPECT_LT(err.str().size(), 4000U);
    // The source's comments repeat the messages: as short (the card kept beside the item is
    // the contact's data, not a message).
    std::istringstream source(out.str());
    for (std::string line; std::getline(source, line);) {
      if (line.rfind("# ", 0) == 0 && line.rfind("# card: ", 0) != 0) {
        EXPECT_LT(line.size(), 1000U) << line.substr(0, 200);
      }
    }
    const size_t at = err.str().find(" bytes)");
    ASSERT_NE(at, std::string::npos) << err.str().substr(0, 2000);
    EXPECT_NE(err.str().find("...\" (5,000,0"), std::string::npos) << err.str().substr(0, 2000);
    EXPECT_NE(err.str().find(c.says, at), std::string::npos) << err.str().substr(0, 2000);
  }
}

}  // namespace
}  // namespace kvmr::tool
