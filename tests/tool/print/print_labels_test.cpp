// Mailing labels read back from the PDF with poppler-utils: pages, every name in its order,
// every word inside its label, the fonts embedded, the cuts told, the refusals.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "support/fixtures.hpp"
#include "support/pdf_text.hpp"
#include "support/tool_fixtures.hpp"
#include "tool/edition/reading_name.hpp"
#include "tool/print/labels.hpp"
#include "tool/print/progress.hpp"
#include "tool/tool.hpp"

namespace kvmr::tool {
namespace {

using test::PdfWord;

// The sheets as their makers publish them, in points from the page's top left.
struct Sheet {
  // left and top give the corner of the first label, across and down the step from one label to
  // the next, width and height the label itself. On letter-30 the last label ends at 13.5 + 2 *
  // 198 + 189 = 598.5 points, which leaves 13.5 on the right of the 612-point page, as on the
  // left.
  const char* name;
  double pageWidth, pageHeight;
  int columns, rows;
  double left, top, across, down, width, height;
};
// Lengths are multiplied by their unit to give points: an inch is 72, a millimetre about 2.83.
constexpr double in = 72, mm = 72 / 25.4;
constexpr double kLW = 8.5 * in, kLH = 11 * in, kAW = 210 * mm, kAH = 297 * mm;
const Sheet kLetter30{"letter-30", kLW,       kLH,    3,          10,    3.0 / 16 * in,
                      0.5 * in,    2.75 * in, 1 * in, 2.625 * in, 1 * in};
const Sheet kLetter20{"letter-20", kLW,         kLH,    2,      10,    5.0 / 32 * in,
                      0.5 * in,    4.1875 * in, 1 * in, 4 * in, 1 * in};
const Sheet kLetter14{"letter-14", kLW,         kLH,          2,      7,           5.0 / 32 * in,
                      0.8333 * in, 4.1875 * in, 4.0 / 3 * in, 4 * in, 4.0 / 3 * in};
const Sheet kLetter10{"letter-10", kLW,         kLH,    2,      5,     5.0 / 32 * in,
                      0.5 * in,    4.1875 * in, 2 * in, 4 * in, 2 * in};
const Sheet kA4x21{"a4-21",    kAW,     kAH,       3,         7,        7.2 * mm,
                   15.15 * mm, 66 * mm, 38.1 * mm, 63.5 * mm, 38.1 * mm};
const Sheet kA4x24{"a4-24",   kAW,     kAH,       3,         8,        7.2 * mm,
                   12.9 * mm, 66 * mm, 33.9 * mm, 63.5 * mm, 33.9 * mm};
const Sheet kA4x14{"a4-14",    kAW,        kAH,       2,         7,        4.65 * mm,
                   15.15 * mm, 101.6 * mm, 38.1 * mm, 99.1 * mm, 38.1 * mm};
const Sheet kA4x16{"a4-16",   kAW,        kAH,       2,         8,        4.65 * mm,
                   12.9 * mm, 101.6 * mm, 33.9 * mm, 99.1 * mm, 33.9 * mm};
// Edge to edge across; the rows fill the page's height but for a fraction of a millimetre,
// shared above and below.
const Sheet kA4x21Edge{"a4-21-edge", kAW,     kAH,       3,       7,        0,
                       0.15 * mm,    70 * mm, 42.3 * mm, 70 * mm, 42.3 * mm};
// Eight rows of 37 mm take 296 of the page's 297 mm, so half a millimetre is left above and as
// much below.
const Sheet kA4x24Edge{"a4-24-edge", kAW,     kAH,     3,       8,      0,
                       0.5 * mm,     70 * mm, 37 * mm, 70 * mm, 37 * mm};

using test::tool;
using test::ToolRun;

// The names of the items a dump with the same selection writes, in its order, as a label
// shows them.
std::vector<std::string> dumpedNames(const std::string& dir, std::vector<std::string> words) {
  // Dump is the measure for print here: the same selection and order words go to both, so the
  // lists can be compared place by place.
  std::vector<std::string> args = {"dump", dir, "--format", "json"};
  args.insert(args.end(), words.begin(), words.end());
  std::vector<std::string> names;
  for (const auto& item : nlohmann::json::parse(tool(args).out))
    names.push_back(readingName(std::string(item["name"])));
  return names;
}

// The label a word stands on: page and slot, or slot -1 when it is in no label.
struct Place {
  // Slots count from 0, row by row, while the tool's --start counts labels from 1.
  int page, slot;
};
Place placeOf(const PdfWord& w, const Sheet& s) {
  // The word's middle chooses the label and its edges must then lie within it. On letter-30 a
  // middle at 220, 50 gives column (220 - 13.5) / 198 = 1 and row (50 - 36) / 72 = 0, so slot 1,
  // which reaches from 211.5 to 400.5 points across.
  const double cx = (w.xMin + w.xMax) / 2, cy = (w.yMin + w.yMax) / 2;
  const int column = static_cast<int>((cx - s.left) / s.across);
  const int row = static_cast<int>((cy - s.top) / s.down);
  const double x = s.left + column * s.across, y = s.top + row * s.down;
  const double slack = 0.01;
  // The cast to int cuts towards zero, so a middle a little to the left of the first label still
  // gives column 0. It is the comparison of the edges that finds such a word outside, as it does a
  // word that reaches into the gap between labels.
  const bool inside = column >= 0 && column < s.columns && row >= 0 && row < s.rows &&
                      w.xMin >= x - slack && w.xMax <= x + s.width + slack && w.yMin >= y - slack &&
                      w.yMax <= y + s.height + slack;
  return {w.page, inside ? row * s.columns + column : -1};
}

// The text of each label in the order of the sheets, its words joined by blanks line by
// line, top to bottom; every word must stand inside a label.
std::vector<std::string> labelTexts(const std::string& pdf, const Sheet& s, int& outside) {
  // The map's key sorts by page and then by slot, which is the order in which a sheet is filled.
  // Labels without words do not appear, so with --start the first text is that of the first label
  // used.
  std::map<std::pair<int, int>, std::vector<PdfWord>> labels;  // by page and slot
  outside = 0;
  for (const PdfWord& w : test::pdfWords(pdf)) {
    const Place p = placeOf(w, s);
    if (p.slot >= 0) {
      labels[{p.page, p.slot}].push_back(w);
      continue;
    }
    // The word is left out of its label's text and reported at once with its position; the count
    // lets the caller state that there were none.
    ++outside;
    ADD_FAILURE() << "\"" << w.text << "\" on page " << w.page << " crosses its label at " << w.xMin
                  << "," << w.yMin << " - " << w.xMax << "," << w.yMax;
  }
  std::vector<std::string> texts;
  for (auto& [where, words] : labels) {
    // Puts the words in reading order whatever the order in the PDF. Comparing the tops exactly
    // works as long as the words of a line share one top, that is, are set in one size.
    std::sort(words.begin(), words.end(), [](const PdfWord& a, const PdfWord& b) {
      return std::pair(a.yMin, a.xMin) < std::pair(b.yMin, b.xMin);
    });
    std::string text;
    for (const auto& w : words) text += (text.empty() ? "" : " ") + w.text;
    texts.push_back(text);
  }
  return texts;
}

// Whether a label begins with the name (a name cut at the label's edge still reads whole:
// the "…" stands for the rest).
bool beginsWithName(const std::string& label, const std::string& name) {
  // rfind from position 0 looks only at the beginning, so a name further on in the label does not
  // count.
  return label.rfind(name, 0) == 0;
}

class Labels : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::havePoppler()) GTEST_SKIP() << "poppler-utils (pdfinfo, pdftotext) not installed";
  }
  std::string pdf(const std::string& name) { return (dir.path() / name).string(); }
  test::TempDir dir;
  const std::string sample = test::sampleEditionDir();
};

TEST_F(Labels, EverySelectedNameOnItsOwnLabelInOrderOnEachSheet) {
  struct Case {
    const Sheet& sheet;
    std::vector<std::string> words;
    // 539 items at 30 a sheet need 18 pages. With --start 30 the first sheet takes one item and
    // the other 538 fill 18 more, so 19. The 19 items of MA from label 5 put 17 on the first a4-21
    // sheet and 2 on a second.
    int pages;
    // Counts from 0, so --start 30 means slot 29.
    int firstSlot;
    const char* asked = nullptr;  // the sheet by another name than its own
  } cases[] = {
      {kLetter30, {}, 18, 0},  // 539 items, 30 a sheet
      {kLetter20, {}, 27, 0},
      {kLetter14, {}, 39, 0},
      {kLetter10, {}, 54, 0},
      {kA4x21, {}, 26, 0},
      {kA4x24, {}, 23, 0},
      {kA4x14, {}, 39, 0},
      {kA4x16, {}, 34, 0},
      {kA4x21Edge, {}, 26, 0},
      {kA4x24Edge, {}, 23, 0},
      {kLetter30, {"--start", "30"}, 19, 29},  // a sheet with one label left
      {kA4x24, {"--keyword", "GAMES", "--order", "name"}, 1, 0},
      {kA4x21, {"--geo", "MA", "--start", "5"}, 2, 4},  // 19 items from label 5 of 21
      // By the product numbers on the boxes, in any case.
      {kLetter30, {"--geo", "RI"}, 1, 0, "5160"},
      {kLetter10, {"--geo", "RI"}, 1, 0, "8163"},
      {kA4x21, {"--geo", "RI"}, 1, 0, "l7160"},
      {kA4x16, {"--geo", "RI"}, 1, 0, "L7162"},
      {kA4x24, {"--geo", "RI"}, 1, 0, "J8159"},
  };
  for (const auto& c : cases) {
    const std::string asked = c.asked ? c.asked : c.sheet.name;
    std::string shown = asked;
    for (const auto& w : c.words) shown += " " + w;
    SCOPED_TRACE(shown);
    const std::string out = pdf("labels.pdf");
    std::vector<std::string> args = {"print", sample, "--labels", asked, "--out", out};
    args.insert(args.end(), c.words.begin(), c.words.end());
    const ToolRun r = tool(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "") << "print writes nothing but its file";
    EXPECT_EQ(test::pdfPageCount(out), c.pages);
    // Only on the edge-to-edge sheets would the text (0.1 in inside its label) come within
    // the printers' margin, and they say so.
    const bool edge = c.sheet.left + 0.1 * in < 4 * mm;
    EXPECT_EQ(r.err.find(": the text of its labels would come nearer than 4 mm to the paper's") !=
                  std::string::npos,
              edge)
        << r.err;
    // This holds on the edge-to-edge sheets too: besides the warning, the text has to be moved in
    // from the paper's edge.
    for (const PdfWord& w : test::pdfWords(out)) {
      const double safe = 4 * mm - 0.01;
      EXPECT_TRUE(w.xMin >= safe && w.yMin >= safe && w.xMax <= c.sheet.pageWidth - safe &&
                  w.yMax <= c.sheet.pageHeight - safe)
          << "\"" << w.text << "\" at " << w.xMin << "," << w.yMin << " is in the printers' margin";
    }

    std::vector<std::string> selection;
    // The words come in pairs of option and value. --start is dropped because it only moves where
    // the labels begin and selects nothing; what remains is given to dump.
    for (size_t i = 0; i < c.words.size(); i += 2)
      if (c.words[i] != "--start") selection.insert(selection.end(), {c.words[i], c.words[i + 1]});
    const std::vector<std::string> names = dumpedNames(sample, selection);
    int outside = 0;
    const std::vector<std::string> labels = labelTexts(out, c.sheet, outside);
    EXPECT_EQ(outside, 0);
    // An ASSERT, since the loop below reads both lists by the same index.
    ASSERT_EQ(labels.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
      EXPECT_TRUE(beginsWithName(labels[i], names[i])) << labels[i] << " / " << names[i];

    const std::vector<PdfWord> words = test::pdfWords(out);
    ASSERT_FALSE(words.empty());
    // Takes the first word in the PDF's own order, which must stand on the first label to be
    // filled; an ignored --start would show here.
    EXPECT_EQ(placeOf(words.front(), c.sheet).slot, c.firstSlot);
    for (const auto& f : test::pdfFonts(out)) EXPECT_TRUE(f.embedded) << f.name;
    // Without this the loop over the fonts would also pass for a file that lists none.
    EXPECT_FALSE(test::pdfFonts(out).empty());
  }
}

TEST_F(Labels, ALabelHoldsTheAddressButNoPhonesOrKeywords) {
  const ToolRun r =
      tool({"print", sample, "--labels", "letter-30", "--out", pdf("g.pdf"), "--keyword", "GAMES"});
  ASSERT_EQ(r.status, 0) << r.err;
  int outside = 0;
  // The whole text of each label is compared, so a phone or a keyword anywhere in it would fail.
  // Only two labels may hold words.
  EXPECT_EQ(
      labelTexts(pdf("g.pdf"), kLetter30, outside),
      (std::vector<std::string>{"TWIN MOONS GAMES 8855 VALLEY BOULEVARD LAWRENCE, KS 66044",
                                "WIZARDWARE SOFTWARE 5333 CENTRAL DRIVE COSTA MESA, CA 92626"}));
}

TEST_F(Labels, NamesReadAsWrittenAndAnOrganisationLineLosesItsMark) {
  // One name is a person's and one begins with an article; both are stored with the slash and must
  // come out turned round, as "ANN SMITH" and "THE COYOTE BOOKSHOP". The first item also has
  // phones, one of them with a mark in brackets like the line's (ORG), and none of that may reach
  // the label.
  test::BuiltFolder b(
      "item\nname: SMITH/ANN\nline: ACME CORP (ORG)\nline: 1 MAIN ST\ncity: AMHERST\n"
      "state: MA\nzip: 01002\nphone: ann@example.org (WORK)\nphone: (413) 555-0101\n"
      "keywords: DB\nend\n"
      "item\nname: COYOTE BOOKSHOP/THE\nline: 2 ELM ST\ncity: AMHERST\nstate: MA\nzip: 01002\n"
      "keywords: DB\nend\n");
  ASSERT_EQ(b.problems, "");
  const ToolRun r = tool({"print", b.dir.str(), "--labels", "a4-21", "--out", pdf("org.pdf")});
  ASSERT_EQ(r.status, 0) << r.err;
  int outside = 0;
  EXPECT_EQ(labelTexts(pdf("org.pdf"), kA4x21, outside),
            (std::vector<std::string>{"ANN SMITH ACME CORP 1 MAIN ST AMHERST, MA 01002",
                                      "THE COYOTE BOOKSHOP 2 ELM ST AMHERST, MA 01002"}));
}

TEST_F(Labels, EveryCharacterOfTheCodePageIsSetAndReadsBack) {
  // What the code page holds beyond ASCII, as the edition's text reaches print in UTF-8:
  // letters with marks, Greek, lines and blocks, the faces.
  EditionItem item;
  item.number = 1;
  item.name = "CAF\xc3\x89 \xce\xb1\xce\xb2\xce\xa3 \xe2\x98\xba\xe2\x99\xa5";
  // The name stands as the first line, as the label shows it. The empty last line must neither add
  // a word nor be reported as cut.
  item.lines = {item.name, "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 \xc2\xbd \xc3\x9f", ""};
  std::vector<std::string> cuts;
  std::ostringstream err;
  Progress progress(err, "x", false);
  // The sheet is looked up by name and used at once, so a4-24 has to be known to findLabelSheet.
  // printLabels returns the PDF's bytes and puts what it had to cut into `cuts`.
  test::writeFile(pdf("cp.pdf"),
                  printLabels({&item}, *findLabelSheet("a4-24"), LabelPrint{}, "", cuts, progress));
  int outside = 0;
  EXPECT_EQ(labelTexts(pdf("cp.pdf"), kA4x24, outside),
            std::vector<std::string>{item.lines[0] + " " + item.lines[1]});
  EXPECT_EQ(cuts, std::vector<std::string>{});
  for (const auto& f : test::pdfFonts(pdf("cp.pdf"))) EXPECT_TRUE(f.embedded) << f.name;
}

TEST_F(Labels, WhatDoesNotFitIsSetSmallerThenCutAndTold) {
  // 44 of the widest capital do not fit across a label even when set smaller, so this line has to
  // be cut.
  const std::string longLine(44, 'W');
  test::BuiltFolder b(
      "item\nname: SHORT\nline: 1 MAIN ST\ncity: AMHERST\nstate: MA\nzip: 01002\nkeywords: DB\n"
      "end\n"
      "item\nname: " +
      longLine + "\nline: " + longLine +
      "\ncity: BOSTON\nstate: MA\n"
      "zip: 02101\nkeywords: DB\nend\n"
      "item\nname: MANY LINES\nline: LINE ONE\nline: LINE TWO\nline: LINE THREE\n"
      "line: LINE FOUR\nline: LINE FIVE\nline: LINE SIX\nline: LINE SEVEN\ncity: NEWPORT\n"
      "state: RI\nzip: 02840\nkeywords: DB\nend\n");
  ASSERT_EQ(b.problems, "");
  const ToolRun r = tool({"print", b.dir.str(), "--labels", "letter-30", "--out", pdf("cut.pdf")});
  // Cutting is no failure: the status stays 0, the file is written, and what was lost is told on
  // the error output.
  EXPECT_EQ(r.status, 0) << r.err;
  // The blank after the number keeps "item 1" from matching an item 10 or above.
  EXPECT_EQ(r.err.find("item 1 "), std::string::npos) << "the short label is whole";
  EXPECT_NE(r.err.find("item 2 (" + longLine + "): the line \"" + longLine +
                       "\" cut at the label's edge"),
            std::string::npos)
      << r.err;
  // The name, seven lines and the location make nine lines, more than a one-inch label takes. The
  // last address line is among those given up.
  EXPECT_NE(r.err.find("item 3 (MANY LINES): the line \"LINE SEVEN\" left out"), std::string::npos)
      << r.err;
  int outside = 0;
  // The cut line's words stay inside their label (the text under them is still the whole
  // line, as the PDF maps the "…" to what it stands for).
  const std::vector<std::string> labels = labelTexts(pdf("cut.pdf"), kLetter30, outside);
  EXPECT_EQ(outside, 0);
  ASSERT_EQ(labels.size(), 3U);
  EXPECT_EQ(labels[0], "SHORT 1 MAIN ST AMHERST, MA 01002");
  // The name and the location line stay; the address lines above the location give way.
  EXPECT_EQ(labels[2].rfind("MANY LINES LINE ONE", 0), 0U) << labels[2];
  EXPECT_NE(labels[2].find("NEWPORT, RI 02840"), std::string::npos) << labels[2];
}

TEST_F(Labels, AnItemWithoutAnAddressIsToldAsItsLabelHoldsOnlyTheName) {
  test::BuiltFolder b(
      "item\nname: SOMEWHERE\nline: 1 MAIN ST\ncity: AMHERST\nstate: MA\nzip: 01002\n"
      "keywords: DB\nend\nitem\nname: NOWHERE\nphone: 555-0100\nkeywords: DB\nend\n");
  ASSERT_EQ(b.problems, "");
  const ToolRun r = tool({"print", b.dir.str(), "--labels", "letter-30", "--out", pdf("n.pdf")});
  EXPECT_EQ(r.status, 0) << r.err;
  // Only the item without an address may be told: the first one has a full address and must not be
  // mentioned.
  EXPECT_EQ(r.err.find("item 1 "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("item 2 (NOWHERE): no address; its label holds the name alone"),
            std::string::npos)
      << r.err;
}

// The words of a print, page by page, as text and where they stand.
std::vector<std::string> placedWords(const std::string& pdf) {
  std::vector<std::string> out;
  char at[96];
  for (const PdfWord& w : test::pdfWords(pdf)) {
    // Two decimals make positions that differ by less than a hundredth of a point mostly come out
    // alike, and a line of text shows at once which word differs and where it stood.
    std::snprintf(at, sizeof at, "%d %.2f %.2f %.2f %.2f ", w.page, w.xMin, w.yMin, w.xMax, w.yMax);
    out.push_back(at + w.text);
  }
  return out;
}

TEST_F(Labels, ASheetBySizesPrintsAsTheNamedSheetAndAnOffsetMovesEveryLabel) {
  const std::vector<std::string> geo = {"--geo", "MA"};
  // Each call writes the same s.pdf again, so its words must be read before the next one. The
  // status is checked with EXPECT because ASSERT cannot be used in a function that returns a
  // value.
  auto print = [&](std::vector<std::string> words) {
    std::vector<std::string> args = {"print", sample, "--out", pdf("s.pdf")};
    args.insert(args.end(), words.begin(), words.end());
    args.insert(args.end(), geo.begin(), geo.end());
    const ToolRun r = tool(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return placedWords(pdf("s.pdf"));
  };
  struct Case {
    const char* named;
    // Without margins the sheet is centred: 2 * 66 + 63.5 = 195.5 mm across leaves 14.5 of 210, so
    // 7.25 on each side, and 7 * 38.1 = 266.7 down leaves 15.15 above and below. Without a pitch
    // the labels touch. The "in" of the label's size holds for its pitch and margins as well.
    std::vector<std::string> sizes;
  } cases[] = {
      {"a4-21",
       {"--labels", "63.5x38.1@3x7", "--pitch", "66x38.1", "--margins", "7.25,15.15", "--paper",
        "a4"}},
      {"a4-21", {"--labels", "63.5x38.1@3x7", "--pitch", "66x38.1", "--paper", "a4"}},  // centred
      {"letter-30", {"--labels", "2.625x1in@3x10", "--pitch", "2.75x1", "--margins", "0.1875,0.5"}},
      {"a4-24-edge", {"--labels", "70x37@3x8", "--paper", "a4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sizes[1]);
    const std::vector<std::string> named = print({"--labels", c.named});
    // Two empty lists would be equal, so the named sheet must have printed something first.
    ASSERT_FALSE(named.empty());
    EXPECT_EQ(print(c.sizes), named);
  }
  print({"--labels", "a4-14"});
  // Read before the second print, which writes over the same file.
  const std::vector<PdfWord> plain = test::pdfWords(pdf("s.pdf"));
  print({"--labels", "a4-14", "--offset", "1.5,-2"});
  const std::vector<PdfWord> moved = test::pdfWords(pdf("s.pdf"));
  ASSERT_EQ(moved.size(), plain.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(moved[i].text, plain[i].text);
    // 1.5 mm are about 4.25 points. Positions count down from the top of the page, so the -2 mm of
    // the offset gives a smaller yMin, about 5.67 points higher up.
    EXPECT_NEAR(moved[i].xMin - plain[i].xMin, 1.5 * mm, 0.01) << "1.5 mm to the right";
    EXPECT_NEAR(moved[i].yMin - plain[i].yMin, -2 * mm, 0.01) << "2 mm up";
  }
}

// The grey of the page (1 = white) at x, y points, drawn at 4 pixels a point.
class Picture {
 public:
  // Has poppler draw the first page as a grey PGM file beside the PDF and reads it into memory.
  // 288 dots an inch are 4 pixels a point, the factor darkest() counts on; the two have to be
  // changed together.
  explicit Picture(const std::string& pdf) {
    const std::string base = pdf + ".page";
    test::commandOutput("pdftoppm -gray -r 288 -f 1 -l 1 -singlefile " + pdf + " " + base);
    std::ifstream file(base + ".pgm", std::ios::binary);
    std::string magic;
    int most = 0;
    file >> magic >> width_ >> height_ >> most;
    // One byte of white space stands between the header's last number and the pixels. Without
    // skipping it every pixel would be off by one.
    file.get();
    pixels_.resize(static_cast<size_t>(width_) * height_);
    file.read(reinterpret_cast<char*>(pixels_.data()), static_cast<long>(pixels_.size()));
  }
  // If no picture was made, the header cannot be read, the width stays 0, and this is false.
  bool ok() const { return width_ > 0 && !pixels_.empty(); }
  // The darkest pixel within half a point of x, y.
  double darkest(double x, double y) const {
    // Starts at white, so a place wholly off the page reads as 1. A thin line seldom falls on the
    // very pixel asked for, hence the look at 5 by 5 pixels: for x = 100 these are the columns 398
    // to 402.
    int least = 255;
    for (int py = static_cast<int>(y * 4) - 2; py <= static_cast<int>(y * 4) + 2; ++py)
      for (int px = static_cast<int>(x * 4) - 2; px <= static_cast<int>(x * 4) + 2; ++px)
        if (px >= 0 && py >= 0 && px < width_ && py < height_)
          least = std::min<int>(least, pixels_[static_cast<size_t>(py) * width_ + px]);
    return least / 255.0;
  }

 private:
  int width_ = 0, height_ = 0;
  std::vector<unsigned char> pixels_;
};

TEST_F(Labels, AnOutlineDrawsEveryLabelsEdgesWhereTheSheetHasThem) {
  if (test::commandOutput("command -v pdftoppm").empty()) GTEST_SKIP() << "no pdftoppm";
  for (const Sheet* s : {&kA4x21, &kLetter14}) {
    SCOPED_TRACE(s->name);
    // The same sheet is printed with and without the outline, so the second round shows that the
    // dark edges come from --outline and from nothing else on the page.
    for (bool outline : {true, false}) {
      std::vector<std::string> args = {"print", sample,       "--labels", s->name,
                                       "--out", pdf("o.pdf"), "--geo",    "RI"};
      if (outline) args.push_back("--outline");
      ASSERT_EQ(tool(args).status, 0);
      const Picture page(pdf("o.pdf"));
      ASSERT_TRUE(page.ok());
      for (int row = 0; row < s->rows; ++row)
        for (int column = 0; column < s->columns; ++column) {
          const double x = s->left + column * s->across, y = s->top + row * s->down;
          // Each edge at its middle, the empty labels' too; nothing just inside them.
          const std::pair<double, double> edges[] = {{x + s->width / 2, y},
                                                     {x + s->width / 2, y + s->height},
                                                     {x, y + s->height / 2},
                                                     {x + s->width, y + s->height / 2}};
          // One comparison serves both rounds: the edge must be darker than 0.8 with the outline
          // and must not be without it.
          for (const auto& [ex, ey] : edges)
            EXPECT_EQ(page.darkest(ex, ey) < 0.8, outline) << row << "," << column;
          // Two and a half points below the top edge the paper must be nearly white, so the
          // outline is a thin line and not a filled box. The address itself begins further in than
          // that.
          EXPECT_GT(page.darkest(x + s->width / 2, y + 2.5), 0.95);
        }
    }
  }
}

TEST_F(Labels, ALongLineWrapsAndALongNameKeepsTheSizeOfTheLinesUnderIt) {
  // Both the name and the first address line are too long for one line on either sheet, and the
  // name's article has to come to the front before it is broken.
  test::BuiltFolder b(
      "item\nname: NORTHEAST REGIONAL CONVENTION CALENDAR/THE\n"
      "line: STUDENT ACTIVITIES CENTER, SCIENCE FICTION ROOM 214B\nline: 1 MAIN ST\n"
      "city: AMHERST\nstate: MA\nzip: 01002\nkeywords: DB\nend\n");
  ASSERT_EQ(b.problems, "");
  for (const Sheet* s : {&kLetter30, &kA4x24}) {
    SCOPED_TRACE(s->name);
    const ToolRun r = tool({"print", b.dir.str(), "--labels", s->name, "--out", pdf("w.pdf")});
    ASSERT_EQ(r.status, 0) << r.err;
    // Wrapping keeps all the text, so unlike a cut it must leave no message.
    EXPECT_EQ(r.err, "") << "nothing cut, nothing left out";
    int outside = 0;
    EXPECT_EQ(labelTexts(pdf("w.pdf"), *s, outside),
              std::vector<std::string>{"THE NORTHEAST REGIONAL CONVENTION CALENDAR STUDENT "
                                       "ACTIVITIES CENTER, SCIENCE FICTION ROOM 214B 1 MAIN ST "
                                       "AMHERST, MA 01002"});
    const std::vector<PdfWord> words = test::pdfWords(pdf("w.pdf"));
    std::set<double> tops;
    for (const PdfWord& w : words) {
      // Tops are rounded to a tenth of a point so that the words of one line count as one top.
      tops.insert(std::round(w.yMin * 10) / 10);
      // Every word's height is compared with the first word's, which belongs to the name: a name
      // set smaller than the lines under it would show here.
      EXPECT_NEAR(w.yMax - w.yMin, words[0].yMax - words[0].yMin, 0.01)
          << w.text << ": the whole label is set at one size";
    }
    // Two lines for the name, two for the long line, one for the street and one for the location
    // make six.
    EXPECT_GE(tops.size(), 6U) << "the long name and the long line each take two lines";
  }
}

TEST_F(Labels, AnEnvelopeForEachItemWithTheReturnAddressAtItsCorner) {
  // The file has blank lines at both ends, blanks before the first line, one line ending in CR LF
  // and a tab inside another. None of this may show: the address must come out as three plain
  // lines.
  test::writeFile(pdf("from.txt"),
                  "\n  KVMR DIRECTORY OFFICE\r\nP O BOX 1992\nAMHERST,\tMA 01002\n\n");
  struct Case {
    // The size is taken in any case, as "C5" here shows.
    const char* size;
    double width, height;  // as published, the long side across
  } cases[] = {
      {"dl", 220 * mm, 110 * mm}, {"C5", 229 * mm, 162 * mm}, {"10", 9.5 * in, 4.125 * in}};
  const std::vector<std::string> names = dumpedNames(sample, {"--geo", "RI"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const ToolRun r = tool({"print", sample, "--envelopes", c.size, "--from", pdf("from.txt"),
                            "--geo", "RI", "--out", pdf("e.pdf")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Each item has its own envelope, so page i + 1 belongs to name i.
    EXPECT_EQ(test::pdfPageCount(pdf("e.pdf")), static_cast<int>(names.size()));
    char size[64];
    // pdfinfo gives sizes in points with up to three decimals. Rounding first and then printing
    // with %g gives the same form: 220 mm become 623.622, and 9.5 in become 684 without decimals.
    std::snprintf(size, sizeof size, "%g x %g pts", std::round(c.width * 1000) / 1000,
                  std::round(c.height * 1000) / 1000);
    EXPECT_NE(test::commandOutput("pdfinfo " + pdf("e.pdf")).find(size), std::string::npos) << size;
    std::map<int, std::string> from, to;
    for (const PdfWord& w : test::pdfWords(pdf("e.pdf"))) {
      EXPECT_TRUE(w.xMin >= 4 * mm && w.yMin >= 4 * mm && w.xMax <= c.width - 4 * mm &&
                  w.yMax <= c.height - 4 * mm)
          << w.text;
      // The return address in the top left corner, the address from near the middle on.
      const bool corner = w.xMin < c.width * 0.4 && w.yMax < c.height * 0.4;
      const bool middle = w.xMin >= c.width * 0.4 && w.yMin >= c.height * 0.4;
      EXPECT_TRUE(corner || middle) << w.text << " at " << w.xMin << "," << w.yMin;
      // Gathers the words page by page in the PDF's order, without sorting, so each address must
      // also be written in reading order.
      std::string& text = (corner ? from : to)[w.page];
      text += (text.empty() ? "" : " ") + w.text;
    }
    // Every page must have an address in the middle; the loop over the names then reads each
    // page's text.
    ASSERT_EQ(to.size(), names.size());
    for (const auto& [page, text] : from)
      EXPECT_EQ(text, "KVMR DIRECTORY OFFICE P O BOX 1992 AMHERST, MA 01002") << page;
    for (size_t i = 0; i < names.size(); ++i)
      EXPECT_TRUE(beginsWithName(to[static_cast<int>(i) + 1], names[i]))
          << to[static_cast<int>(i) + 1];
  }
}

TEST_F(Labels, AReturnAddressThatIsNoAddressIsRefused) {
  struct Case {
    // The bytes are counted from 1: after the four letters of KVMR the bad one is byte 5. The file
    // with blanks only and the one with seven lines are sound text but no usable address.
    std::string bytes;
    const char* says;
  } cases[] = {
      {"\n \n", "holds no return address; no envelope printed"},
      {"A\nB\nC\nD\nE\nF\nG\n", "a return address of 7 lines; an envelope takes 6 at most"},
      {"KVMR\xff\n", "not UTF-8 text at byte 5; no envelope printed"},
      {"KVMR\x1b[2J\n", "a control character at byte 5; no envelope printed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    test::writeFile(pdf("from.txt"), c.bytes);
    const ToolRun r = tool({"print", sample, "--envelopes", "dl", "--from", pdf("from.txt"),
                            "--out", pdf("never.pdf")});
    // Status 1, not 2: the command's words are right and it is the file's content that is refused.
    // The message begins with the file's path, so the user knows which file is meant.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(pdf("from.txt") + ": " + c.says), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(pdf("never.pdf")));
  }
}

TEST_F(Labels, RefusalsWriteNothing) {
  const std::string out = pdf("never.pdf");
  struct Case {
    std::vector<std::string> args;
    // 2 is for words the command cannot take, 1 for a sound command that fails on a file or on its
    // selection.
    int status;
    // A part of the message, often with the bad value repeated. A pitch of 60 mm is less than the
    // label's 63.5, so the labels would overlap; three labels of 70 at a pitch of 71 reach 2 * 71
    // + 70 = 212 mm, past the 210 of A4.
    const char* says;
  } cases[] = {
      {{"print", sample, "--labels", "letter-31", "--out", out},
       2,
       "unknown sheet letter-31 (letter-30, letter-20, letter-14, letter-10, a4-21, a4-24, "
       "a4-14, a4-16, a4-21-edge or a4-24-edge, a product number, or "
       "WIDTHxHEIGHT@COLUMNSxROWS)"},
      {{"print", sample, "--labels", "63.5x38.1@3", "--out", out},
       2,
       "--labels takes COLUMNSxROWS after its @, as 3x7, not 3"},
      {{"print", sample, "--labels", "63.5x38.1@0x7", "--out", out}, 2, "not 0x7"},
      {{"print", sample, "--labels", "63.5xwide@3x7", "--out", out},
       2,
       "--labels takes lengths in mm (or in inches, ending in \"in\"), not wide"},
      {{"print", sample, "--labels", "63.5x38.1@3x7", "--pitch", "60x38.1", "--out", out},
       2,
       "--pitch 60x38.1 would set the labels over each other"},
      {{"print", sample, "--labels", "70x38.1@3x8", "--pitch", "71x38.1", "--paper", "a4", "--out",
        out},
       2,
       "the labels of 70x38.1@3x8 do not fit on the paper"},
      {{"print", sample, "--labels", "63.5x38.1@3x7", "--margins", "7.25", "--out", out},
       2,
       "--margins takes two lengths, as 66,38.1, not 7.25"},
      {{"print", sample, "--labels", "a4-21", "--pitch", "66x38.1", "--out", out},
       2,
       "--pitch and --margins are for a sheet given by its sizes: a4-21 has its own"},
      {{"print", sample, "--labels", "letter-30", "--offset", "30,0", "--out", out},
       2,
       "--offset takes X,Y in mm, each from -20 to 20 (as 1.5,-0.5), not 30,0"},
      {{"print", sample, "--labels", "letter-30", "--offset", "1", "--out", out}, 2, "not 1"},
      {{"print", sample, "--directory", "--outline", "--out", out}, 2, "--outline is for --labels"},
      {{"print", sample, "--labels", "letter-30"}, 2, "print needs --out FILE.pdf"},
      {{"print", sample, "--out", out},
       2,
       "print takes one of --labels SHEET, --envelopes SIZE and --directory"},
      {{"print", sample, "--envelopes", "dl", "--labels", "a4-21", "--out", out},
       2,
       "print takes one of"},
      {{"print", sample, "--envelopes", "b4", "--from", "x", "--out", out},
       2,
       "unknown envelope b4 (dl, c5 or 10)"},
      {{"print", sample, "--envelopes", "dl", "--out", out},
       2,
       "--envelopes needs --from FILE, the return address, one line a line"},
      {{"print", sample, "--labels", "a4-21", "--from", out, "--out", out},
       2,
       "--from is for --envelopes"},
      {{"print", sample, "--envelopes", "dl", "--from", sample + "/KVMR.NONE", "--out", out},
       1,
       "KVMR.NONE"},
      {{"print", sample, "--envelopes", "dl", "--from", sample + "/date.txt", "--out",
        sample + "/date.txt"},
       1,
       "would be overwritten"},
      {{"print", sample, "--labels", "letter-30", "--start", "31", "--out", out},
       2,
       "--start takes a label of the first sheet, 1 to 30, not 31"},
      {{"print", sample, "--labels", "a4-21", "--start", "2x", "--out", out}, 2, "not 2x"},
      {{"print", sample, "--labels", "letter-30", "--out", "/dev/null"},
       1,
       "/dev/null: not a regular file"},
      {{"print", sample, "--labels", "letter-30", "--out", sample + "/KVMR.CDB"},
       1,
       "would be overwritten"},
      {{"print", sample, "--labels", "letter-30", "--out", out, "--find", "NO SUCH TEXT"},
       1,
       "the selection holds no item; nothing written"},
      {{"print", sample, "--labels", "letter-30", "--out", out, "--keyword", "GAMEZ"},
       1,
       "the nearest: GAMES"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const ToolRun r = tool(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // The same path serves nearly all the cases, so a file left by one of them would also fail
    // those after it.
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

TEST_F(Labels, TheFileIsReplacedWholeAndALinkInItsPlaceIsNotFollowed) {
  const std::string target = pdf("elsewhere.txt");
  test::writeFile(target, "keep me");
  // The output path is a link to a file that must not change. Writing through the link would put
  // the PDF into elsewhere.txt.
  ASSERT_EQ(::symlink(target.c_str(), pdf("link.pdf").c_str()), 0);
  const ToolRun r =
      tool({"print", sample, "--labels", "letter-30", "--out", pdf("link.pdf"), "--geo", "RI"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(test::readFile(target), "keep me");
  struct stat st {};
  // lstat looks at the path itself and does not follow a link, so a regular file here means the
  // link was replaced and not written through.
  ASSERT_EQ(::lstat(pdf("link.pdf").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(test::pdfPageCount(pdf("link.pdf")), 1);
  // Looks for names that begin with a dot, as a temporary file beside the output would have.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename().string().rfind(".", 0), std::string::npos)
        << "no temporary file is left: " << entry.path();
}

}  // namespace
}  // namespace kvmr::tool

namespace kvmr::tool {
namespace {

TEST(PrintProgress, QuietForItsFirstSecondThenCountsPagesInPlaceOnATerminal) {
  struct Case {
    bool inPlace;
    // The time that must pass before anything is told. An hour keeps the short job silent to the
    // end; zero lets the first count through at once, so the test need not wait.
    std::chrono::seconds quiet;
    // In place, each count starts with a carriage return and ends by clearing the rest of the
    // line, so that a shorter text leaves nothing of a longer one behind; the line break comes
    // only at the end. Otherwise each count is a line of its own.
    const char* told;
  } cases[] = {
      {false, std::chrono::seconds(3600), ""},  // a short job says nothing
      {false, std::chrono::seconds(0),
       "kvmr-edition: printing x.pdf: 1 of 3 pages\nkvmr-edition: printing x.pdf: 3 of 3 pages\n"},
      {true, std::chrono::seconds(0),
       "\rkvmr-edition: printing x.pdf: 1 of 3 pages\x1b[K\rkvmr-edition: printing x.pdf: 3 of 3 "
       "pages\x1b[K\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream err;
    Progress p(err, "printing x.pdf", c.inPlace, c.quiet);
    p.pages(1, 3);
    p.pages(2, 3);  // within the gap between two counts: not told
    // The last count is told even though it comes as soon after the first as the one left out, so
    // a job that has begun to tell its pages also tells its end.
    p.done(3);
    EXPECT_EQ(err.str(), c.told);
  }
}

}  // namespace
}  // namespace kvmr::tool
