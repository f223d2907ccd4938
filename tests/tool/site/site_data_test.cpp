// The data files of `kvmr-edition site`, held against `dump --format json` of the same
// selection: the same items in the same order, each filed under the keywords and the place
// the dump gives it, the names in the dump's name order. The page itself is tested in a
// browser (tests/e2e/site_e2e.py).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "support/tool_fixtures.hpp"

namespace kvmr::tool {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A data file's JSON: the line between `kvmrData("NAME",` and `);`.
json dataOf(const fs::path& file) {
  // The checks of the first and last line only record a failure, so a wrong wrapper still gets its
  // JSON read. The whole value has to stand on the one line between them; a file that is missing
  // leaves that line empty, and the parse throws, which fails the test.
  std::ifstream in(file);
  std::string head, body, tail;
  std::getline(in, head);
  std::getline(in, body);
  std::getline(in, tail);
  EXPECT_EQ(head, "kvmrData(\"" + file.stem().string() + "\",");
  EXPECT_EQ(tail, ");");
  return json::parse(body);
}

// Undoes the joining of an item's lines in the data file: `*` ends a line, `:` ends a line and
// puts an empty one after it. "A*B:C" gives "A", "B", "" and "C"; an empty text gives one empty
// line.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '*' && text[at] != ':') continue;
    lines.push_back(text.substr(start, at - start));
    if (text[at] == ':') lines.emplace_back();
    start = at + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

// The place a dump gives an item, as the site's innermost row names it.
std::string placeOf(const json& item) {
  const json& where = item["location"];
  if (where.is_null()) return "";
  // The order matters: a location can name a state beside its SCF, and the item then belongs to
  // the SCF. The state is the answer only when neither of the other two is there.
  if (where.contains("country")) return where["country"];
  if (where.contains("scf")) return where["scf"];
  return where["state"];
}

class SiteData : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = (dir_.path() / "items.txt").string();
    test::writeFile(source_, test::kSmallSource);
    edition_ = (dir_.path() / "ed").string();
    const auto built = test::tool({"build", source_, "--out", edition_});
    // A fatal failure here keeps the test's body from running, so no test goes on without an
    // edition to read.
    ASSERT_EQ(built.status, 0) << built.err;
  }
  json dump(std::vector<std::string> selection) {
    std::vector<std::string> args = {"dump", edition_, "--format", "json"};
    args.insert(args.end(), selection.begin(), selection.end());
    return json::parse(test::tool(args).out);
  }
  test::TempDir dir_;
  std::string source_, edition_;
};

// Everything hangs on an item's position in the joined pieces: the keyword lists, the geo rows and
// the names all point to items by it, not by item number. The position is also the item's place in
// the dump, so `items[i]` and `want[i]` must be the same item.
TEST_F(SiteData, EverySelectionHoldsTheDumpsItemsTheirKeywordsPlacesAndNameOrder) {
  const std::vector<std::vector<std::string>> selections = {
      {},
      {"--geo", "MA"},
      {"--geo", "010"},
      {"--keyword", "BOOKS"},
      {"--keyword", "DB", "--geo", "RI", "--geo", "AUSTRALIA"},
      {"--find", "smith"},
  };
  for (const auto& selection : selections) {
    std::string shown;
    for (const auto& w : selection) shown += w + " ";
    SCOPED_TRACE(shown);
    // The index comes from the element's address, so the loop has to take `selection` by
    // reference. Each selection writes to a folder of its own, and no file of an earlier one can
    // be read by mistake.
    const fs::path site = dir_.path() / ("site" + std::to_string(&selection - &selections[0]));
    std::vector<std::string> args = {"site", edition_, "--out", site.string()};
    args.insert(args.end(), selection.begin(), selection.end());
    const auto r = test::tool(args);
    ASSERT_EQ(r.status, 0) << r.err;

    const json want = dump(selection);
    const json edition = dataOf(site / "edition.js");
    ASSERT_EQ(edition["items"], want.size());
    // The list of item numbers is there exactly when something was selected; without a selection
    // it must be absent.
    EXPECT_EQ(edition.contains("numbers"), !selection.empty());
    EXPECT_EQ(edition["selection"].get<std::string>().empty(), selection.empty());

    json items = json::array();
    // Pieces count from 1 and are joined in that order, or the positions the other files give
    // would point to the wrong items.
    for (int piece = 1; piece <= edition["pieces"].get<int>(); ++piece)
      for (const auto& it : dataOf(site / ("items-" + std::to_string(piece) + ".js")))
        items.push_back(it);
    const json keywords = dataOf(site / "keywords.js");
    const json geo = dataOf(site / "geo.js");
    // Fatal, because the loop below reads `want[i]` for every item.
    ASSERT_EQ(items.size(), want.size());
    for (size_t i = 0; i < items.size(); ++i) {
      const json& it = items[i];
      SCOPED_TRACE("item " + std::to_string(it[0].get<int>()));
      EXPECT_EQ(it[0], want[i]["number"]);
      if (edition.contains("numbers")) {
        EXPECT_EQ(edition["numbers"][i], want[i]["number"]);
      }
      EXPECT_EQ(splitLines(it[1]), want[i]["lines"].get<std::vector<std::string>>());
      std::set<std::string> filed;
      // The filing is checked from both ends: the item's indexes must lead to the dump's keywords,
      // in whatever order, and each of those keywords must list this item's position.
      for (int k : it[3]) {
        filed.insert(keywords[static_cast<size_t>(k)][0].get<std::string>());
        const auto& list = keywords[static_cast<size_t>(k)][1];
        EXPECT_NE(std::find(list.begin(), list.end(), i), list.end());
      }
      const auto dumped = want[i]["keywords"].get<std::vector<std::string>>();
      EXPECT_EQ(filed, std::set<std::string>(dumped.begin(), dumped.end()));
      const int row = it[4];
      const std::string place = placeOf(want[i]);
      if (place.empty()) {
        ASSERT_GE(row, 0);  // the items without an address have a row of their own
        EXPECT_EQ(geo[static_cast<size_t>(row)][1], "none");
      } else {
        // Fatal before the cast: a negative row would turn into a huge index.
        ASSERT_GE(row, 0);
        EXPECT_EQ(geo[static_cast<size_t>(row)][0], place);
      }
      if (row >= 0) {
        // A row's items stand together, from `first` up to but not including `first + count`: a
        // first of 4 and a count of 3 hold positions 4, 5 and 6.
        const int first = geo[static_cast<size_t>(row)][2],
                  count = geo[static_cast<size_t>(row)][3];
        EXPECT_TRUE(static_cast<int>(i) >= first && static_cast<int>(i) < first + count);
      }
    }
    // Each row counts what it holds, a state its SCFs' items too; no row is empty.
    for (const auto& row : geo) {
      SCOPED_TRACE(row.dump());
      EXPECT_GT(row[3].get<int>(), 0);
      int holds = 0;
      for (const auto& item : want) {
        const json& where = item["location"];
        // A state is matched by the location's own state, not by `placeOf`, which would give the
        // SCF for some of its items. A state with 2 and 3 items in two SCFs and 1 in none must
        // count 6.
        const bool in = row[1] == "none"    ? where.is_null()
                        : row[1] == "state" ? !where.is_null() && where.contains("state") &&
                                                  where["state"] == row[0]
                                            : placeOf(item) == row[0];
        holds += in ? 1 : 0;
      }
      EXPECT_EQ(row[3].get<int>(), holds);
    }
    std::vector<int> names, ordered;
    // Kept in a variable because the loop runs over a part of it; a temporary would be gone before
    // the first step.
    const json namesFile = dataOf(site / "names.js");
    for (const auto& n : namesFile["names"])
      names.push_back(items[n[0].get<size_t>()][0].get<int>());
    std::vector<std::string> byName = selection;
    byName.insert(byName.end(), {"--order", "name"});
    // The dump gives item numbers and names.js gives positions, so the positions were turned into
    // numbers above to make the two orders comparable.
    for (const auto& it : dump(byName)) ordered.push_back(it["number"]);
    EXPECT_EQ(names, ordered);
  }
}

TEST_F(SiteData, NamesAreGivenInReadingOrderAndPhonesAsLinks) {
  const fs::path site = dir_.path() / "site";
  ASSERT_EQ(test::tool({"site", edition_, "--out", site.string(), "--find", "SMITH/JOHN"}).status,
            0);
  // Copied out, since the parsed file it comes from ends with this statement.
  const json it = dataOf(site / "items-1.js")[0];
  EXPECT_EQ(it[2], "JOHN SMITH");
  // The phone block's lines, a labelled one too; the name and address lines have none.
  EXPECT_EQ(it[5], json::parse(R"([[3, "tel:6175550102"], [4, "tel:6175550103"]])"));
  EXPECT_EQ(dataOf(site / "names.js")["names"][0][2], "JOHN SMITH");
}

}  // namespace
}  // namespace kvmr::tool
