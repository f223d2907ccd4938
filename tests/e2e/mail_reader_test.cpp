// A real mail reader asks the edition for addresses: mutt's query command runs
// kvmr-edition query, shows the first line as its message and each address line as an entry.

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "e2e.hpp"
#include "support/tool_fixtures.hpp"

namespace kvmr::e2e {
namespace {

namespace fs = std::filesystem;

std::string onPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && fs::exists(fs::path(dir) / name)) return (fs::path(dir) / name).string();
  return "";
}

const char* const kSource = R"(item
name: BOB STONE
line: 1 ELM ST
city: SPRINGFIELD
state: MA
zip: 01103
phone: bob@work.example (WORK)
phone: bob@home.example
keywords: CHESS
end

item
name: ANNA MUELLER
line: 80331 MUENCHEN
country: GERMANY
phone: anna@example.de
keywords: CHESS
end
)";

TEST(MailReader, MuttShowsTheQuerysAddressesAndItsMessage) {
  const std::string mutt = onPath("mutt");
  if (mutt.empty()) GTEST_SKIP() << "mutt is not installed (make deps installs it)";
  const std::string tool = std::string(KVMR_BINARY_DIR) + "/kvmr-edition";
  if (!fs::exists(tool)) GTEST_SKIP() << "no kvmr-edition built at " << tool;
  const test::BuiltFolder edition(kSource);
  ASSERT_EQ(edition.problems, "");
  test::TempDir home;
  const fs::path mailbox = home.path() / "empty.mbox";
  test::writeFile(mailbox, "");
  // The line README gives, the paths this test's own: mutt quotes the text for the shell.
  const std::string muttrc = "set query_command = \"" + tool + " query " + edition.dir.str() +
                             " %s\"\n" + "set folder = " + home.str() + "\n" +
                             "set spoolfile = " + mailbox.string() + "\n" +
                             "set mbox_type = mbox\nset charset = utf-8\n";
  test::writeFile(home.path() / "muttrc", muttrc);

  test::PtyOptions options;
  options.args = {"-n", "-F", (home.path() / "muttrc").string(), "-f", mailbox.string()};
  options.env = {"HOME=" + home.str(), "MAIL=" + mailbox.string()};
  options.fakeDate = false;
  options.rows = 24;
  options.columns = 100;  // room for the third field whole
  test::PtyTerminal t(mutt, options);
  ASSERT_TRUE(t.waitForText("q:Quit")) << t.screenText();
  t.sendKeys({"Q"});
  ASSERT_TRUE(t.waitForText("Query:")) << t.screenText();
  // A text with blanks and a quote reaches the query whole, and nothing of it the shell.
  const fs::path planted = home.path() / "planted";
  const std::string typed = "m\xc3\xbcller's chess'; touch " + planted.string() + "; '";
  t.send(typed);
  t.sendKeys({"Enter"});
  ASSERT_TRUE(t.waitForText("no item holds m\xc3\xbcller's chess")) << t.screenText();
  EXPECT_FALSE(fs::exists(planted));

  t.sendKeys({"Q"});
  ASSERT_TRUE(t.waitForText("Query:")) << t.screenText();
  t.sendKeys({"C-u"});
  t.send("chess");
  t.sendKeys({"Enter"});
  ASSERT_TRUE(t.waitForText("anna@example.de")) << t.screenText();
  t.settle();
  const std::string screen = t.screenText();
  // Each address an entry with its name and, as mutt shows the third field, its location.
  for (const char* entry : {"bob@work.example", "bob@home.example", "anna@example.de"})
    EXPECT_NE(screen.find(entry), std::string::npos) << entry << "\n" << screen;
  EXPECT_TRUE(shows(t, 0, "(SPRINGFIELD, MA 01103)")) << screen;
  EXPECT_TRUE(shows(t, 0, "(GERMANY)")) << screen;
  EXPECT_TRUE(shows(t, 0, "3 e-mail addresses of 2 items holding chess")) << screen;
  // The first line is no entry.
  EXPECT_EQ(screen.find("   4 "), std::string::npos) << screen;

  t.sendKeys({"q"});
  t.sendKeys({"q"});
  t.waitExit(5);
}

}  // namespace
}  // namespace kvmr::e2e
