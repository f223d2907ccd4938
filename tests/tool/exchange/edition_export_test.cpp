// Editions out: a source that builds the same edition, vCard 4.0, and what the importers
// make of our own exports.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/tool_fixtures.hpp"
#include "tool/edition/source.hpp"
#include "tool/edition/source_writer.hpp"
#include "tool/exchange/contact.hpp"
#include "tool/exchange/csv.hpp"
#include "tool/exchange/fit_contacts.hpp"
#include "tool/exchange/vcard.hpp"
#include "tool/tool.hpp"

namespace kvmr::tool {
namespace {

namespace fs = std::filesystem;

const fs::path kSample = fs::path(KVMR_SOURCE_DIR) / "editions" / "sample";

std::string dumpOf(const fs::path& dir, const char* format) {
  std::ostringstream out, err;
  EXPECT_EQ(runTool({"dump", dir.string(), "--format", format, "--tables", dir.string()}, out, err),
            0)
      << err.str();
  return out.str();
}

std::vector<SourceItem> sampleItems() {
  const Source s = parseSource(test::readFile(kSample / "items.txt"));
  EXPECT_TRUE(s.problems.empty());
  return s.items;
}

bool sameFields(const SourceItem& a, const SourceItem& b) {
  return a.name == b.name && a.lines == b.lines && a.city == b.city && a.state == b.state &&
         a.zip == b.zip && a.country == b.country && a.phones == b.phones &&
         a.keywords == b.keywords;
}

TEST(ItemsExport, TheSampleBuildsBackByteForByte) {
  test::TempDir dir;
  const fs::path source = dir.path() / "items.txt";
  const std::string items = dumpOf(kSample, "items");
  test::writeFile(source, items);
  // The source says the build's date, which is no part of the items.
  EXPECT_NE(items.find("--date 1992-10-31 turns this source back"), std::string::npos);
  std::ostringstream out, err;
  ASSERT_EQ(runTool({"build", source.string(), "--out", (dir.path() / "again").string(), "--date",
                     "1992-10-31"},
                    out, err),
            0)
      << err.str();
  for (const auto& [name, bytes] : test::folderContents(kSample)) {
    if (name == "items.txt") continue;
    EXPECT_EQ(test::readFile(dir.path() / "again" / name), bytes) << name;
  }
}

TEST(ItemsExport, ItemTextsComeApartIntoTheirFields) {
  const Source small = parseSource(test::kSmallSource);
  ASSERT_TRUE(small.problems.empty());
  for (const auto& it : small.items) {
    const LocationKind kind = it.isUs()        ? LocationKind::kUs
                              : it.isForeign() ? LocationKind::kCountry
                                               : LocationKind::kNone;
    EXPECT_TRUE(sameFields(itemFromText(itemText(it), kind), it)) << itemText(it);
  }
  // A last line that is no "CITY, ST 01234" stays a line; texts the builder never writes
  // still come apart without loss of a line.
  const SourceItem odd = itemFromText("A*B*NOT A LOCATION:P1:P2*P3:K1 K2*K3", LocationKind::kUs);
  EXPECT_EQ(odd.lines, (std::vector<std::string>{"B", "NOT A LOCATION"}));
  EXPECT_EQ(odd.phones, (std::vector<std::string>{"P1", "P2", "P3"}));
  EXPECT_EQ(odd.keywords, (std::vector<std::string>{"K1", "K2", "K3"}));
  EXPECT_EQ(itemFromText("", LocationKind::kCountry).name, "");
}

TEST(VcardExport, FoldsAt75OctetsWithoutSplittingACharacter) {
  SourceItem it;
  it.name = std::string(60, 'A') + "\x82" + std::string(20, 'B');  // é in code page 437
  it.lines = {"1 ST; REAR", "C/O X, Y", "Z"};
  it.country = "NEW ZEALAND";
  it.phones = {"555", "556 (FAX)"};
  it.keywords = {"A,B", "C"};
  std::ostringstream out;
  writeVcard({it}, out);
  const std::string v = out.str();
  EXPECT_EQ(v.substr(0, 26), "BEGIN:VCARD\r\nVERSION:4.0\r\n");
  size_t at = 0;
  while (at < v.size()) {
    const size_t end = v.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - at, 75U) << v.substr(at, end - at);
    EXPECT_NE(static_cast<unsigned char>(v[at]) & 0xC0, 0x80U) << "a fold split a character";
    at = end + 2;
  }
  EXPECT_EQ(v.find('\n', 0) - 1, v.find('\r'));
  EXPECT_NE(v.find("FN:" + std::string(60, 'A') + "\xc3\xa9" + std::string(10, 'B') + "\r\n " +
                   std::string(10, 'B') + "\r\n"),
            std::string::npos)
      << v;
  // The last line before the country is its locality, in the part for it.
  EXPECT_NE(v.find("ADR:;C/O X\\, Y;1 ST\\; REAR;Z;;;NEW ZEALAND\r\n"), std::string::npos) << v;
  // A phone's label is its TYPE, not part of the number; none is made up where there was none.
  EXPECT_NE(v.find("TEL;VALUE=text:555\r\nTEL;VALUE=text;TYPE=fax:556\r\n"), std::string::npos)
      << v;
  EXPECT_NE(v.find("CATEGORIES:A\\,B,C\r\nEND:VCARD\r\n"), std::string::npos) << v;
  // What we write, we read: the name unfolded and spelled plainly again.
  const ContactFile back = readContacts(v);
  ASSERT_EQ(back.contacts.size(), 1U);
  EXPECT_EQ(back.contacts[0].fullName, std::string(60, 'A') + "\xc3\xa9" + std::string(20, 'B'));
  EXPECT_EQ(back.contacts[0].addresses[0].lines,
            (std::vector<std::string>{"1 ST; REAR", "C/O X, Y"}));
  EXPECT_EQ(back.contacts[0].addresses[0].locality, "Z");
  // A category holds no comma an item keeps: an escaped one parts categories, as address
  // books that escape every comma of the list mean it.
  EXPECT_EQ(back.contacts[0].categories, (std::vector<std::string>{"A", "B", "C"}));
}

// Our own exports read back: every item comes back as it was, or the import says what it
// changed (the sample holds names and lines longer than the ITEM box shows).
TEST(ExportsReadBack, EveryItemComesBackOrIsAccountedFor) {
  const std::vector<SourceItem> items = sampleItems();
  for (const char* format : {"csv", "vcard"}) {
    SCOPED_TRACE(format);
    const Imported back = fitContacts(readContacts(dumpOf(kSample, format)).contacts, "");
    ASSERT_EQ(back.items.size(), items.size());
    int changed = 0;
    for (size_t i = 0; i < items.size(); ++i) {
      const SourceItem& expected = items[i];
      if (sameFields(back.items[i], expected)) continue;
      ++changed;
      bool told = false;
      for (const auto& n : back.notes) told = told || n.name == back.items[i].name;
      EXPECT_TRUE(told) << "item " << i + 1 << " changed without a warning: " << itemText(items[i])
                        << "\n                        " << itemText(back.items[i]);
    }
    EXPECT_LT(changed, 20);
  }
}

// A cell a spreadsheet would run as a formula goes out behind a ', and comes back without
// exactly that one: a value that itself begins with ' keeps its own.
TEST(CsvExport, FormulaCellsAreDefusedAndComeBackAsTheyWere) {
  struct Case {
    std::string value;
    std::string cell;  // as the CSV holds it
  } cases[] = {
      {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
      {"+1 212 555 0100", "'+1 212 555 0100"},
      {"-1 CLUB", "'-1 CLUB"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"'=ALREADY", "''=ALREADY"},
      {"''-TWICE", "'''-TWICE"},
      {"'QUOTED", "'QUOTED"},
      {"A=B", "A=B"},
      {"PLAIN", "PLAIN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    SourceItem it;
    it.name = c.value;
    it.phones = {c.value};
    std::ostringstream out;
    writeItemsCsv({it}, out);
    EXPECT_NE(out.str().find("\r\n1," + c.cell + ","), std::string::npos) << out.str();
    const ContactFile back = readContacts(out.str());
    ASSERT_EQ(back.contacts.size(), 1U);
    // Our own CSV's name column is the name as the edition files it.
    EXPECT_EQ(back.contacts[0].sortName, c.value);
    ASSERT_EQ(back.contacts[0].phones.size(), 1U);
    EXPECT_EQ(back.contacts[0].phones[0].number, c.value);
  }
}

}  // namespace
}  // namespace kvmr::tool
