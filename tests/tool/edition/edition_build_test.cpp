#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "run/edition_reading.hpp"
#include "run/program.hpp"
#include "store/expansion.hpp"
#include "support/tool_fixtures.hpp"
#include "tool/edition/build.hpp"
#include "tool/edition/check.hpp"
#include "tool/edition/source.hpp"
#include "tool/tool.hpp"

namespace kvmr::tool {
namespace {

namespace fs = std::filesystem;
using test::BuiltFolder;
using test::Harness;
using test::kSmallSource;

std::vector<std::string> lines(const std::string& block) {
  std::vector<std::string> out;
  std::string row;
  for (char c : block) {
    if (c == '\r') {
      out.push_back(row);
      row.clear();
    } else {
      row += c;
    }
  }
  return out;
}

TEST(EditionBuild, TheSmallEditionsTables) {
  BuiltFolder b(kSmallSource);
  ASSERT_EQ(b.problems, "");
  EXPECT_EQ(b.edition.counts, "5 10 7\n");
  // Keywords with two items, many items, one item; the groups follow each other from 1.
  EXPECT_EQ(b.tables.keywordRows,
            (std::vector<std::string>{"\"ART\",4,-7", "\"BOOKS\",1,1", "\"DB\",1,3", "\"SOLO\",6,0",
                                      "\"ZINES\",1,-9"}));
  EXPECT_EQ(b.edition.kp, test::le16({2, -5, 2, 3, 4, 5, 6, 7, 8, 9, -10}));
  // A state row before its first SCF row, the same item; countries after; "." last.
  EXPECT_EQ(b.tables.geoRows,
            (std::vector<std::string>{"\"MA\",1", "\"010\",1", "\"021\",3", "\"RI\",4", "\"028\",4",
                                      "\"NY\",5", "\"100\",5", "\"AUSTRALIA\",6", "\"CANADA\",7",
                                      "\".\",9"}));
  // "F BOOKS" is filed under "F": a blank in second place is dropped.
  EXPECT_EQ(b.tables.namePrefixRows,
            (std::vector<std::string>{"\"AL\",1", "\"BE\",3", "\"F\",4", "\"MA\",5", "\"SM\",6",
                                      "\"SN\",9", "\"ZE\",10"}));
  EXPECT_EQ(b.edition.np, test::le16({8, 2, 10, 5, 9, 3, 4, 6, 7, 1}));
  EXPECT_EQ(b.edition.rp.size(), 40U);
  EXPECT_EQ(b.edition.tables.back(), '\x1a');
  EXPECT_EQ(lines(b.edition.tables).size(), 22U);
  EXPECT_EQ(b.edition.tables.find('\n'), std::string::npos);
  for (const char* f :
       {"KVMR.CDB", "KVMR.RP", "KVMR.KP", "KVMR.NP", "tables.txt", "pairs.bin", "counts.txt"})
    EXPECT_TRUE(fs::exists(b.dir.path() / f)) << f;
  EXPECT_EQ(test::readFile(b.dir.path() / "KVMR.NP"), b.edition.np);
}

TEST(EditionBuild, TheBrowserReadsBackWhatWasBuilt) {
  BuiltFolder b(kSmallSource);
  ASSERT_EQ(b.problems, "");
  const Source source = parseSource(kSmallSource);
  Harness h(b.dir.str(), &b.tables);
  Program& p = h.p();
  openDatabase(p);
  ASSERT_EQ(p.state.itemCount, 10);
  for (int n = 1; n <= 10; ++n) {
    p.state.requestedItem = n;
    readItem(p);
    EXPECT_EQ(p.state.itemText, itemText(source.items[static_cast<size_t>(n - 1)])) << n;
  }
  // Name order, and the closing row opening adds.
  std::string previous;
  for (int position = 1; position <= 10; ++position) {
    p.state.namePosition = position;
    readItemAtNamePosition(p);
    EXPECT_TRUE(sortsBefore(previous, p.state.nameBoxText)) << position;
    previous = p.state.nameBoxText;
  }
  EXPECT_EQ(p.store.tables.namePrefixCount(), 8);
  EXPECT_EQ(p.store.tables.namePrefix(8).key, "ZETA BOOKS");
  EXPECT_EQ(p.store.tables.geoEntryCount(), 9);
  EXPECT_EQ(p.store.tables.firstNonAddressItem, 9);
  EXPECT_EQ(p.store.tables.keyword(3).keyword, "DB");
  // The data file is the encoded texts and nothing else.
  EXPECT_EQ(static_cast<size_t>(p.store.dataFileLength), b.edition.cdb.size());
  EXPECT_LT(b.edition.cdb.size(), static_cast<size_t>(b.edition.expandedBytes));
}

TEST(EditionBuild, OutputIsReproducible) {
  BuiltFolder a(kSmallSource), b(kSmallSource);
  for (const char* f :
       {"KVMR.CDB", "KVMR.RP", "KVMR.KP", "KVMR.NP", "tables.txt", "pairs.bin", "counts.txt"})
    EXPECT_EQ(test::readFile(a.dir.path() / f), test::readFile(b.dir.path() / f)) << f;
}

TEST(EditionPairs, ChoosesFrequentPairsAndFillsTheTable) {
  const std::vector<Pair> pairs = choosePairs({"DB DB DB DB", "ABABAB"});
  ASSERT_EQ(pairs.size(), 132U);
  std::set<std::string> distinct;
  for (const Pair& p : pairs) {
    distinct.insert(std::string(p.data(), 2));
    EXPECT_GE(p[0], 32);
    EXPECT_LE(p[0], 89);
    EXPECT_GE(p[1], 32);
    EXPECT_LE(p[1], 89);
  }
  EXPECT_EQ(distinct.size(), 132U);
  EXPECT_EQ(std::string(pairs[0].data(), 2), "DB");  // 4 times, before "AB" 3 times
  // In "AAAA" only two "AA" can be covered, so "AA" (2) loses to "XY" (3).
  const std::vector<Pair> runs = choosePairs({"AAAA", "XYXYXY"});
  EXPECT_EQ(std::string(runs[0].data(), 2), "XY");
  EXPECT_EQ(std::string(runs[1].data(), 2), "AA");
}

// The choice as first written: count every text again each round, then cover the pair by
// rewriting the texts. Slow, but plainly right; the tool's choice must equal it.
std::vector<std::string> referencePairs(std::vector<std::string> work) {
  auto pairable = [](char c) { return c >= 32 && c <= 89; };
  std::vector<std::string> chosen;
  while (chosen.size() < 132) {
    std::map<std::string, long> counts;
    for (const auto& s : work) {
      bool previousCounted = false;
      for (size_t i = 0; i + 1 < s.size(); ++i) {
        if (!pairable(s[i]) || !pairable(s[i + 1])) {
          previousCounted = false;
        } else if (previousCounted && s[i] == s[i + 1] && s[i - 1] == s[i]) {
          previousCounted = false;
        } else {
          ++counts[s.substr(i, 2)];
          previousCounted = true;
        }
      }
    }
    std::string best;
    long most = 0;
    for (const auto& [pair, n] : counts)  // in byte order, so ties go to the lower pair
      if (n > most) most = n, best = pair;
    if (most == 0) break;
    chosen.push_back(best);
    for (auto& s : work) {
      std::string next;
      for (size_t i = 0; i < s.size(); ++i) {
        if (s.compare(i, 2, best) == 0) {
          next += '\x01';
          ++i;
        } else {
          next += s[i];
        }
      }
      s = next;
    }
  }
  return chosen;
}

TEST(EditionPairs, ChoiceEqualsCountingEveryRoundAgain) {
  // Runs of one character beside others, odd and even, at the ends of texts, split by
  // characters no pair holds ('Z' is 90, 'a' lowercase), and across texts.
  std::vector<std::vector<std::string>> cases = {
      {"AAAB", "BAAA", "ABBA", "AAAAA", "ABABAB"},
      {"AAAAAAB", "BAAAAAA", "XAAAX", "XAAAAX", "AA", "A"},
      {"ABZAB", "AaAB",
       "A\x7f"
       "B",
       "ZZZZ", "", "AB"},
      {"AAB", "AB", "BB", "BBBBBBBAAAAAAA", "ABBBA"},
      {"**:*:**", "  ::  ", "(123) 555-0100", "12 MAIN ST*SUITE 4"},
  };
  // And texts from a small alphabet, where the runs and neighbours meet in every way.
  std::uint32_t seed = 1992;
  for (int set = 0; set < 20; ++set) {
    std::vector<std::string> texts;
    for (int t = 0; t < 30; ++t) {
      std::string s;
      seed = seed * 1103515245u + 12345u;
      const int length = static_cast<int>(seed >> 16) % 40;
      for (int i = 0; i < length; ++i) {
        seed = seed * 1103515245u + 12345u;
        s += "ABCZ "[(seed >> 16) % (set % 2 == 0 ? 3 : 5)];
      }
      texts.push_back(s);
    }
    cases.push_back(texts);
  }
  for (const auto& texts : cases) {
    const std::vector<std::string> expected = referencePairs(texts);
    const std::vector<Pair> pairs = choosePairs(texts);
    ASSERT_EQ(pairs.size(), 132U);
    std::vector<std::string> got;
    for (size_t i = 0; i < expected.size(); ++i) got.emplace_back(pairs[i].data(), 2);
    EXPECT_EQ(got, expected) << "texts starting with '" << texts[0] << "'";
  }
}

TEST(EditionPairs, EncodingExpandsBackAndIsShortest) {
  std::vector<Pair> pairs = choosePairs({});
  pairs[0] = {'A', 'B'};
  pairs[1] = {'B', 'C'};
  pairs[2] = {'C', 'D'};
  std::string table;
  for (size_t i = 0; i < pairs.size(); ++i)
    table += std::string{static_cast<char>(123 + static_cast<int>(i)), pairs[i][0], pairs[i][1]};
  const PairTable expand = buildPairTable(table);
  struct Case {
    const char* text;
    size_t bytes;
  } cases[] = {
      {"ABCD", 2},  // AB CD, not A BC D
      {"BCD", 2},  {"A", 1}, {"", 0}, {"abcd", 4}, {"ABz:*AB", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string stored = encodeText(c.text, pairs);
    EXPECT_EQ(stored.size(), c.bytes);
    EXPECT_EQ(expandText(stored, expand), c.text);
  }
}

// An item in a US state, as a source record.
std::string usItem(const std::string& name, const std::string& state, const std::string& zip,
                   const std::string& keywords = "DB") {
  return "item\nname: " + name + "\ncity: C\nstate: " + state + "\nzip: " + zip +
         "\nkeywords: " + keywords + "\nend\n";
}
std::string foreignItem(const std::string& name, const std::string& country) {
  return "item\nname: " + name + "\ncountry: " + country + "\nkeywords: DB\nend\n";
}
std::string plainItem(const std::string& name) {
  return "item\nname: " + name + "\nkeywords: DB\nend\n";
}

TEST(EditionBuild, OrderProblemsNameTheItemsLine) {
  // A US record takes 7 lines; `line` is the offending item's "item" line. What sorting
  // cannot mend is a state whose ZIP codes lie among another state's.
  struct Case {
    std::string source;
    int line;
    const char* says;
  } cases[] = {
      {usItem("A", "MA", "01002") + usItem("B", "RI", "02801") + usItem("C", "MA", "02901"), 15,
       "state MA again"},
      {usItem("A", "MA", "02901") + usItem("B", "RI", "02902"), 8, "SCF 029"},
      {usItem("C", "MA", "02901") + usItem("B", "RI", "02801") + usItem("A", "MA", "01002"), 1,
       "state MA again"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const Source s = parseSource(c.source);
    ASSERT_TRUE(s.problems.empty());
    std::vector<Problem> problems;
    buildEdition(s.items, problems);
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems.front().line, c.line);
    EXPECT_NE(problems.front().message.find(c.says), std::string::npos) << problems.front().message;
  }
}

TEST(EditionBuild, ItemsAreStoredInEditionOrderStably) {
  // Any order in; out US by ZIP, then countries ascending, then no address, ties as given.
  const std::string shuffled = plainItem("P1") + foreignItem("F1", "CANADA") +
                               usItem("U3", "RI", "02801") + plainItem("P2") +
                               usItem("U1", "MA", "01002") + foreignItem("F2", "AUSTRALIA") +
                               usItem("U2", "MA", "01002") + foreignItem("F3", "CANADA");
  const std::string ordered = usItem("U1", "MA", "01002") + usItem("U2", "MA", "01002") +
                              usItem("U3", "RI", "02801") + foreignItem("F2", "AUSTRALIA") +
                              foreignItem("F1", "CANADA") + foreignItem("F3", "CANADA") +
                              plainItem("P1") + plainItem("P2");
  std::vector<Problem> problems;
  const BuiltEdition fromShuffled = buildEdition(parseSource(shuffled).items, problems);
  const BuiltEdition fromOrdered = buildEdition(parseSource(ordered).items, problems);
  ASSERT_TRUE(problems.empty()) << problems.front().message;
  for (const auto& [a, b] : {std::pair{&fromShuffled.cdb, &fromOrdered.cdb},
                             {&fromShuffled.rp, &fromOrdered.rp},
                             {&fromShuffled.kp, &fromOrdered.kp},
                             {&fromShuffled.np, &fromOrdered.np},
                             {&fromShuffled.tables, &fromOrdered.tables}})
    EXPECT_EQ(*a, *b);
  EXPECT_NE(fromOrdered.tables.find("\"MA\",1\r\"010\",1\r\"RI\",3\r\"028\",3\r"
                                    "\"AUSTRALIA\",4\r\"CANADA\",5\r\".\",7\r"),
            std::string::npos);
}

// Items made directly, for the capacities that need many of them.
std::vector<SourceItem> plainItems(int count) {
  std::vector<SourceItem> items(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    items[static_cast<size_t>(i)].line = i + 1;
    items[static_cast<size_t>(i)].name = "N" + std::to_string(100000 + i);
    items[static_cast<size_t>(i)].keywords = {"DB"};
  }
  return items;
}

std::string firstProblem(const std::vector<SourceItem>& items) {
  std::vector<Problem> problems;
  buildEdition(items, problems);
  return problems.empty() ? "" : std::to_string(problems[0].line) + ": " + problems[0].message;
}

TEST(EditionBuild, CapacitiesAreRefused) {
  EXPECT_NE(firstProblem({}).find("no items"), std::string::npos);
  EXPECT_EQ(firstProblem(plainItems(32768)).rfind("32768: more than 32,767 items", 0), 0U);

  {
    auto items = plainItems(1700);
    for (size_t i = 0; i < items.size(); ++i) items[i].keywords = {"K" + std::to_string(i)};
    EXPECT_NE(firstProblem(items).find("1,700 keywords; at most 1,699 fit: each distinct keyword "
                                       "takes a row, so use fewer of them"),
              std::string::npos);
    items.pop_back();
    EXPECT_EQ(firstProblem(items), "");
  }
  {
    // Countries, one item each: 901 geo rows, and no state to give up SCF rows.
    auto items = plainItems(901);
    for (size_t i = 0; i < items.size(); ++i) items[i].country = "C" + std::to_string(1000 + i);
    EXPECT_NE(firstProblem(items).find("901 geo rows, and still 901 with every state's SCFs "
                                       "counted under the state; at most 900 fit: each country "
                                       "takes a row"),
              std::string::npos)
        << firstProblem(items);
    items.pop_back();
    EXPECT_EQ(firstProblem(items), "");
    // The closing "." row counts as a row.
    items.push_back(plainItems(1)[0]);
    EXPECT_NE(firstProblem(items).find("901 geo rows"), std::string::npos);
  }
  {
    // Lower-case letters are never paired, so the stored text is as long as the text.
    auto items = plainItems(2);
    items[1].lines = {std::string(32767, 'q')};
    EXPECT_NE(firstProblem(items).find("2: the item's stored text is 32,7"), std::string::npos);
  }
  {
    auto items = plainItems(520);
    for (auto& it : items) it.lines = {std::string(32300, 'q')};
    EXPECT_NE(firstProblem(items).find("at most 16,777,216 can be addressed"), std::string::npos)
        << firstProblem(items);
  }
  {
    auto items = plainItems(1);
    items[0].lines.assign(97, "L");  // name + 97 lines + block end (2) + keywords = 100
    EXPECT_NE(firstProblem(items).find("shows 100 lines; at most 99"), std::string::npos);
    items[0].lines.pop_back();
    EXPECT_EQ(firstProblem(items), "");
  }
}

// An import asks the build only whether its items fit: it is told the same problems and
// notes as the build that makes the files, whether the pairs had to be chosen to know or not.
TEST(EditionBuild, ACheckTellsWhatTheBuildWould) {
  auto sharingAUid = plainItems(3);
  sharingAUid[1].uid = sharingAUid[2].uid = "same-uid";
  auto storedTooLong = plainItems(2);
  storedTooLong[1].lines = {std::string(32767, 'q')};
  auto dataTooLong = plainItems(520);
  for (auto& it : dataTooLong) it.lines = {std::string(32300, 'q')};
  auto fitsPaired = plainItems(520);  // longer than the data file until the pairs halve it
  for (auto& it : fitsPaired) {
    it.lines = {""};
    for (int i = 0; i < 16150; ++i) it.lines[0] += "AB";
  }
  const struct {
    const char* what;
    std::vector<SourceItem> items;
  } cases[] = {
      {"fits as it is, with a note", sharingAUid},
      {"a stored text too long", storedTooLong},
      {"a data file too long", dataTooLong},
      {"fits once paired", fitsPaired},
  };
  const auto told = [](const std::vector<Problem>& problems, const BuiltEdition& e) {
    std::string out;
    for (const auto& p : problems) out += std::to_string(p.line) + ": " + p.message + "\n";
    for (const auto& n : e.notes) out += "note: " + n + "\n";
    return out;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Problem> built, checked;
    const BuiltEdition files = buildEdition(c.items, built);
    const BuiltEdition check = buildEdition(c.items, checked, BuildFor::kCheck);
    EXPECT_EQ(told(checked, check), told(built, files));
    EXPECT_TRUE(check.cdb.empty());
  }
}

TEST(EditionTool, BuildCommand) {
  test::TempDir dir;
  test::writeFile(dir.path() / "good.txt", kSmallSource);
  test::writeFile(dir.path() / "bad.txt", "item\nname: A:B\nkeywords: DB\nend\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {{"build", (dir.path() / "good.txt").string(), "--out", (dir.path() / "out").string()},
       0,
       "built 10 items"},
      {{"build", (dir.path() / "bad.txt").string(), "--out", (dir.path() / "bad").string()},
       1,
       "bad.txt:2: \"name\" holds ':' inside a field"},
      {{"build", (dir.path() / "none.txt").string(), "--out", (dir.path() / "x").string()},
       1,
       "cannot read"},
      {{"build", (dir.path() / "good.txt").string(), "--out=" + (dir.path() / "eq").string()},
       0,
       "built 10 items"},
      {{"build", "--out", "x"}, 2, "one SOURCE"},
      {{"build", "a", "--out", "x", "--fast", "1"}, 2, "unknown option --fast"},
      {{"build", "a", "--out"}, 2, "needs a value"},
      {{"frobnicate"}, 2, "unknown command"},
      {{}, 2, "no command"},
      {{"--help"}, 0, "usage: kvmr-edition build"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    std::ostringstream out, err;
    EXPECT_EQ(runTool(c.args, out, err), c.status);
    EXPECT_NE((out.str() + err.str()).find(c.says), std::string::npos) << out.str() << err.str();
  }
  // A wrong word is followed by the forms of its own command only, so the reason stays in
  // sight above them.
  for (const char* command : {"build", "print"}) {
    std::ostringstream out, err;
    EXPECT_EQ(runTool({command, "--nonsense=1"}, out, err), 2);
    EXPECT_EQ(err.str().rfind("kvmr-edition: unknown option --nonsense\nusage: kvmr-edition " +
                                  std::string(command),
                              0),
              0U)
        << err.str();
    EXPECT_EQ(err.str().find("kvmr-edition merge"), std::string::npos) << err.str();
  }
  EXPECT_TRUE(fs::exists(dir.path() / "out" / "KVMR.CDB"));
  EXPECT_TRUE(fs::exists(dir.path() / "eq" / "KVMR.CDB"));
  EXPECT_FALSE(fs::exists(dir.path() / "bad"));
}

TEST(SampleEdition, RebuildsByteForByteFromItsSource) {
  const fs::path sample = test::sampleEditionDir();
  if (!fs::exists(sample / "items.txt")) GTEST_SKIP() << "editions/sample/items.txt is absent";
  test::TempDir out;
  std::ostringstream o, e;
  ASSERT_EQ(runTool({"build", (sample / "items.txt").string(), "--out", out.str(), "--date",
                     "1992-10-31"},
                    o, e),
            0)
      << e.str();
  // The sample carries its tables and its date, as every built edition does.
  for (const char* f : {"KVMR.CDB", "KVMR.RP", "KVMR.KP", "KVMR.NP", "tables.txt", "pairs.bin",
                        "counts.txt", "date.txt"})
    EXPECT_TRUE(test::readFile(out.path() / f) == test::readFile(sample / f)) << f;
  const fs::path data = fs::path(KVMR_SOURCE_DIR) / "data";
  for (const char* f : {"tables.txt", "pairs.bin", "counts.txt", "date.txt"})
    EXPECT_TRUE(test::readFile(out.path() / f) == test::readFile(data / f)) << f;
  const std::string counts = test::readFile(out.path() / "counts.txt");
  EXPECT_EQ(counts, "81 242 161\n");
  EXPECT_EQ(test::readFile(out.path() / "KVMR.RP").size(), 2156U);
  const std::string tables = test::readFile(out.path() / "tables.txt");
  EXPECT_EQ(std::count(tables.begin(), tables.end(), '\r'), 484);
  EXPECT_EQ(test::readFile(out.path() / "pairs.bin").size(), 396U);
  // The pair table earns its place: at most 70% of the texts' size.
  EXPECT_NE(o.str().find("built 539 items"), std::string::npos) << o.str();
  const auto at = o.str().find("the data file takes 32,682 bytes, ");
  ASSERT_NE(at, std::string::npos) << o.str();
  EXPECT_LE(std::stoi(o.str().substr(at + 34, 3)), 70) << o.str();
  EXPECT_NE(o.str().find("% of the items' 51,564 bytes of text"), std::string::npos) << o.str();
  // And the browser's own tables read the committed files as sound.
  std::string report;
  for (const auto& d : checkEdition(sample.string(), embeddedEdition())) report += d + "\n";
  EXPECT_EQ(report, "");
}

}  // namespace
}  // namespace kvmr::tool
