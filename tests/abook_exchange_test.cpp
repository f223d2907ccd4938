// A real address book proves the vCard exchange: abook reads our export with names,
// addresses and phones intact, and our import reads the cards abook writes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "support/tool_fixtures.hpp"
#include "tool/edition/source.hpp"
#include "tool/tool.hpp"

namespace kvmr::tool {
namespace {

namespace fs = std::filesystem;

const fs::path kSample = fs::path(KVMR_SOURCE_DIR) / "editions" / "sample";

// Walks the PATH folders in order and returns the first abook it meets. An empty result means
// there is none, and SetUp() then skips the test.
std::string abookProgram() {
  const char* path = std::getenv("PATH");
  // getenv gives null when PATH is unset, and a string cannot be built from null, so an empty list
  // stands in for it.
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && fs::exists(fs::path(dir) / "abook"))
      return (fs::path(dir) / "abook").string();
  return "";
}

// abook --convert; the paths are our own temporary ones, so quoting them is enough.
void convert(const std::string& abook, const char* from, const fs::path& in, const char* to,
             const fs::path& out) {
  const std::string command = "'" + abook + "' --convert --informat " + from + " --infile '" +
                              in.string() + "' --outformat " + to + " --outfile '" + out.string() +
                              "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// abook's own file: one "[n]" section of key=value lines per contact.
std::vector<std::map<std::string, std::string>> abookContacts(const std::string& text) {
  std::vector<std::map<std::string, std::string>> contacts;
  std::stringstream lines(text);
  bool inContact = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.size() > 2 && line[0] == '[') {
      // The keys of the [format] section describe the file and are dropped; another section header
      // opens a new contact.
      inContact = line != "[format]";
      if (inContact) contacts.emplace_back();
    } else if (const size_t eq = line.find('='); inContact && eq != std::string::npos) {
      // The split is at the first '=', so a value may hold more of them. For "zip=80331" eq is 3:
      // the key is "zip" and the value starts at 4.
      contacts.back()[line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  return contacts;
}

class AbookExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    abook_ = abookProgram();
    // A skip in SetUp() also keeps the test body from running, so the tests can take abook_ as
    // set.
    if (abook_.empty()) GTEST_SKIP() << "abook is not installed (make deps installs it)";
  }
  std::string abook_;
  test::TempDir dir_;
};

TEST_F(AbookExchange, AbookReadsOurVcardExportIntact) {
  std::ostringstream vcard, err;
  ASSERT_EQ(runTool({"dump", kSample.string(), "--format", "vcard", "--tables", kSample.string()},
                    vcard, err),
            0)
      << err.str();
  test::writeFile(dir_.path() / "sample.vcf", vcard.str());
  convert(abook_, "vcard", dir_.path() / "sample.vcf", "abook", dir_.path() / "sample.abook");
  const auto contacts = abookContacts(test::readFile(dir_.path() / "sample.abook"));
  const Source sample = parseSource(test::readFile(kSample / "items.txt"));
  ASSERT_EQ(contacts.size(), sample.items.size());

  // abook 0.6.1 does not unfold folded lines, so a card with a line over 75 octets loses
  // that line's tail there; those cards are left out of the comparison and counted.
  std::vector<bool> folded;
  for (size_t at = 0, card = 0; (at = vcard.str().find("BEGIN:VCARD", at)) != std::string::npos;
       ++card) {
    const size_t end = vcard.str().find("END:VCARD", at);
    folded.push_back(vcard.str().substr(at, end - at).find("\r\n ") != std::string::npos);
    at = end;
  }
  ASSERT_EQ(folded.size(), sample.items.size());
  size_t compared = 0;
  for (size_t i = 0; i < sample.items.size(); ++i) {
    if (folded[i]) continue;
    ++compared;
    const SourceItem& it = sample.items[i];
    // abook keeps a value's escapes as the card has them: "\\," is a comma.
    auto field = [&](const char* key) {
      const auto f = contacts[i].find(key);
      std::string v = f == contacts[i].end() ? std::string() : f->second;
      for (size_t at; (at = v.find("\\,")) != std::string::npos;) v.erase(at, 1);
      return v;
    };
    SCOPED_TRACE(it.name);
    EXPECT_EQ(field("name"), it.name);
    std::string extended;
    for (size_t l = 1; l < it.lines.size(); ++l) extended += (l > 1 ? "," : "") + it.lines[l];
    EXPECT_EQ(field("address"), it.lines.empty() ? "" : it.lines[0]);
    EXPECT_EQ(field("address2"), extended);
    EXPECT_EQ(field("city"), it.city);
    EXPECT_EQ(field("state"), it.state);
    EXPECT_EQ(field("zip"), it.zip);
    EXPECT_EQ(field("country"), it.isUs() ? "USA" : it.country);
    // abook holds one number of each type; the first, the work number, is the one it keeps.
    EXPECT_EQ(field("workphone"), it.phones.empty() ? "" : it.phones[0]);
  }
  EXPECT_GT(compared, sample.items.size() * 95 / 100);
}

TEST_F(AbookExchange, OurImportReadsAbooksVcardAndBuildsIt) {
  test::writeFile(dir_.path() / "people.abook",
                  "# abook addressbook file\n\n[format]\nprogram=abook\nversion=0.6.1\n\n"
                  "[0]\nname=J\xc3\xbcrgen Gro\xc3\x9f\naddress=Hauptstra\xc3\x9f"
                  "e 5\n"
                  "city=Berlin\nzip=10115\ncountry=Germany\nphone=030 1234\nmobile=0170 555\n\n"
                  "[1]\nname=Ann Lee\naddress=1 Elm St\naddress2=Apt 2\ncity=Austin\nstate=TX\n"
                  "zip=78701-1234\nworkphone=512 555 0100\nfax=512 555 0199\n"
                  "email=ann@example.org\n\n[2]\nname=Nobody Anywhere\n");
  convert(abook_, "abook", dir_.path() / "people.abook", "vcard", dir_.path() / "people.vcf");
  const std::string source = (dir_.path() / "items.txt").string();
  std::ostringstream out, err;
  ASSERT_EQ(runTool({"import", (dir_.path() / "people.vcf").string(), "--out", source}, out, err),
            0)
      << err.str();
  const std::string edition = (dir_.path() / "edition").string();
  ASSERT_EQ(runTool({"build", source, "--out", edition}, out, err), 0) << err.str();
  std::ostringstream text;
  ASSERT_EQ(runTool({"dump", edition, "--tables", edition}, text, err), 0) << err.str();
  for (const char* shown :
       {"item 1: ANN LEE\n", "  | 1 ELM ST\n  | APT 2\n  | AUSTIN, TX 78701\n",
        "  | 512 555 0100 (WORK)\n  | 512 555 0199 (FAX)\n", "item 2: JUERGEN GROSS\n",
        "  | HAUPTSTRASSE 5\n  | BERLIN 10115\n  | GERMANY\n", "  | 0170 555 (CELL)\n",
        "item 3: NOBODY ANYWHERE\n  location: none\n  keywords: CONTACT\n"})
    EXPECT_NE(text.str().find(shown), std::string::npos) << shown << "\n" << text.str();
}

}  // namespace
}  // namespace kvmr::tool
