// The query for mail readers: a first line of its own, then address TAB name TAB location for
// each e-mail address of each item holding the text, found as ITEM mode's find finds it.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "modes/item_mode.hpp"
#include "support/sample_fixture.hpp"
#include "support/tool_fixtures.hpp"
#include "text/fold.hpp"
#include "tool/tool.hpp"

namespace kvmr::tool {
namespace {

using test::BuiltFolder;

// 1 BOB STONE (MA, two addresses), 2 ANNA MUELLER (Germany, one), 3 CARL NOMAIL (no
// address, no e-mail), 4 DORA WEST (no address, one e-mail), 5 YULIYA SHCHUKINA (as the
// import spells a Cyrillic name).
const char* const kMailSource = R"(item
name: BOB STONE
line: 1 ELM ST
city: SPRINGFIELD
state: MA
zip: 01103
phone: 413 555 0100
phone: bob@work.example (WORK)
phone: bob@home.example
keywords: WORK CHESS
end

item
name: ANNA MUELLER
line: GROSSE STRASSE 10
line: 80331 MUENCHEN
country: GERMANY
phone: +49 89 1234 (CELL)
phone: anna@example.de
keywords: FRIENDS CHESS
end

item
name: CARL NOMAIL
phone: 555 0199
keywords: FRIENDS
end

item
name: DORA WEST
phone: dora@west.example (HOME)
keywords: FRIENDS
end

item
name: YULIYA SHCHUKINA
phone: yuliya@example.ru
keywords: WORK
end
)";

const BuiltFolder& mail() {
  static const BuiltFolder built(kMailSource);
  return built;
}

struct Answer {
  int status = 0;
  std::string out, err;
};

Answer query(std::vector<std::string> words) {
  words.insert(words.begin(), {"query", mail().dir.str()});
  Answer a;
  std::ostringstream out, err;
  a.status = runTool(words, out, err);
  a.out = out.str();
  a.err = err.str();
  return a;
}

std::vector<std::string> split(const std::string& text, char at) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, at)) parts.push_back(part);
  return parts;
}

using Fields = std::vector<std::string>;  // address, name, location

TEST(Query, MailReaderLinesFieldByField) {
  ASSERT_EQ(mail().problems, "");
  struct Case {
    std::string text;
    int status;
    std::string heading;
    std::vector<Fields> lines;
  } cases[] = {
      {"stone",
       0,
       "2 e-mail addresses of 1 item holding stone",
       {{"bob@work.example", "BOB STONE", "SPRINGFIELD, MA 01103"},
        {"bob@home.example", "BOB STONE", "SPRINGFIELD, MA 01103"}}},
      // An address keeps its small letters; the find folds both sides.
      {"EXAMPLE.DE",
       0,
       "1 e-mail address of 1 item holding EXAMPLE.DE",
       {{"anna@example.de", "ANNA MUELLER", "GERMANY"}}},
      // Any text of the item counts, a keyword too; an item without an address has an empty
      // location, and one without an e-mail address gives no line.
      {"Friends",
       0,
       "2 e-mail addresses of 2 items holding Friends (1 more item without one)",
       {{"anna@example.de", "ANNA MUELLER", "GERMANY"}, {"dora@west.example", "DORA WEST", ""}}},
      {"  chess ",
       0,
       "3 e-mail addresses of 2 items holding   chess ",
       {{"bob@work.example", "BOB STONE", "SPRINGFIELD, MA 01103"},
        {"bob@home.example", "BOB STONE", "SPRINGFIELD, MA 01103"},
        {"anna@example.de", "ANNA MUELLER", "GERMANY"}}},
      {"nomail", 1, "1 item holds nomail, none with an e-mail address", {}},
      {"zebra", 1, "no item holds zebra", {}},
      // Typed letters with marks are spelled as the items spell them.
      {"m\xc3\xbcller",
       0,
       "1 e-mail address of 1 item holding m\xc3\xbcller",
       {{"anna@example.de", "ANNA MUELLER", "GERMANY"}}},
      {"Stra\xc3\x9f"
       "e",
       0,
       "1 e-mail address of 1 item holding Stra\xc3\x9f"
       "e",
       {{"anna@example.de", "ANNA MUELLER", "GERMANY"}}},
      // Letters the code page lacks are spelled in Latin letters, as the import spells them.
      {"Щукина",
       0,
       "1 e-mail address of 1 item holding Щукина",
       {{"yuliya@example.ru", "YULIYA SHCHUKINA", ""}}},
      {"shchukina",
       0,
       "1 e-mail address of 1 item holding shchukina",
       {{"yuliya@example.ru", "YULIYA SHCHUKINA", ""}}},
      // What no item can hold is in none: an answer for the mail reader, not a wrong command.
      {"\xe2\x98\x83", 1, "no item holds \xe2\x98\x83", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Answer a = query({c.text});
    EXPECT_EQ(a.status, c.status);
    EXPECT_EQ(a.err, "");
    const std::vector<std::string> lines = split(a.out, '\n');
    EXPECT_EQ(lines.empty() ? "" : lines[0], c.heading);
    if (lines.size() != c.lines.size() + 1) {
      ADD_FAILURE() << "lines:\n" << a.out;
      continue;
    }
    for (size_t i = 0; i < c.lines.size(); ++i) {
      // Three fields, the last one possibly empty: getline drops an empty last part.
      Fields fields = split(lines[i + 1], '\t');
      if (lines[i + 1].ends_with('\t')) fields.push_back("");
      EXPECT_EQ(fields, c.lines[i]) << lines[i + 1];
    }
  }
}

TEST(Query, AddressesAloneForReadersThatTakeEveryLine) {
  const Answer a = query({"chess", "--format", "addresses"});
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(a.out,
            "bob@work.example\tBOB STONE\tSPRINGFIELD, MA 01103\n"
            "bob@home.example\tBOB STONE\tSPRINGFIELD, MA 01103\n"
            "anna@example.de\tANNA MUELLER\tGERMANY\n");
  const Answer none = query({"zebra", "--format=addresses"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
}

std::vector<std::string> namesInJson(const std::string& json) {
  std::vector<std::string> names;
  for (const auto& item : nlohmann::json::parse(json)) names.push_back(item["name"]);
  return names;
}

TEST(Query, WholeItemsInTheDumpFormatsWithTheSelections) {
  struct Case {
    std::vector<std::string> words;
    int status;
    std::vector<std::string> names;
  } cases[] = {
      {{"friends", "--format", "json"}, 0, {"ANNA MUELLER", "CARL NOMAIL", "DORA WEST"}},
      // The selections narrow what the text found; --find must hold as well as the text.
      {{"friends", "--format", "json", "--keyword", "chess"}, 0, {"ANNA MUELLER"}},
      {{"friends", "--format", "json", "--find", "west", "--find", "nomail"},
       0,
       {"CARL NOMAIL", "DORA WEST"}},
      {{"friends", "--format", "json", "--order", "name"},
       0,
       {"ANNA MUELLER", "CARL NOMAIL", "DORA WEST"}},
      {{"chess", "--format", "json", "--geo", "MA"}, 0, {"BOB STONE"}},
      {{"zebra", "--format", "json"}, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words[0] + " " + c.words.back());
    const Answer a = query(c.words);
    EXPECT_EQ(a.status, c.status) << a.err;
    EXPECT_EQ(namesInJson(a.out), c.names);
  }
  const Answer text = query({"west", "--format", "text"});
  EXPECT_EQ(text.out,
            "item 4: DORA WEST\n  location: none\n  keywords: FRIENDS\n  | DORA WEST\n  |\n"
            "  | dora@west.example (HOME)\n  |\n  | FRIENDS\n\n");
  const Answer vcard = query({"west", "--format", "vcard"});
  EXPECT_NE(vcard.out.find("EMAIL;TYPE=home:dora@west.example\r\n"), std::string::npos)
      << vcard.out;
  EXPECT_EQ(query({"zebra", "--format", "text"}).err, "kvmr-edition: no item holds zebra\n");
}

// The cards are read only for the items a query finds, but a cards file that is not the one
// the stamp names is refused whether the query finds anything or not.
TEST(Query, CardsThatAreNotTheStampsAreRefusedFoundOrNot) {
  struct Case {
    const char* what;
    void (*harm)(const std::filesystem::path& cards);
  } cases[] = {
      {"a byte changed",
       [](const std::filesystem::path& p) {
         std::string t = test::readFile(p);
         t[t.size() / 2] = t[t.size() / 2] == 'x' ? 'y' : 'x';
         test::writeFile(p, t);
       }},
      {"cut short",
       [](const std::filesystem::path& p) {
         std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
       }},
      {"gone", [](const std::filesystem::path& p) { std::filesystem::remove(p); }},
  };
  for (const Case& c : cases) {
    for (const char* text : {"BOB", "ZEBRA"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + text);
      const test::TempDir copy;
      std::filesystem::copy(mail().dir.path(), copy.path(),
                            std::filesystem::copy_options::recursive);
      c.harm(copy.path() / "cards.txt");
      std::ostringstream out, err;
      EXPECT_EQ(runTool({"query", copy.str(), text}, out, err), 1);
      EXPECT_EQ(out.str(), "");
      EXPECT_NE(err.str().find("do not belong to its database files: cards.txt"), std::string::npos)
          << err.str();
    }
  }
}

TEST(Query, WrongWordsAreUsageErrors) {
  struct Case {
    std::vector<std::string> words;
    std::string said;
  } cases[] = {
      {{"query"}, "query takes TEXT"},
      {{"query", "DIR", "a", "b"}, "query takes TEXT"},
      {{"query", "DIR", "  "}, "query needs a TEXT that is not blank"},
      {{"query", "DIR", "x", "--format", "pdf"}, "unknown format pdf"},
      {{"query", "DIR", "x", "--order", "zip"}, "unknown order zip"},
  };
  for (const auto& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(runTool(c.words, out, err), 2);
    EXPECT_NE(err.str().find(c.said), std::string::npos) << err.str();
  }
  std::ostringstream out, err;
  EXPECT_EQ(runTool({"query", "/nonexistent/edition", "x"}, out, err), 1);
  EXPECT_EQ(err.str(), "kvmr-edition: /nonexistent/edition: no such folder\n");
}

// The query finds what ITEM mode's find finds, text by text, on the sample edition.
class QueryOnTheSample : public test::SampleTest {};

TEST_F(QueryOnTheSample, FindsTheItemsItemModesFindFinds) {
  for (const std::string typed : {"db", "Convention", "ma 01", "(413)", "zz", "ER*"}) {
    std::set<int> found;
    const std::string folded = trimSpaces(foldFindCase(typed));
    for (int from = 0, item; (item = findItemHolding(p(), from, folded)) > from; from = item)
      found.insert(item);
    std::ostringstream out, err;
    runTool({"query", test::sampleEditionDir(), typed, "--format", "csv"}, out, err);
    std::set<int> queried;
    const std::vector<std::string> rows = split(out.str(), '\n');
    for (size_t i = 1; i < rows.size(); ++i) queried.insert(std::stoi(rows[i]));
    EXPECT_EQ(queried, found) << typed;
  }
}

}  // namespace
}  // namespace kvmr::tool
