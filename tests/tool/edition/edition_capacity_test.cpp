// A large edition fitted into the browser's tables: full keywords split, geo rows merged into
// their states, name beginnings chosen; and a real-sized address book through import, build,
// check and the browser, nothing left out.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "modes/name_mode.hpp"
#include "run/edition_reading.hpp"
#include "run/program.hpp"
#include "store/store.hpp"
#include "support/tool_fixtures.hpp"
#include "tool/edition/build.hpp"
#include "tool/edition/capacity.hpp"
#include "tool/edition/opened_edition.hpp"
#include "tool/edition/source.hpp"
#include "tool/tool.hpp"

namespace kvmr::tool {
namespace {

SourceItem named(const std::string& name, std::vector<std::string> keywords) {
  static int line = 0;
  SourceItem it;
  it.line = ++line;
  it.name = name;
  it.keywords = std::move(keywords);
  return it;
}

std::map<std::string, long> keywordCounts(const std::vector<SourceItem>& items) {
  std::map<std::string, long> counts;
  for (const auto& it : items)
    for (const auto& k : it.keywords) ++counts[k];
  return counts;
}

TEST(KeywordSplit, AFullKeywordIsFiledByFirstLetter) {
  std::vector<SourceItem> items;
  for (int i = 0; i < 1500; ++i) items.push_back(named("ADAMS " + std::to_string(i), {"K", "X"}));
  for (int i = 0; i < 700; ++i) items.push_back(named("baker " + std::to_string(i), {"X", "K"}));
  for (int i = 0; i < 51; ++i) items.push_back(named("3M " + std::to_string(i), {"K"}));
  std::vector<Problem> problems;
  const std::vector<std::string> said = splitFullKeywords(items, problems);
  EXPECT_TRUE(problems.empty());
  ASSERT_EQ(said.size(), 1U);
  EXPECT_EQ(said[0],
            "keyword K names 2,251 items, more than the 2,250 one keyword holds: filed by the "
            "first letter of each name under 3 keywords, K-0 to K-B");
  EXPECT_EQ(keywordCounts(items),
            (std::map<std::string, long>{{"K-0", 51}, {"K-A", 1500}, {"K-B", 700}, {"X", 2200}}));
  // In its place among the item's keywords; small letters filed as capitals.
  EXPECT_EQ(items[1500].keywords, (std::vector<std::string>{"X", "K-B"}));
  EXPECT_EQ(items[0].keywords, (std::vector<std::string>{"K-A", "X"}));

  // A keyword that fits is left alone, however many there are.
  items.resize(2250);
  for (auto& it : items) it.keywords = {"K"};
  EXPECT_TRUE(splitFullKeywords(items, problems).empty());
  EXPECT_EQ(keywordCounts(items), (std::map<std::string, long>{{"K", 2250}}));
}

TEST(KeywordSplit, ALetterTooFullIsFiledInPartsInNameOrder) {
  // 4,600 names with S, given backwards: three parts of at most 1,534 names each. The
  // keyword is cut so that the longest new one keeps to 24 characters.
  const std::string keyword = "ABCDEFGHIJKLMNOPQRSTUVWX";
  std::vector<SourceItem> items;
  for (int i = 4599; i >= 0; --i)
    items.push_back(named("S" + std::to_string(10000 + i), {keyword}));
  std::vector<Problem> problems;
  splitFullKeywords(items, problems);
  EXPECT_TRUE(problems.empty());
  const std::string base = keyword.substr(0, 21);
  EXPECT_EQ(keywordCounts(items),
            (std::map<std::string, long>{
                {base + "-S1", 1534}, {base + "-S2", 1534}, {base + "-S3", 1532}}));
  EXPECT_EQ(items.back().keywords[0], base + "-S1");  // S10000, the first name
  EXPECT_EQ(items.front().keywords[0], base + "-S3");
}

TEST(KeywordSplit, ANameTakenAlreadyIsAProblem) {
  std::vector<SourceItem> items;
  for (int i = 0; i < 2251; ++i)
    items.push_back(named((i % 2 ? "A" : "B") + std::to_string(i), {"CONTACT"}));
  items.push_back(named("OTHER", {"CONTACT-A"}));
  std::vector<Problem> problems;
  EXPECT_TRUE(splitFullKeywords(items, problems).empty());
  ASSERT_EQ(problems.size(), 1U);
  EXPECT_EQ(problems[0].line, items[2250].line);
  EXPECT_NE(problems[0].message.find("names 2,251 items, more than the 2,250 one keyword holds, "
                                     "and CONTACT-A, a keyword it would be split into, is taken "
                                     "already: rename"),
            std::string::npos)
      << problems[0].message;
  EXPECT_EQ(keywordCounts(items)["CONTACT"], 2251);
}

// Geo rows: a state with `scfs` SCF rows of `each` items, from item `first` on.
void addState(std::vector<BuiltGeoRow>& rows, const std::string& state, int scfs, int each,
              int& first) {
  rows.push_back({state, first});
  for (int s = 0; s < scfs; ++s) {
    rows.push_back({std::to_string(100 + s), first});
    first += each;
  }
}

TEST(ScfMerge, StatesWithTheFewestItemsPerScfGiveUpTheirRows) {
  // 3 states, 905 SCF rows, a country and the "." row: 910 rows, 10 too many. BB and CC
  // hold one item per SCF; BB comes first, and its 100 rows are enough.
  std::vector<BuiltGeoRow> rows;
  int first = 1;
  addState(rows, "AA", 800, 10, first);
  addState(rows, "BB", 100, 1, first);
  addState(rows, "CC", 5, 1, first);
  rows.push_back({"CANADA", first++});
  rows.push_back({".", first++});
  std::vector<Problem> problems;
  const auto said = mergeScfRows(rows, first - 1, problems);
  EXPECT_TRUE(problems.empty());
  ASSERT_EQ(said.size(), 1U);
  EXPECT_EQ(said[0],
            "910 geo rows, more than the 900 the browser keeps: 1 state whose SCFs hold the "
            "fewest items each have their SCF rows counted under the state's row (BB)");
  ASSERT_EQ(rows.size(), 810U);
  EXPECT_EQ(rows[801].code, "BB");
  EXPECT_EQ(rows[802].code, "CC");  // BB's items count under BB alone
  EXPECT_EQ(rows[803].code, "100");
  EXPECT_EQ(rows[802].firstItem, 8101);

  // Rows that fit are left as they are.
  std::vector<BuiltGeoRow> few = {{"MA", 1}, {"010", 1}, {"CANADA", 2}};
  EXPECT_TRUE(mergeScfRows(few, 2, problems).empty());
  EXPECT_EQ(few.size(), 3U);
}

TEST(NamePrefixes, TheFirstOfEveryLetterAndTheFullestAreKept) {
  // 26 letters with 24 second letters each: 624 beginnings, 125 too many. Those with a
  // second letter past M begin one name, the others ten; Z's begin one name each.
  std::vector<std::pair<std::string, long>> prefixes;
  for (char a = 'A'; a <= 'Z'; ++a)
    for (char b = 'A'; b < 'A' + 24; ++b)
      prefixes.push_back({std::string{a, b}, a == 'Z' || b > 'M' ? 1 : 10});
  const auto said = keepNamePrefixes(prefixes, 499);
  ASSERT_EQ(said.size(), 1U);
  EXPECT_NE(said[0].find("624 name beginnings, more than the 499"), std::string::npos);
  ASSERT_EQ(prefixes.size(), 499U);
  std::set<char> letters;
  for (size_t i = 0; i < prefixes.size(); ++i) {
    letters.insert(prefixes[i].first[0]);
    if (i > 0) {
      EXPECT_LT(prefixes[i - 1].first, prefixes[i].first);
    }
  }
  EXPECT_EQ(letters.size(), 26U);
  // 25 letters x 13 of ten names, "ZA" as Z's first: 326; the other 173 are the first
  // beginnings of one name.
  long ten = 0;
  for (const auto& p : prefixes) ten += p.second == 10;
  EXPECT_EQ(ten, 325);
  EXPECT_EQ(prefixes.back().first, "ZA");
}

TEST(NamePrefixes, EveryNameUnderTheLastKeyIsFound) {
  // The browser takes the last loaded key to begin at the last name: "ZB" begins two, so
  // the last name closes the keys and ZB ONE can still be found.
  const std::string source =
      "item\nname: ALPHA\nkeywords: K\nend\nitem\nname: ZB TWO\nkeywords: K\nend\n"
      "item\nname: ZB ONE\nkeywords: K\nend\nitem\nname: ZA\nkeywords: K\nend\n";
  test::BuiltFolder b(source);
  ASSERT_EQ(b.problems, "");
  EXPECT_EQ(b.tables.namePrefixRows,
            (std::vector<std::string>{"\"AL\",1", "\"ZA\",2", "\"ZB\",3", "\"ZB TWO\",4"}));
  test::Harness h(b.dir.str(), &b.tables);
  openDatabase(h.p());
  for (const char* name : {"ALPHA", "ZA", "ZB ONE", "ZB TWO"}) {
    findName(h.p(), name);
    EXPECT_EQ(h.p().state.nameBoxText, name);
  }
  // One name under the last key needs nothing more.
  test::BuiltFolder one("item\nname: ALPHA\nkeywords: K\nend\nitem\nname: ZB\nkeywords: K\nend\n");
  EXPECT_EQ(one.tables.namePrefixRows, (std::vector<std::string>{"\"AL\",1", "\"ZB\",2"}));
}

// --- A real-sized address book ---------------------------------------------------------

// The US states with their SCFs (the first three ZIP digits), in ZIP order: 977 SCFs.
const struct {
  const char* state;
  int first, last;
} kScfRanges[] = {
    {"MA", 10, 27},   {"RI", 28, 29},   {"NH", 30, 38},   {"ME", 39, 49},   {"VT", 50, 59},
    {"CT", 60, 69},   {"NJ", 70, 89},   {"NY", 100, 149}, {"PA", 150, 196}, {"DE", 197, 199},
    {"DC", 200, 205}, {"MD", 206, 219}, {"VA", 220, 246}, {"WV", 247, 268}, {"NC", 270, 289},
    {"SC", 290, 299}, {"GA", 300, 319}, {"FL", 320, 349}, {"AL", 350, 369}, {"TN", 370, 385},
    {"MS", 386, 397}, {"KY", 400, 427}, {"OH", 430, 458}, {"IN", 460, 479}, {"MI", 480, 499},
    {"IA", 500, 528}, {"WI", 530, 549}, {"MN", 550, 567}, {"SD", 570, 577}, {"ND", 580, 588},
    {"MT", 590, 599}, {"IL", 600, 629}, {"MO", 630, 658}, {"KS", 660, 679}, {"NE", 680, 693},
    {"LA", 700, 714}, {"AR", 716, 729}, {"OK", 730, 749}, {"TX", 750, 799}, {"CO", 800, 816},
    {"WY", 820, 831}, {"ID", 832, 838}, {"UT", 840, 847}, {"AZ", 850, 865}, {"NM", 870, 884},
    {"NV", 889, 898}, {"CA", 900, 961}, {"HI", 967, 968}, {"OR", 970, 979}, {"WA", 980, 994},
    {"AK", 995, 999},
};

// 20,000 vCards: 90 % in the US, over every SCF; 5 % abroad; 5 % without an address; 30 %
// without categories, and FRIENDS on half of the others; names from random letters, so
// that they begin in more than 600 ways.
std::string bigAddressBook(int& scfCount) {
  std::vector<std::pair<std::string, int>> scfs;  // state, SCF
  for (const auto& r : kScfRanges)
    for (int s = r.first; s <= r.last; ++s) scfs.push_back({r.state, s});
  scfCount = static_cast<int>(scfs.size());
  const char* const countries[] = {"Germany", "France", "Canada", "United Kingdom", "Japan"};
  const char* const categories[] = {"Family", "Work", "Club", "School", "Neighbours"};
  std::mt19937 random(16);
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  std::string book;
  for (int i = 0; i < 20000; ++i) {
    std::string first{static_cast<char>('A' + pick(26)), static_cast<char>('a' + pick(26))};
    first += "ndra";
    const std::string name = first + " Smith" + std::to_string(i);
    book += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name + "\r\nUID:u" + std::to_string(i) + "\r\n";
    const size_t where = pick(100);
    char number[8];
    if (where < 90) {
      const auto& [state, scf] = scfs[static_cast<size_t>(i) % scfs.size()];
      std::snprintf(number, sizeof number, "%03d%02d", scf, static_cast<int>(pick(100)));
      book += "ADR;TYPE=HOME:;;" + std::to_string(i) + " Main St;Town;" + state + ";" + number +
              ";USA\r\n";
    } else if (where < 95) {
      book += "ADR:;;Hauptstr. 1;City;;12345;" + std::string(countries[pick(5)]) + "\r\n";
    }
    book += "TEL;TYPE=CELL:617-555-" + std::to_string(1000 + i % 9000) + "\r\n";
    if (pick(10) >= 3) {
      std::string cats = pick(2) ? "Friends," : "";
      cats += categories[pick(5)];
      book += "CATEGORIES:" + cats + "\r\n";
    }
    book += "END:VCARD\r\n";
  }
  return book;
}

int tool(const std::vector<std::string>& args, std::string& said) {
  std::ostringstream out, err;
  const int status = runTool(args, out, err);
  said = out.str() + err.str();
  return status;
}

TEST(RealSizedBook, TwentyThousandContactsFitEveryTable) {
  test::TempDir dir;
  int scfCount = 0;
  test::writeFile(dir.path() / "book.vcf", bigAddressBook(scfCount));
  ASSERT_GT(scfCount, 900);
  const std::string source = (dir.path() / "mine.txt").string();
  const std::string edition = (dir.path() / "mine").string();
  std::string said;
  ASSERT_EQ(tool({"import", (dir.path() / "book.vcf").string(), "--out", source}, said), 0)
      << said.substr(said.size() > 3000 ? said.size() - 3000 : 0);
  EXPECT_NE(said.find("imported 20000 of 20000 contacts"), std::string::npos);
  for (const char* rule :
       {"when built: keyword CONTACT names", "when built: keyword FRIENDS names",
        "geo rows, more than the 900 the browser keeps", "name beginnings, more than the 498"})
    EXPECT_NE(said.find(rule), std::string::npos) << rule;

  ASSERT_EQ(tool({"build", source, "--out", edition, "--date", "2026-12-24"}, said), 0) << said;
  EXPECT_NE(said.find("built 20,000 items"), std::string::npos) << said;
  ASSERT_EQ(tool({"check", edition}, said), 0) << said.substr(0, 3000);

  // The browser's view: every table within its room, every item filed under its keywords
  // and reached by its geo row, and every name found by NAME mode's search.
  CarriedFolder folder;
  const CarriedEdition& carried = carriedTables(edition, nullptr, folder);
  OpenedEdition opened;
  std::vector<std::string> tableProblems;
  openEdition(edition, carried, opened, tableProblems);
  ASSERT_TRUE(tableProblems.empty());
  const Tables& t = opened.store.tables;
  ASSERT_EQ(opened.store.itemCount, 20000);
  EXPECT_LE(t.keywordCount(), kKeywordCapacity);
  EXPECT_LE(t.geoEntryCount() + 1, kGeoCapacity);  // and the "." row
  EXPECT_LE(t.namePrefixCount(), kNamePrefixCapacity - 1);
  long filed = 0;
  std::set<std::string> keywords;
  for (int row = 1; row <= t.keywordCount(); ++row) {
    std::string problem;
    const auto list = keywordItems(opened, row, problem);
    EXPECT_EQ(problem, "") << t.keyword(row).keyword;
    EXPECT_LE(list.size(), static_cast<size_t>(kKeywordItemsCapacity));
    filed += static_cast<long>(list.size());
    keywords.insert(t.keyword(row).keyword);
  }
  EXPECT_TRUE(keywords.count("CONTACT-A") && keywords.count("FRIENDS-Z"));
  EXPECT_FALSE(keywords.count("CONTACT") || keywords.count("FRIENDS"));
  EXPECT_GT(filed, 20000);
  int states = 0, scfRows = 0;
  for (const auto& g : t.geo) {
    states += isStateCode(g.code);
    scfRows += isScfCode(g.code);
  }
  EXPECT_EQ(states, 51);
  EXPECT_LT(scfRows, scfCount);
  EXPECT_GT(scfRows, 700);

  test::Harness h(edition, nullptr);
  Program& p = h.p();
  p.edition = &carried;
  openDatabase(p);
  for (int position = 1; position <= 20000; position += 37) {
    p.state.namePosition = position;
    readItemAtNamePosition(p);
    const std::string name = p.state.nameBoxText;
    findName(p, name);
    EXPECT_EQ(p.state.nameBoxText, name) << position;
  }

  // The edition's own source builds it again, byte for byte.
  ASSERT_EQ(tool({"dump", edition, "--format", "items"}, said), 0);
  test::writeFile(dir.path() / "again.txt", said);
  const std::string again = (dir.path() / "again").string();
  ASSERT_EQ(
      tool({"build", (dir.path() / "again.txt").string(), "--out", again, "--date", "2026-12-24"},
           said),
      0)
      << said;
  for (const char* f : {"KVMR.CDB", "KVMR.RP", "KVMR.KP", "KVMR.NP", "tables.txt", "date.txt"})
    EXPECT_EQ(test::readFile(dir.path() / "again" / f), test::readFile(dir.path() / "mine" / f))
        << f;
}

}  // namespace
}  // namespace kvmr::tool
