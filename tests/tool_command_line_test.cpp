// kvmr-edition's command line as a whole: the help of one command, and `--` ending the options.

#include <gtest/gtest.h>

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
       "usage: kvmr-edition dump DIR",
       {"  dump   write every item", "SELECTION: --keyword WORD", "--order", "--tables DIR",
        "  --  "},
       {"kvmr-edition query", "  query  ", "--repair"}},
      // Before the words the command needs, and after others it takes.
      {{"print", "-h"},
       "usage: kvmr-edition print DIR --labels",
       {"kvmr-edition print DIR --directory", "  print  write the items", "SELECTION"},
       {"  dump   "}},
      {{"build", "SOURCE", "--date", "2020-01-01", "--help"},
       "usage: kvmr-edition build SOURCE",
       {"  build  read an edition's source"},
       {"SELECTION", "--tables DIR  read"}},
      {{"help", "check"},
       "usage: kvmr-edition check DIR",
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

}  // namespace
}  // namespace kvmr::tool
