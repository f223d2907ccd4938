// What every command of the edition tool does alike with where it writes and reads: --out
// into a folder that is not there, and address books from pipes.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kvmr::tool
