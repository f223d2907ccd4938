// The printed directory read back with poppler-utils: the title page's day, counts and
// contents, every entry in name order under running heads that name each page's first and
// last entry, and indexes whose page numbers are the pages where the entries stand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>

#include "support/fixtures.hpp"
#include "support/pdf_text.hpp"
#include "support/tool_fixtures.hpp"
#include "tool/edition/reading_name.hpp"
#include "tool/tool.hpp"

namespace kvmr::tool {
namespace {

using test::tool;
using test::ToolRun;

// Joins the lines from..to, the last one excluded, with one blank between them; a `to` past the
// end stops at the last line. Because the searches below run on the joined text, a phrase or a
// page list broken over two lines still matches.
std::string spaced(const std::vector<std::string>& lines, size_t from, size_t to) {
  std::string text;
  for (size_t i = from; i < to && i < lines.size(); ++i)
    text += (text.empty() ? "" : " ") + lines[i];
  return text;
}

// What the directory shows, read back from its pages.
struct ReadBack {
  std::vector<std::string> title;  // the title page's lines
  // Page numbers count from 1, as they are printed, so the lines of page p are at p - 1 in
  // PageLines. Both index pages are taken from the contents on the title page, not from where the
  // headings are found.
  int keywordIndexPage = 0, placeIndexPage = 0, pages = 0;
  std::map<std::string, int> entryPage;  // each name: the page it stands on
  // By the way readBack searches, this is the beginning of the list of names it was given: one
  // name that is not found leaves out itself and every name after it.
  std::vector<std::string> namesInOrder;
  struct Term {
    int count;
    std::set<int> pages;
  };
  std::map<std::string, Term> keywords, places;  // places: "MA", "MA 010", "CANADA"
  // The helpers add a line here and go on reading; a test that asks for a faultless reading
  // compares it with the empty string.
  std::string problems;                          // what did not read as it should
};

using PageLines = std::vector<std::vector<std::string>>;

// "2–25, 27" as the pages it names; consecutive pages are always a range.
std::set<int> pageSet(const std::string& list, std::string& problems) {
  std::set<int> pages;
  std::istringstream in(list);
  for (std::string n; std::getline(in, n, ',');) {
    // The en dash is three bytes in UTF-8, so the end of a range begins at dash + 3. stoi skips
    // leading blanks and stops at the first character that is no digit: "2–25" gives 2 and 25, and
    // " 27" gives 27 for both ends.
    const size_t dash = n.find("\xe2\x80\x93");
    const int from = std::stoi(n),
              to = dash == std::string::npos ? from : std::stoi(n.substr(dash + 3));
    if (dash != std::string::npos && to <= from) problems += "the range " + n + "\n";
    // A number must leave a gap after the one before it. After 2–25, the 27 passes, being above
    // 26; a 26 is told, as it belongs in the range, and so is a number that goes back.
    if (!pages.empty() && from <= *pages.rbegin() + 1) problems += "not a range: " + list + "\n";
    for (int p = from; p <= to; ++p) pages.insert(p);
  }
  return pages;
}

// The index lines "TERM (COUNT)  PAGE, PAGE" of pages first..last, each page without its
// running head (its first line) and its number (its last).
std::vector<std::tuple<std::string, int, std::set<int>>> indexTerms(const PageLines& pdf, int first,
                                                                    int last,
                                                                    const std::string& heading,
                                                                    std::string& problems) {
  // The pages are joined into one text before the search, so that a term whose page list runs over
  // a line, a column or a page is still found whole.
  std::string text;
  for (int p = first; p <= last; ++p) {
    std::vector<std::string> lines = pdf[static_cast<size_t>(p) - 1];
    // Taking off the running head and the page number needs two lines; on a shorter page pop_back
    // would meet an empty vector.
    if (lines.size() < 2) continue;
    lines.erase(lines.begin());
    lines.pop_back();
    // The heading stands on the index's first page only, right after the running head. Left in the
    // text it would be read as the beginning of the first term's name, since the pattern lets a
    // term hold blanks and small letters.
    if (p == first && !lines.empty() && lines.front() == heading) lines.erase(lines.begin());
    text += " " + spaced(lines, 0, lines.size());
  }
  std::vector<std::tuple<std::string, int, std::set<int>>> terms;
  // A term's pages go on in the next column under "TERM (continued)"; an SCF's number
  // before its count is not a page of the term before it.
  const std::regex term(
      R"(([A-Z0-9-][^(,]*?) \((\d+|continued)\)\s+(\d+(?:(?:,\s*|–)\d+(?!\d* \())*))");
  // Each match gives a term, its count or "continued", and its page list. In "12, 010 (3) 15" the
  // list ends at 12: the 010 stands before a count, and the \d* in the lookahead also keeps the
  // search from settling for 01. The next match then begins at 010.
  for (std::sregex_iterator it(text.begin(), text.end(), term), end; it != end; ++it) {
    std::set<int> pages = pageSet((*it)[3], problems);
    if ((*it)[2] != "continued") {
      terms.emplace_back((*it)[1], std::stoi((*it)[2]), pages);
    } else if (terms.empty() || std::get<0>(terms.back()) != (*it)[1]) {
      problems += (*it)[1].str() + " (continued) after another term\n";
    } else {
      std::set<int>& before = std::get<2>(terms.back());
      // pageSet sees each part of a split list by itself, so the order across the split is checked
      // here. Only going back or repeating is told: a part that ends at 25 may go on with 26,
      // since the column can end in the middle of a range.
      if (!before.empty() && !pages.empty() && *pages.begin() <= *before.rbegin())
        problems += (*it)[1].str() + " goes on with pages before its last\n";
      before.insert(pages.begin(), pages.end());
    }
  }
  return terms;
}

// The title page tells where the indexes begin; pages 2 up to the keyword index are read as
// entries, then each index up to the next one or the end. The names must be spelled as listedName
// gives them and come in the order expected in print, for the entries are found by looking for
// each name in turn.
ReadBack readBack(const std::string& pdf, const std::vector<std::string>& names) {
  ReadBack r;
  r.pages = test::pdfPageCount(pdf);
  const PageLines all = test::pdfAllPageLines(pdf);
  r.title = all.at(0);
  std::smatch m;
  const std::string title = spaced(r.title, 0, r.title.size());
  if (std::regex_search(title, m, std::regex(R"(Index of keywords page (\d+))")))
    r.keywordIndexPage = std::stoi(m[1]);
  if (std::regex_search(title, m, std::regex(R"(Index of states, SCFs and countries page (\d+))")))
    r.placeIndexPage = std::stoi(m[1]);

  // The entries: each name found after the one before it, page by page; the head of each
  // page names the first and the last found there.
  size_t next = 0;
  for (int p = 2; p < r.keywordIndexPage; ++p) {
    const std::vector<std::string>& lines = all[static_cast<size_t>(p) - 1];
    if (lines.size() < 2) continue;
    // Leaves out the running head and the page number, so a name in the head is not taken for its
    // entry. The blanks at both ends let the first and the last words of the page match as whole
    // words too.
    const std::string body = " " + spaced(lines, 1, lines.size() - 1) + " ";
    if (lines.back() != std::to_string(p))
      r.problems += "page " + std::to_string(p) + " unnumbered\n";
    size_t at = 0;
    std::string first, last;
    // Takes as many of the coming names as this page holds. The first one not found is left for
    // the next page, and `next` stays on it, so no name can be found ahead of its turn.
    while (next < names.size()) {
      const size_t found = body.find(" " + names[next] + " ", at);
      if (found == std::string::npos) break;
      r.entryPage[names[next]] = p;
      r.namesInOrder.push_back(names[next]);
      if (first.empty()) first = names[next];
      last = names[next];
      // Moves to the blank behind the name, which also serves as the blank before the next one: in
      // " A B " the name A is found at 0, and the search goes on at 2, where " B " begins.
      at = found + names[next].size() + 1;
      ++next;
    }
    // A page on which one entry begins is expected to name it twice, as first and as last.
    if (lines.front() != first + " " + last)
      r.problems += "page " + std::to_string(p) + ": head \"" + lines.front() +
                    "\", entries from " + first + " to " + last + "\n";
  }
  // The keyword index is read up to the page before the index of places, so the two must not share
  // a page.
  for (const auto& [t, count, pages] :
       indexTerms(all, r.keywordIndexPage, r.placeIndexPage - 1, "Index of keywords", r.problems))
    r.keywords[t] = {count, pages};
  std::string state;
  // The terms are taken by value because an SCF's key is rewritten below before it is stored.
  for (auto [t, count, pages] : indexTerms(all, r.placeIndexPage, r.pages,
                                           "Index of states, SCFs and countries", r.problems)) {
    // Relies on the printed order: after "MA (19)" comes "010 (5)", which is stored as "MA 010".
    // The state has to be remembered from term to term, as the SCF's own line does not repeat it.
    if (t.size() == 2) state = t;
    if (t.size() == 3) t = state + " " + t;  // an SCF stands under its state
    r.places[t] = {count, pages};
  }
  return r;
}

// The indexes as the items themselves say they should be: each term with the number of
// its entries and every page they stand on.
void expectIndexesOf(const nlohmann::json& all, const ReadBack& r) {
  // Counts the terms anew from the dumped items and takes only the page numbers from the print,
  // from where each name was found. An index that is wrong and entries that are right therefore
  // cannot agree by chance of a shared source.
  std::map<std::string, ReadBack::Term> keywords, places;
  for (const auto& it : all) {
    // at() throws when the name was not found in print, which fails the test here instead of
    // counting the item on page 0.
    const int page = r.entryPage.at(listedName(std::string(it["name"])));
    for (const std::string k : it["keywords"]) {
      // A new key starts with a count of zero, since the map's operator[] value-initialises the
      // Term. The set keeps a page once, however many entries with the keyword stand on it.
      ++keywords[k].count;
      keywords[k].pages.insert(page);
    }
    const auto& where = it["location"];
    std::vector<std::string> terms;
    if (where.is_null()) {
      terms = {"Without an address"};
    } else if (where.contains("country")) {
      terms = {where["country"]};
    } else {
      // An address with a state counts twice, under the state and under the SCF within it; the key
      // is built like the one readBack makes, as "MA 010".
      terms = {where["state"], std::string(where["state"]) + " " + std::string(where["scf"])};
    }
    for (const auto& t : terms) {
      ++places[t].count;
      places[t].pages.insert(page);
    }
  }
  // The sizes are compared first because the loop only looks up the expected terms: a term printed
  // in excess would otherwise pass unseen. The same holds for the places below.
  ASSERT_EQ(r.keywords.size(), keywords.size());
  for (const auto& [k, term] : keywords) {
    ASSERT_TRUE(r.keywords.count(k)) << k;
    EXPECT_EQ(r.keywords.at(k).count, term.count) << k;
    EXPECT_EQ(r.keywords.at(k).pages, term.pages) << k;
  }
  ASSERT_EQ(r.places.size(), places.size());
  for (const auto& [p, term] : places) {
    ASSERT_TRUE(r.places.count(p)) << p;
    EXPECT_EQ(r.places.at(p).count, term.count) << p;
    EXPECT_EQ(r.places.at(p).pages, term.pages) << p;
  }
}

class Directory : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test's body from running, so the tests can use the poppler helpers
    // without asking again.
    if (!test::havePoppler()) GTEST_SKIP() << "poppler-utils (pdfinfo, pdftotext) not installed";
  }
  std::string pdf(const std::string& name) { return (dir.path() / name).string(); }
  // The items of the sample (with the selection) in name order, as dump gives them.
  nlohmann::json items(std::vector<std::string> words) {
    // Asks for name order, the order of the directory itself, so the result can be handed to
    // readBack as it stands. The selection words are the same ones print takes.
    std::vector<std::string> args = {"dump", sample, "--format", "json", "--order", "name"};
    args.insert(args.end(), words.begin(), words.end());
    return nlohmann::json::parse(tool(args).out);
  }
  test::TempDir dir;
  const std::string sample = test::sampleEditionDir();
};

TEST_F(Directory, EntriesInNameOrderUnderTheirHeadsAndIndexesPointingAtTheirPages) {
  // No words means the whole edition. The counts are those of the selection: the two entries under
  // GAMES carry 10 keywords between them, and each of these gets its place in the index.
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> titleLines;
  } cases[] = {
      {{},
       {"The KVMR Directory", "Edition of October 31, 1992", "539 entries", "under 81 keywords",
        "in 41 states (192 SCFs) and 9 countries"}},
      {{"--keyword", "GAMES"}, {"2 entries", "under 10 keywords", "in 2 states (2 SCFs)"}},
      {{"--geo", "CANADA", "--geo", "RI"}, {"27 entries", "in 1 state (2 SCFs) and 1 country"}},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& w : c.words) shown += w + " ";
    SCOPED_TRACE(shown);
    std::vector<std::string> args = {"print", sample, "--directory", "--out", pdf("d.pdf")};
    args.insert(args.end(), c.words.begin(), c.words.end());
    const ToolRun run = tool(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");

    const nlohmann::json all = items(c.words);
    std::vector<std::string> names;
    for (const auto& it : all) names.push_back(listedName(std::string(it["name"])));
    const ReadBack r = readBack(pdf("d.pdf"), names);
    EXPECT_EQ(r.problems, "");
    // Each expected text must be a whole line of the title page, so "2 entries" is not satisfied
    // by "12 entries".
    for (const auto& line : c.titleLines)
      EXPECT_NE(std::find(r.title.begin(), r.title.end(), line), r.title.end()) << line;
    EXPECT_EQ(r.namesInOrder, names);

    expectIndexesOf(all, r);
    for (const auto& f : test::pdfFonts(pdf("d.pdf"))) EXPECT_TRUE(f.embedded) << f.name;
  }
}

TEST_F(Directory, AnEntryLongerThanAColumnGoesOnInTheNextAndNothingRunsOffThePage) {
  std::string source = "item\nname: LONG ONE\n";
  // The line numbers make each line recognisable by one word: poppler gives "LINE" and "90" apart,
  // and "90" is the word looked for at the end.
  for (int i = 1; i <= 90; ++i) source += "line: LINE " + std::to_string(i) + "\n";
  source += "city: AMHERST\nstate: MA\nzip: 01002\nkeywords: DB\nend\n";
  source += "item\nname: SHORT ONE\ncity: BOSTON\nstate: MA\nzip: 02101\nkeywords: DB\nend\n";
  test::BuiltFolder b(source);
  ASSERT_EQ(b.problems, "");
  const ToolRun r = tool({"print", b.dir.str(), "--directory", "--out", pdf("long.pdf")});
  ASSERT_EQ(r.status, 0) << r.err;
  // 792 points less 54 gives 738; the check below allows half a point more before a word counts as
  // standing in the foot.
  const double bottom = 11 * 72 - 0.75 * 72;  // where the foot begins
  std::set<std::string> lines;
  for (const auto& w : test::pdfWords(pdf("long.pdf"))) {
    if (w.yMax > bottom + 0.5) {
      EXPECT_EQ(w.text, std::to_string(w.page)) << "only the page number stands in the foot";
    }
    EXPECT_LE(w.xMax, 8.5 * 72);
    // Only the words of pages 2 and 3 are gathered, so the last line must have been printed where
    // the entry begins or on the page right after.
    if (w.page == 2 || w.page == 3) lines.insert(w.text);
  }
  EXPECT_TRUE(lines.count("90")) << "the last line is printed";
  const ReadBack back = readBack(pdf("long.pdf"), {"LONG ONE", "SHORT ONE"});
  EXPECT_EQ(back.entryPage.at("LONG ONE"), 2);
  // The index does not name the page an entry runs on to: both entries are under DB, and page 2 is
  // the only one listed.
  EXPECT_EQ(back.keywords.at("DB").pages, (std::set<int>{2}))
      << "an entry counts on the page it begins on";
}

TEST_F(Directory, TheLargestEditionsIndexesKeepEveryPageNumberOnThePage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "2,062 pages take longer than a test's time under the sanitizers";
#endif
  // The largest edition the format holds, as the bench makes it (its items short).
  const std::string source = pdf("max.txt"), edition = pdf("max");
  ASSERT_EQ(std::system(("python3 " KVMR_SOURCE_DIR "/tools/make_max_edition.py " + source +
                         " --text-bytes 0 >/dev/null")
                            .c_str()),
            0);
  ASSERT_EQ(tool({"build", source, "--out", edition}).status, 0);
  const ToolRun run = tool({"print", edition, "--directory", "--out", pdf("max.pdf")});
  ASSERT_EQ(run.status, 0) << run.err;

  const nlohmann::json all =
      nlohmann::json::parse(tool({"dump", edition, "--format", "json", "--order", "name"}).out);
  ASSERT_EQ(all.size(), 32767U);
  std::vector<std::string> names;
  for (const auto& it : all) names.push_back(listedName(std::string(it["name"])));
  const ReadBack r = readBack(pdf("max.pdf"), names);
  EXPECT_EQ(r.problems, "");
  // Comparing the sizes is enough, as readBack only adds names in their given order: the same
  // number means that every name was found in its turn.
  EXPECT_EQ(r.namesInOrder.size(), names.size());
  expectIndexesOf(all, r);
  // Makes sure the edition really has a term that stands on a great many pages, the case this test
  // is about.
  EXPECT_GT(r.places.at("NY").pages.size(), 500U);

  const double bottom = 11 * 72 - 0.75 * 72;
  // Counted instead of checked word by word, so a misplaced foot gives one failure and not one for
  // each of thousands of words.
  size_t below = 0;
  for (const auto& w : test::pdfWords(pdf("max.pdf")))
    if (w.yMax > bottom + 0.5 && w.text != std::to_string(w.page)) ++below;
  EXPECT_EQ(below, 0U) << "words in the foot besides the page numbers";
}

TEST_F(Directory, StatesInAlphabeticalOrderAndTheOutlineOpensEachLetterAndIndex) {
  const ToolRun run = tool({"print", sample, "--directory", "--out", pdf("d.pdf")});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> names;
  for (const auto& it : items({})) names.push_back(listedName(std::string(it["name"])));
  const ReadBack r = readBack(pdf("d.pdf"), names);
  std::vector<std::string> states;
  const auto pages = test::pdfAllPageLines(pdf("d.pdf"));
  for (size_t p = static_cast<size_t>(r.placeIndexPage) - 1; p < pages.size(); ++p)
    for (const auto& line : pages[p]) {
      std::smatch m;
      // The whole line must match, so an SCF, a country and a "(continued)" line are passed over
      // and only the states' own lines are gathered.
      if (std::regex_match(line, m, std::regex(R"(([A-Z]{2}) \(\d+\) .*)"))) states.push_back(m[1]);
    }
  // An empty or very short list would count as sorted, so there must be enough states for the
  // order to mean something.
  ASSERT_GT(states.size(), 3U);
  EXPECT_TRUE(std::is_sorted(states.begin(), states.end())) << states.front();

  // The order of the states has been checked by now; without qpdf only the outline is left out.
  if (test::commandOutput("command -v qpdf").empty()) GTEST_SKIP() << "no qpdf";
  const nlohmann::json outline = nlohmann::json::parse(
      test::commandOutput("qpdf --json --json-key=outlines " + pdf("d.pdf")))["outlines"];
  ASSERT_EQ(outline.size(), 3U);
  EXPECT_EQ(outline[0]["title"], "Entries, in name order");
  EXPECT_EQ(outline[0]["destpageposfrom1"], 2);
  EXPECT_EQ(outline[1]["title"], "Index of keywords");
  EXPECT_EQ(outline[1]["destpageposfrom1"], r.keywordIndexPage);
  EXPECT_EQ(outline[2]["title"], "Index of states, SCFs and countries");
  EXPECT_EQ(outline[2]["destpageposfrom1"], r.placeIndexPage);
  // Each letter opens the page of the first entry filed under it.
  std::map<std::string, int> firstOfLetter;
  // emplace keeps the value already there, and the names come in order, so each letter holds the
  // page of its first entry.
  for (const auto& name : names) firstOfLetter.emplace(name.substr(0, 1), r.entryPage.at(name));
  ASSERT_EQ(outline[0]["kids"].size(), firstOfLetter.size());
  for (const auto& kid : outline[0]["kids"])
    EXPECT_EQ(kid["destpageposfrom1"], firstOfLetter.at(kid["title"])) << kid["title"];
}

TEST_F(Directory, EveryPageNumberLinksToItsPage) {
  // poppler does not read links; PyMuPDF (python3-fitz) does, in the system's Python.
  const std::string python = "/usr/bin/python3";
  if (test::commandOutput(python + " -c 'import fitz; print(1)' 2>/dev/null") != "1\n")
    GTEST_SKIP() << "python3-fitz not installed";
  const ToolRun run = tool({"print", sample, "--directory", "--out", pdf("d.pdf")});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> names;
  for (const auto& it : items({})) names.push_back(listedName(std::string(it["name"])));
  const ReadBack r = readBack(pdf("d.pdf"), names);
  // Each link as "ON TO TEXT": the page it is on, the page it opens, the text under it.
  test::writeFile(pdf("links.py"),
                  "import fitz, sys\n"
                  "d = fitz.open(sys.argv[1])\n"
                  "for n in range(d.page_count):\n"
                  "    p = d[n]\n"
                  "    for l in p.get_links():\n"
                  "        b = l['from']\n"
                  "        t = p.get_textbox(fitz.Rect(b.x0 - 1, b.y0, b.x1 + 1, b.y1)).strip()\n"
                  "        print(n + 1, l.get('page', -2) + 1, t.replace('\\n', ' '))\n");
  // Error output is read along with the links: a message does not begin with a number, so `on`
  // stays 0 and the check against the index page fails with the message shown.
  std::istringstream links(
      test::commandOutput(python + " " + pdf("links.py") + " " + pdf("d.pdf") + " 2>&1"));
  std::map<int, int> onPage;
  std::vector<std::string> title;
  for (std::string line; std::getline(links, line);) {
    std::istringstream in(line);
    int on = 0, to = 0;
    std::string text;
    in >> on >> to;
    std::getline(in >> std::ws, text);
    ++onPage[on];
    if (on == 1) {
      title.push_back(text + " " + std::to_string(to));
      continue;
    }
    EXPECT_GE(on, r.keywordIndexPage) << "a link on an entries page: " << line;
    // The number under it, with its comma or as one end of a range.
    std::set<std::string> numbers;
    std::string part;
    // Splits the text at commas and then at dashes, so "2–25," gives 2 and 25, and a link to
    // either page passes.
    for (std::istringstream words(text); std::getline(words, part, ',');) {
      for (size_t dash; (dash = part.find("\xe2\x80\x93")) != std::string::npos;) {
        numbers.insert(part.substr(0, dash));
        part.erase(0, dash + 3);
      }
      numbers.insert(part);
    }
    EXPECT_TRUE(numbers.count(std::to_string(to))) << line;
  }
  EXPECT_EQ(
      title,
      (std::vector<std::string>{
          "Entries, in name order 2", "page 2 2",
          "Index of keywords " + std::to_string(r.keywordIndexPage),
          "page " + std::to_string(r.keywordIndexPage) + " " + std::to_string(r.keywordIndexPage),
          "Index of states, SCFs and countries " + std::to_string(r.placeIndexPage),
          "page " + std::to_string(r.placeIndexPage) + " " + std::to_string(r.placeIndexPage)}));
  // operator[] gives 0 for a page without a single link, so such a page fails too.
  for (int p = r.keywordIndexPage; p <= r.pages; ++p) EXPECT_GT(onPage[p], 10) << p;
}

TEST_F(Directory, OnA4) {
  const ToolRun r = tool(
      {"print", sample, "--directory", "--paper", "a4", "--geo", "NY", "--out", pdf("a4.pdf")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(test::commandOutput("pdfinfo " + pdf("a4.pdf")).find("595.276 x 841.89 pts (A4)"),
            std::string::npos);
  std::vector<std::string> names;
  for (const auto& it : items({"--geo", "NY"}))
    names.push_back(listedName(std::string(it["name"])));
  const ReadBack back = readBack(pdf("a4.pdf"), names);
  EXPECT_EQ(back.problems, "");
  EXPECT_EQ(back.namesInOrder, names);
  // Pins the number of entries to a known value, so that print and dump cannot agree on a wrong
  // selection.
  EXPECT_EQ(back.places.at("NY").count, 118);
  for (const auto& w : test::pdfWords(pdf("a4.pdf"))) {
    EXPECT_LE(w.xMax, 595.3);
    EXPECT_LE(w.yMax, 841.9);
  }
}

TEST_F(Directory, ItsWordsAreRefusedWithLabelWords) {
  struct Case {
    std::vector<std::string> words;
    const char* says;
  } cases[] = {
      {{"--directory", "--labels", "a4-21"},
       "print takes one of --labels SHEET, --envelopes SIZE and --directory"},
      {{"--directory", "--start", "3"}, "--start is for --labels"},
      {{"--directory", "--order", "stored"}, "a directory is in name order"},
      {{"--directory=yes"}, "--directory takes no value"},
      {{"--labels", "a4-21", "--paper", "a4"}, "--paper is for --directory"},
      {{"--directory", "--paper", "legal"}, "unknown paper legal (letter or a4)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    // The words of each case come last, after an output file that would be good in itself; the
    // refusal must come before anything is written to it.
    std::vector<std::string> args = {"print", sample, "--out", pdf("never.pdf")};
    args.insert(args.end(), c.words.begin(), c.words.end());
    const ToolRun r = tool(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(pdf("never.pdf")));
  }
}

}  // namespace
}  // namespace kvmr::tool
