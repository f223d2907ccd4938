// A real address book proves the vCard exchange: abook reads our export with names,
// addresses and phones intact, and our import reads the cards abook writes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "support/tool_fixtures.hpp"
#include "tool/edition/item_lines.hpp"
#include "tool/edition/reading_name.hpp"
#include "tool/edition/source.hpp"
#include "tool/exchange/postal_formats.hpp"
#include "tool/tool.hpp"

namespace kvmr::tool {
namespace {

namespace fs = std::filesystem;

const fs::path kSample = fs::path(KVMR_SOURCE_DIR) / "editions" / "sample";

std::string abookProgram() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && fs::exists(fs::path(dir) / "abook"))
      return (fs::path(dir) / "abook").string();
  return "";
}

// abook --convert; the paths are our own temporary ones, so quoting them is enough.
void convert(const std::string& abook, const char* from, const fs::path& in, const char* to,
             const fs::path& out) {
  fs::remove(out);  // abook writes no file that is there already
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
      inContact = line != "[format]";
      if (inContact) contacts.emplace_back();
    } else if (const size_t eq = line.find('='); inContact && eq != std::string::npos) {
      contacts.back()[line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  return contacts;
}

class AbookExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    abook_ = abookProgram();
    if (abook_.empty()) GTEST_SKIP() << "abook is not installed (make deps installs it)";
  }
  std::string abook_;
  test::TempDir dir_;
};

TEST_F(AbookExchange, AbookReadsOurVcardExportsIntact) {
  const Source sample = parseSource(test::readFile(kSample / "items.txt"));
  for (const char* format : {"vcard", "vcard3"}) {
    SCOPED_TRACE(format);
    std::ostringstream vcard, err;
    ASSERT_EQ(runTool({"dump", kSample.string(), "--format", format, "--tables", kSample.string()},
                      vcard, err),
              0)
        << err.str();
    test::writeFile(dir_.path() / "sample.vcf", vcard.str());
    convert(abook_, "vcard", dir_.path() / "sample.vcf", "abook", dir_.path() / "sample.abook");
    const auto contacts = abookContacts(test::readFile(dir_.path() / "sample.abook"));
    ASSERT_EQ(contacts.size(), sample.items.size());

    // abook 0.6.1 does not unfold folded lines, so a card with a line over 75 octets loses
    // that line's tail there; those cards are left out of the comparison and counted.
    std::vector<bool> folded;
    for (size_t at = 0; (at = vcard.str().find("BEGIN:VCARD", at)) != std::string::npos;) {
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
      // The name as a person writes it: abook shows what FN says.
      EXPECT_EQ(field("name"), readingName(it.name));
      // A foreign locality comes off the lines into its own fields, as a US one does.
      std::vector<std::string> street = it.lines;
      LocalityParts where{it.city, it.state, it.zip};
      if (it.isForeign()) where = takeLocality(it.country, street);
      std::string extended;
      for (size_t l = 1; l < street.size(); ++l) extended += (l > 1 ? "," : "") + street[l];
      EXPECT_EQ(field("address"), street.empty() ? "" : street[0]);
      EXPECT_EQ(field("address2"), extended);
      EXPECT_EQ(field("city"), where.locality);
      EXPECT_EQ(field("state"), where.region);
      EXPECT_EQ(field("zip"), where.postalCode);
      EXPECT_EQ(field("country"), it.isUs() ? "USA" : it.country);
      // The sample's numbers have no kind, so no TYPE: abook files such a 3.0 TEL as its
      // phone, and drops a 4.0 one (it reads no TEL with VALUE=text and no TYPE).
      std::vector<std::string> numbers;
      for (const auto& p : it.phones) numbers.push_back(splitLabel(p).value);
      if (std::string(format) == "vcard3" && !numbers.empty()) {
        EXPECT_NE(std::find(numbers.begin(), numbers.end(), field("phone")), numbers.end());
      }
    }
    EXPECT_GT(compared, sample.items.size() * 95 / 100);
  }
}

// Contacts of four countries and the kinds of lines an item keeps beyond an address go
// through our export into abook with every part in its own field, in both versions.
TEST_F(AbookExchange, AbookFindsEachPartInItsField) {
  const std::string source =
      "item\nname: ANNA MEIER\nline: ACME GMBH (ORG)\nline: HAUPTSTRASSE 5\nline: 80331 MUENCHEN\n"
      "country: GERMANY\nphone: 089 1234 (WORK)\nphone: 0170 555 (CELL)\nphone: 089 99 (FAX)\n"
      "phone: anna@example.de\nphone: example.de/anna (WEB)\nphone: ANNI (NICKNAME)\n"
      "keywords: DE\nend\n"
      "item\nname: JEAN DUPONT\nline: 8 RUE DE LA PAIX\nline: 75002 PARIS\ncountry: FRANCE\n"
      "phone: 01 42 00 00 00 (HOME)\nkeywords: FR\nend\n"
      "item\nname: JOHN SMITH\nline: 10 HIGH STREET\nline: LONDON SW1A 1AA\n"
      "country: UNITED KINGDOM\nkeywords: UK\nend\n"
      "item\nname: MARIE TREMBLAY\nline: 1 RUE PRINCIPALE\nline: MONTREAL, QUEBEC  H2X 3V8\n"
      "country: CANADA\nkeywords: CA\nend\n";
  test::writeFile(dir_.path() / "items.txt", source);
  const std::string edition = (dir_.path() / "edition").string();
  std::ostringstream out, err;
  ASSERT_EQ(runTool({"build", (dir_.path() / "items.txt").string(), "--out", edition}, out, err), 0)
      << err.str();
  struct Expected {
    const char* name;
    std::map<std::string, std::string> fields;
  };
  const Expected expected[] = {
      {"ANNA MEIER",
       {{"address", "HAUPTSTRASSE 5"},
        {"city", "MUENCHEN"},
        {"zip", "80331"},
        {"country", "GERMANY"},
        {"workphone", "089 1234"},
        {"mobile", "0170 555"},
        {"fax", "089 99"},
        {"email", "anna@example.de"},
        {"url", "https://example.de/anna"},
        {"nick", "ANNI"}}},
      {"JEAN DUPONT",
       {{"address", "8 RUE DE LA PAIX"},
        {"city", "PARIS"},
        {"zip", "75002"},
        {"phone", "01 42 00 00 00"}}},
      {"JOHN SMITH", {{"address", "10 HIGH STREET"}, {"city", "LONDON"}, {"zip", "SW1A 1AA"}}},
      {"MARIE TREMBLAY",
       {{"address", "1 RUE PRINCIPALE"},
        {"city", "MONTREAL"},
        {"state", "QUEBEC"},
        {"zip", "H2X 3V8"}}},
  };
  for (const char* format : {"vcard", "vcard3"}) {
    SCOPED_TRACE(format);
    std::ostringstream vcard;
    ASSERT_EQ(runTool({"dump", edition, "--format", format, "--tables", edition}, vcard, err), 0)
        << err.str();
    test::writeFile(dir_.path() / "four.vcf", vcard.str());
    convert(abook_, "vcard", dir_.path() / "four.vcf", "abook", dir_.path() / "four.abook");
    const auto contacts = abookContacts(test::readFile(dir_.path() / "four.abook"));
    for (const auto& e : expected) {
      SCOPED_TRACE(e.name);
      const auto c = std::find_if(contacts.begin(), contacts.end(),
                                  [&](const auto& f) { return f.at("name") == e.name; });
      ASSERT_NE(c, contacts.end()) << vcard.str();
      for (const auto& [key, value] : e.fields) {
        const auto f = c->find(key);
        EXPECT_EQ(f == c->end() ? "" : f->second, value) << key << "\n" << vcard.str();
      }
    }
  }
}

TEST_F(AbookExchange, OurImportReadsAbooksVcardAndCsvAndBuildsThem) {
  test::writeFile(dir_.path() / "people.abook",
                  "# abook addressbook file\n\n[format]\nprogram=abook\nversion=0.6.1\n\n"
                  "[0]\nname=J\xc3\xbcrgen Gro\xc3\x9f\naddress=Hauptstra\xc3\x9f"
                  "e 5\n"
                  "city=Berlin\nzip=10115\ncountry=Germany\nphone=030 1234\nmobile=0170 555\n\n"
                  "[1]\nname=Ann Lee\naddress=1 Elm St\naddress2=Apt 2\ncity=Austin\nstate=TX\n"
                  "zip=78701-1234\nworkphone=512 555 0100\nfax=512 555 0199\n"
                  "email=ann@example.org\nnick=Annie\nurl=https://ann.example.org\n"
                  "notes=Met in Austin\n\n[2]\nname=Nobody Anywhere\n");
  convert(abook_, "abook", dir_.path() / "people.abook", "vcard", dir_.path() / "people.vcf");
  convert(abook_, "abook", dir_.path() / "people.abook", "csv", dir_.path() / "people.csv");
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
        "  | HAUPTSTRASSE 5\n  | 10115 BERLIN\n  | GERMANY\n", "  | 0170 555 (CELL)\n",
        "  | ann@example.org\n", "  | ann.example.org (WEB)\n", "  | ANNIE (NICKNAME)\n",
        "  | MET IN AUSTIN (NOTE)\n",
        "item 3: NOBODY ANYWHERE\n  location: none\n  keywords: CONTACT\n"})
    EXPECT_NE(text.str().find(shown), std::string::npos) << shown << "\n" << text.str();

  // abook's own CSV has no header: its five columns are read by their places.
  std::ostringstream csvSource, csvErr;
  ASSERT_EQ(runTool({"import", (dir_.path() / "people.csv").string()}, csvSource, csvErr), 0)
      << csvErr.str();
  for (const char* kept :
       {"name: ANN LEE\n", "phone: ann@example.org\n", "phone: ANNIE (NICKNAME)\n",
        "phone: MET IN AUSTIN (NOTE)\n", "name: JUERGEN GROSS\nphone: 030 1234\n"})
    EXPECT_NE(csvSource.str().find(kept), std::string::npos) << kept << "\n" << csvSource.str();
}

}  // namespace
}  // namespace kvmr::tool
