// kvmr-edition's command line as a whole: the help of one command, and `--` ending the options.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/tool_fixtures.hpp"

namespace kvmr::tool {
namespace {

using test::tool;

bool holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(ToolCommandLine, HelpOfOneCommand) {
  struct Case {
    std::vector<std::string> args;
    std::string first;                // the help's first line
    std::vector<std::string> has;     // what that command's help must tell
    std::vector<std::string> hasNot;  // what belongs to other commands
  } cases[] = {
      {{"dump", "--help"},
       "usage: kvmr-edition dump [DIR]",
       {"  dump   write every item", "SELECTION: --keyword WORD", "--order", "--tables DIR",
        "  --  "},
       {"kvmr-edition query", "  query  ", "--repair"}},
      // Before the words the command needs, and after others it takes.
      {{"print", "-h"},
       "usage: kvmr-edition print [DIR] --labels",
       {"kvmr-edition print [DIR] --directory", "  print  write the items", "SELECTION"},
       {"  dump   "}},
      {{"build", "SOURCE", "--date", "2020-01-01", "--help"},
       "usage: kvmr-edition build SOURCE",
       {"  build  read an edition's source"},
       {"SELECTION", "--tables DIR  read"}},
      {{"help", "check"},
       "usage: kvmr-edition check [DIR]",
       {"--repair first finishes"},
       {"  dump   "}},
      // An unknown option before --help does not hide it.
      {{"merge", "--bogus", "--help"}, "usage: kvmr-edition merge SOURCE", {"  merge  add"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const test::ToolRun run = tool(c.args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')).rfind(c.first, 0), 0U) << run.out;
    for (const auto& h : c.has) EXPECT_TRUE(holds(run.out, h)) << h << " in\n" << run.out;
    for (const auto& h : c.hasNot) EXPECT_FALSE(holds(run.out, h)) << h << " in\n" << run.out;
  }
  // An option's value is a value, even when it reads --help; past `--` it is a word.
  const test::ToolRun valued = tool({"import", "--keyword", "--help"});
  EXPECT_EQ(valued.status, 2);
  EXPECT_TRUE(holds(valued.err, "import takes one FILE")) << valued.err;
  const test::ToolRun unknown = tool({"help", "frobnicate"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_TRUE(holds(unknown.err, "unknown command frobnicate")) << unknown.err;
}

TEST(ToolCommandLine, DoubleDashEndsTheOptions) {
  const test::BuiltFolder built(test::kSmallSource);
  const std::string dir = built.dir.str();
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string says;
  } cases[] = {
      // A query text that begins with -- (or is -h) is reached only past --.
      {{"query", dir, "--", "--chess"}, 1, "no item holds --chess"},
      {{"query", dir, "--format", "addresses", "--", "-h"}, 1, ""},
      {{"query", dir, "--chess"}, 2, "unknown option --chess"},
      // Options before -- still count; after it, none does.
      {{"dump", "--format", "csv", "--", dir}, 0, "name,"},
      {{"dump", "--", dir, "--format", "csv"}, 2, "dump takes one DIR"},
      {{"import", "--", "--missing.vcf"}, 1, "--missing.vcf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[2]);
    const test::ToolRun run = tool(c.args);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_TRUE(holds(run.out + run.err, c.says)) << run.out << run.err;
  }
}

// The lines of a text that do not begin with any of `expected`.
std::vector<std::string> otherLines(const std::string& text,
                                    const std::vector<std::string>& expected) {
  std::vector<std::string> other;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    bool known = false;
    for (const auto& e : expected) known = known || line.rfind(e, 0) == 0;
    if (!known) other.push_back(line);
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return other;
}

TEST(ToolCommandLine, QuietTellsOnlyErrorsAndTheClosingCount) {
  test::TempDir dir;
  // A card with a note on it (a long name cut) and a property not kept.
  test::writeFile(dir.path() / "book.vcf",
                  "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bartholomew Fitzwilliam Montgomery-Smythe of "
                  "Old Sarum\r\nEMAIL:b@x.example\r\nBDAY:1970-01-01\r\nEND:VCARD\r\n");
  const std::string book = (dir.path() / "book.vcf").string();
  const std::string source = (dir.path() / "mine.txt").string();
  const test::ToolRun loud = tool({"import", book, "--out", source});
  ASSERT_EQ(loud.status, 0) << loud.err;
  EXPECT_FALSE(otherLines(loud.err, {"imported ", "in their cards"}).empty()) << loud.err;
  const test::ToolRun quiet = tool({"import", book, "--out", source, "--force", "--quiet"});
  EXPECT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(otherLines(quiet.err,
                       {"imported 1 of 1 contacts", "in their cards, not in the items: 1 BDAY"}),
            std::vector<std::string>{})
      << quiet.err;
  // merge: each book's count and the closing one.
  test::writeFile(
      dir.path() / "more.vcf",
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nEMAIL:ann@x.example\r\nEND:VCARD\r\n");
  const test::ToolRun merged =
      tool({"merge", source, (dir.path() / "more.vcf").string(), "--quiet"});
  EXPECT_EQ(merged.status, 0) << merged.err;
  EXPECT_EQ(otherLines(merged.err, {"from ", "merged into "}), std::vector<std::string>{})
      << merged.err;
  EXPECT_TRUE(holds(merged.err, "1 contact added")) << merged.err;
  // An error is told all the same, with what made it.
  test::writeFile(dir.path() / "notes.txt", "milk\n");
  const test::ToolRun wrong = tool({"import", (dir.path() / "notes.txt").string(), "--quiet"});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_TRUE(holds(wrong.err, "no format this program reads")) << wrong.err;
}

// The variables that name the default edition, set for one test and put back after it.
class DefaultEditionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"KVMR_EDITION", "XDG_DATA_HOME", "HOME"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    unsetenv("KVMR_EDITION");
    set("XDG_DATA_HOME", (data.path() / "data").string());
    set("HOME", (data.path() / "home").string());
    test::writeFile(data.path() / "items.txt", test::kSmallSource);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_)
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
  }
  static void set(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }
  std::string source() const { return (data.path() / "items.txt").string(); }

  test::TempDir data;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(DefaultEditionTest, EveryCommandWithoutDirOpensTheDefault) {
  const std::string place = (data.path() / "data" / "kvmr" / "edition").string();
  // Before there is one, each command says where it looked and how to make one.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"dump"},
        {"query", "zeta"},
        {"check"},
        {"edit"},
        {"print", "--labels", "a4-21", "--out", (data.path() / "x.pdf").string()}}) {
    SCOPED_TRACE(args[0]);
    const test::ToolRun run = tool(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "kvmr-edition: no DIR given, and no edition at " + place +
                           " (set KVMR_EDITION, or build one there with kvmr-edition build "
                           "SOURCE)\n");
  }
  // build without --out makes the folders up to it.
  const test::ToolRun built = tool({"build", source()});
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_TRUE(holds(built.out, "into " + place + ":")) << built.out;
  struct Case {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"dump", "--format", "csv"}, "ZETA BOOKS"},
      {{"query", "zeta", "--format", "text"}, "item 1: ZETA BOOKS"},
      {{"check"}, place + ": no damage found"},
      {{"print", "--labels", "a4-21", "--out", (data.path() / "labels.pdf").string()}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const test::ToolRun run = tool(c.args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(holds(run.out + run.err, c.says)) << run.out << run.err;
  }
  EXPECT_TRUE(std::filesystem::exists(data.path() / "labels.pdf"));
}

TEST_F(DefaultEditionTest, TheVariableComesFirstAndARelativeDataFolderIsIgnored) {
  const test::BuiltFolder other(
      "item\nname: OTHER ONE\nphone: one@other.example\nkeywords: DB\nend\n");
  ASSERT_EQ(tool({"build", source()}).status, 0);
  set("KVMR_EDITION", other.dir.str());
  EXPECT_TRUE(holds(tool({"dump"}).out, "OTHER ONE"));
  // A KVMR_EDITION that names no folder is told as that variable, without the advice.
  set("KVMR_EDITION", other.dir.str() + "/nowhere");
  EXPECT_EQ(tool({"dump"}).err, "kvmr-edition: no DIR given, and no edition at KVMR_EDITION (" +
                                    other.dir.str() + "/nowhere)\n");
  unsetenv("KVMR_EDITION");
  // The XDG rules take only an absolute data folder: else ~/.local/share.
  set("XDG_DATA_HOME", "relative/data");
  const test::ToolRun run = tool({"build", source()});
  EXPECT_TRUE(
      holds(run.out, "into " + (data.path() / "home/.local/share/kvmr/edition").string() + ":"))
      << run.out << run.err;
}

}  // namespace
}  // namespace kvmr::tool
