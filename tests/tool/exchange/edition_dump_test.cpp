/*
 * Checks what a dump of an edition folder holds in several formats, and how the dump command
 * answers. Some tests build a folder from source text and read its carried tables back before
 * calling dumpEdition; one small folder is shared between tests. Two others write the item data
 * directly and pass tables made on the spot, which lets them try bytes that a normal build would
 * not give. The last test goes through runTool, so that arguments, exit status and messages are
 * covered too.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "support/tool_fixtures.hpp"
#include "tool/exchange/dump.hpp"
#include "tool/tool.hpp"

namespace kvmr::tool {
namespace {

using test::BuiltFolder;

// A fatal ASSERT cannot stand in a function that returns a value, so a reported problem marks the
// test as failed and the text still comes back.
std::string dumped(const BuiltFolder& b, DumpFormat format) {
  CarriedFolder carried;
  readCarriedFolder(b.dir.str(), carried);
  std::ostringstream out;
  EXPECT_EQ(dumpEdition(b.dir.str(), carried.edition, format, out), std::vector<std::string>{});
  return out.str();
}

// Built on the first call and kept for the rest of the run, so tests must leave the folder
// unchanged. The callers first assert that problems is empty, which separates a failed build from
// a wrong dump.
const BuiltFolder& small() {
  static const BuiltFolder built(test::kSmallSource);
  return built;
}

TEST(EditionDump, TextShowsEveryItemWithLocationAndKeywords) {
  ASSERT_EQ(small().problems, "");
  const std::string text = dumped(small(), DumpFormat::kText);
  // The 010 is the start of the zip 01002. The keywords line is alphabetical while the item's own
  // last line has DB first, and an empty line is a bar with no space after it.
  EXPECT_NE(text.find("item 1: ZETA BOOKS\n"
                      "  location: MA 010\n"
                      "  keywords: BOOKS DB ZINES\n"
                      "  | ZETA BOOKS\n"
                      "  | 1 FIRST ST\n"
                      "  | AMHERST, MA 01002\n"
                      "  |\n"
                      "  | (413) 555-0101\n"
                      "  |\n"
                      "  | DB BOOKS ZINES\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("item 7: SNOW CON\n  location: CANADA\n  keywords: ART DB\n"),
            std::string::npos);
  EXPECT_NE(text.find("item 9: MAIL DROP\n  location: none\n"), std::string::npos);
  EXPECT_NE(text.find("item 10: BETA\n"), std::string::npos);
}

TEST(EditionDump, CsvHasAColumnPerFieldAndQuotesCommasAndQuotes) {
  BuiltFolder b(
      "item\nname: SMITH, JONES & \"PARTNERS\"\nline: 1 ST\nline: FLOOR 2\ncity: X\nstate: MA\n"
      "zip: 01002\nphone: 1\nphone: 2 (FAX)\nkeywords: DB A,B\nend\n"
      "item\nname: ABROAD\nline: 9 WAY\ncountry: CANADA\nkeywords: DB\nend\n"
      "item\nname: PLAIN\nkeywords: DB\nend\n");
  ASSERT_EQ(b.problems, "");
  const std::string csv = dumped(b, DumpFormat::kCsv);
  // A row of the fixed header's 29 columns: the cells given by their places, the rest empty.
  auto row = [](std::vector<std::pair<int, std::string>> cells) {
    // Places count from 0: number is 0, city 7 and keywords 28, the last. Nothing is quoted here,
    // so cells must be given just as the file holds them, quotes included.
    std::vector<std::string> all(29);
    for (auto& [at, text] : cells) all[at] = text;
    std::string line;
    for (size_t i = 0; i < all.size(); ++i) line += (i ? "," : "") + all[i];
    return line + "\r\n";
  };
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
            "number,name,organization,line 1,line 2,line 3,line 4,city,state,zip,country,"
            "phone 1,phone 2,phone 3,phone 4,email 1,email 1 type,email 2,email 2 type,"
            "email 3,email 3 type,web 1,web 1 type,web 2,web 2 type,job title,nickname,note,"
            "keywords");
  // A comma or a quote in a cell puts quotes around it, and inner quotes are doubled. The phone 2
  // (FAX) keeps its kind in the cell because phones have no type column. The row in MA leaves the
  // country empty; of these three rows only the foreign one fills column 10.
  EXPECT_EQ(csv.substr(csv.find("\r\n") + 2),
            row({{0, "1"},
                 {1, "\"SMITH, JONES & \"\"PARTNERS\"\"\""},
                 {3, "1 ST"},
                 {4, "FLOOR 2"},
                 {7, "X"},
                 {8, "MA"},
                 {9, "01002"},
                 {11, "1"},
                 {12, "2 (FAX)"},
                 {28, "\"DB A,B\""}}) +
                // A foreign item's last line is its locality, in the city column.
                row({{0, "2"}, {1, "ABROAD"}, {7, "9 WAY"}, {10, "CANADA"}, {28, "DB"}}) +
                row({{0, "3"}, {1, "PLAIN"}, {28, "DB"}}));
}

TEST(EditionDump, JsonParsesBack) {
  ASSERT_EQ(small().problems, "");
  const auto all = nlohmann::json::parse(dumped(small(), DumpFormat::kJson));
  ASSERT_TRUE(all.is_array());
  ASSERT_EQ(all.size(), 10U);
  // Items come in the edition's order, so the item at index i has the number i + 1.
  EXPECT_EQ(all[0]["number"], 1);
  EXPECT_EQ(all[0]["name"], "ZETA BOOKS");
  EXPECT_EQ(all[0]["location"], (nlohmann::json{{"state", "MA"}, {"scf", "010"}}));
  EXPECT_EQ(all[0]["keywords"], (nlohmann::json{"BOOKS", "DB", "ZINES"}));
  EXPECT_EQ(all[0]["lines"][2], "AMHERST, MA 01002");
  EXPECT_EQ(all[5]["location"], (nlohmann::json{{"country", "AUSTRALIA"}}));
  EXPECT_TRUE(all[8]["location"].is_null());
  // The gap between the name and the keywords is kept as an empty string.
  EXPECT_EQ(all[9]["lines"], (nlohmann::json{"BETA", "", "DB"}));
}

TEST(EditionDump, BytesOfTheCodePageComeOutAsUtf8) {
  // A pair table that expands into CP437 letters above 127 and a control glyph: not what
  // the builder writes, but what a dump of any edition has to survive.
  test::TempDir dir;
  std::string pairs = test::defaultPairs();
  pairs[1] = '\x82';  // é
  pairs[2] = '\x01';  // ☺
  test::CarriedTables t{{"\"DB\",1,0"}, {"\"MA\",1"}, {"\"A\",1"}, pairs};
  // The byte 7b is expanded through the pair table, here into the two bytes set above at 1 and 2,
  // so the name should read CAF, then é, then the face.
  test::makeEdition({"CAF\x7b:DB"}).writeTo(dir.path());
  const std::string block = t.block();
  const CarriedEdition carried{block, pairs, 1, 1, 1};
  for (DumpFormat f : {DumpFormat::kText, DumpFormat::kCsv, DumpFormat::kJson}) {
    std::ostringstream out;
    EXPECT_EQ(dumpEdition(dir.str(), carried, f, out), std::vector<std::string>{});
    EXPECT_NE(out.str().find("CAF\xc3\xa9\xe2\x98\xba"), std::string::npos) << out.str();
  }
  std::ostringstream out;
  dumpEdition(dir.str(), carried, DumpFormat::kJson, out);
  // The text search above could be met by another field; parsing shows that the expansion reached
  // the name itself.
  EXPECT_EQ(nlohmann::json::parse(out.str())[0]["name"], "CAF\xc3\xa9\xe2\x98\xba");
}

TEST(EditionDump, NoFormatWritesAControlByteOfADamagedItem) {
  // What a damaged data file of an edition without a stamp reads as: ESC, BEL, BS, NUL, CR
  // and a line end inside an item's text.
  test::TempDir dir;
  const std::string pairs = test::defaultPairs();
  test::CarriedTables t{{"\"DB\",1,0"}, {"\"MA\",1"}, {"\"A\",1"}, pairs};
  test::makeEdition({std::string("A\x1b[2JB\x07\x08\0C\rD\nE*LINE\x1b:DB", 20)})
      .writeTo(dir.path());
  const std::string block = t.block();
  const CarriedEdition carried{block, pairs, 1, 1, 1};
  for (DumpFormat f : {DumpFormat::kText, DumpFormat::kCsv, DumpFormat::kJson, DumpFormat::kVcard,
                       DumpFormat::kVcard3, DumpFormat::kItems}) {
    SCOPED_TRACE(static_cast<int>(f));
    std::ostringstream out;
    // The problems returned are not checked in this loop, because the items format is expected to
    // report some, as the end of the test asserts.
    dumpEdition(dir.str(), carried, f, out);
    const std::string text = out.str();
    // An empty dump would pass the byte loop below without a single check.
    EXPECT_NE(text.find("A"), std::string::npos);
    for (size_t i = 0; i < text.size(); ++i) {
      // Where char is signed, UTF-8 bytes above 127 would be negative and count as below 32
      // without this cast.
      const auto c = static_cast<unsigned char>(text[i]);
      // A CR passes only with an LF right after it, so CSV and vCard line ends are accepted while
      // a lone CR from the item's text is not.
      const bool lineEnd = c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
      EXPECT_TRUE(c >= 32 || lineEnd) << "byte " << int(c) << " at " << i << " of\n" << text;
    }
  }
  // The source says where it cannot be built, and shows the bytes as the browser would.
  std::ostringstream out;
  EXPECT_FALSE(dumpEdition(dir.str(), carried, DumpFormat::kItems, out).empty());
  // In order, ESC shows as a left arrow, BEL as a bullet, BS as an inverse bullet, NUL as a space
  // and CR as an eighth note.
  EXPECT_NE(out.str().find("name: A\xe2\x86\x90[2JB\xe2\x80\xa2\xe2\x97\x98 C\xe2\x99\xaa"),
            std::string::npos)
      << out.str();
}

TEST(EditionDump, DumpCommand) {
  ASSERT_EQ(small().problems, "");
  const std::string dir = small().dir.str();
  // In these cases status 0 means a dump was written, 1 that a folder is not there, and 2 that the
  // command line itself is wrong.
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {{"dump", dir, "--tables", dir}, 0, "item 1: ZETA BOOKS"},
      {{"dump", dir, "--format", "csv", "--tables", dir}, 0, "number,name,organization,line 1,"},
      {{"dump", dir, "--format", "vcard", "--tables", dir}, 0, "BEGIN:VCARD\r\nVERSION:4.0"},
      {{"dump", dir, "--format", "items", "--tables", dir}, 0, "item\nname: ZETA BOOKS\n"},
      {{"dump", dir, "--format", "json", "--tables", dir}, 0, "\"number\": 1"},
      {{"dump", dir, "--format", "xml"}, 2, "unknown format xml"},
      {{"dump", dir, dir}, 2, "dump takes one DIR"},
      {{"dump", dir + "/nowhere", "--tables", dir}, 1, "/nowhere: no such folder"},
      {{"dump", dir, "--tables", dir + "/nowhere"}, 1, "/nowhere: no such folder"},
      {{"dump", dir, "--format=csv", "--tables=" + dir}, 0, "number,name,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    std::ostringstream out, err;
    EXPECT_EQ(runTool(c.args, out, err), c.status);
    // Both streams are searched as one, so the same table serves for dumps and for error messages.
    EXPECT_NE((out.str() + err.str()).find(c.says), std::string::npos) << out.str() << err.str();
  }
}

}  // namespace
}  // namespace kvmr::tool
