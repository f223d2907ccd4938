#include "tool/print/directory.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "store/tables.hpp"
#include "text/cp437.hpp"
#include "tool/edition/reading_name.hpp"
#include "tool/print/pdf.hpp"
#include "tool/support/words.hpp"

namespace kvmr::tool {

namespace {

constexpr double kSide = 0.6 * kPointsPerInch;     // left and right margins
constexpr double kTop = 0.8 * kPointsPerInch;      // where a page's text begins
constexpr double kHeadAt = 0.45 * kPointsPerInch;  // the running head's line
constexpr double kGutter = 0.25 * kPointsPerInch;

// What follows from the paper's size.
struct Geometry {
  explicit Geometry(const DirectoryPaper& paper)
      : width(paper.width),
        height(paper.height),
        bottom(height - 0.75 * kPointsPerInch),
        foot(height - 0.55 * kPointsPerInch),
        column((width - 2 * kSide - kGutter) / 2) {}
  double width, height;
  double bottom;  // where a page's text ends
  double foot;    // the page number's line
  double column;  // the width of a column
};
constexpr double kEntryGap = 5;  // between two entries
constexpr double kHanging = 10;  // the indent of a wrapped line

const Font kNameFont{9.5, true, false};
const Font kLineFont{8.5, false, false};
const Font kKeywordFont{7.5, false, true};
const Font kHeadFont{8, true, false};
const Font kIndexHeading{14, true, false};
const Font kIndexFont{8.5, false, false};
const Font kIndexBold{8.5, true, false};

// One text at its place on a page.
struct Placed {
  double x = 0, y = 0;
  std::string text;
  Font font;
  double width = 0;
  double indent = 0;
  Fit fit = Fit::kWrap;
  bool right = false;
};

struct Page {
  std::vector<Placed> texts;
  std::string first, last;  // the entries the running head names
  bool head = true;
};

// A piece of an entry before it is placed: its text and how it is set.
struct Piece {
  std::string text;
  Font font;
  double dx = 0;  // from the column's left edge
  double height = 0;
};

// Pages filled column by column, top to bottom; a block is kept in one column.
class Flow {
 public:
  Flow(Pdf& pdf, const Geometry& g, std::vector<Page>& pages) : pdf_(pdf), g_(g), pages_(pages) {}

  void startPage() {
    pages_.emplace_back();
    column_ = 0;
    y_ = kTop;
  }
  // A line across both columns (an index's heading), on the page being filled.
  void heading(const std::string& text) {
    const double h = pdf_.measure(text, kIndexHeading).height;
    pages_.back().texts.push_back({kSide, y_, text, kIndexHeading, 0, 0, Fit::kOneLine, false});
    y_ += h + 8;
    top_ = y_;
  }
  Piece piece(const std::string& text, const Font& font, double dx = 0) {
    Piece p{text, font, dx, 0};
    p.height = pdf_.measure(text, font, Fit::kWrap, g_.column - dx, kHanging).height;
    return p;
  }
  // Places `block` whole in the next column with room (one longer than a column goes on in
  // the next); returns the page it begins on (from 1). `name` is what the running heads
  // call it.
  int place(const std::vector<Piece>& block, const std::string& name) {
    double height = 0;
    for (const auto& p : block) height += p.height;
    if (y_ + height > g_.bottom && y_ > top_) nextColumn();
    const int begins = pageNumber();
    for (const auto& p : block) {
      // A block longer than a whole column goes on in the next one.
      if (y_ + p.height > g_.bottom && y_ > top_) nextColumn();
      Page& page = pages_.back();
      const double x = kSide + column_ * (g_.column + kGutter);
      page.texts.push_back(
          {x + p.dx, y_, p.text, p.font, g_.column - p.dx, kHanging, Fit::kWrap, false});
      y_ += p.height;
      if (page.first.empty()) page.first = name;
      page.last = name;
    }
    y_ += kEntryGap;
    return begins;
  }
  int pageNumber() const { return static_cast<int>(pages_.size()); }
  void resetTop() { top_ = kTop; }

 private:
  void nextColumn() {
    if (column_ == 0) {
      column_ = 1;
      y_ = top_;
      return;
    }
    startPage();
    top_ = kTop;
  }
  Pdf& pdf_;
  const Geometry& g_;
  std::vector<Page>& pages_;
  int column_ = 0;
  double y_ = kTop;
  double top_ = kTop;
};

// The blocks of an item's display lines: name and address, phones and other lines, keywords.
std::vector<std::vector<std::string>> blocksOf(const EditionItem& item) {
  std::vector<std::vector<std::string>> blocks(1);
  for (const auto& line : item.lines) {
    if (line.empty())
      blocks.emplace_back();
    else
      blocks.back().push_back(line);
  }
  return blocks;
}

std::string joined(const std::vector<std::string>& words, const std::string& between) {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : between) + w;
  return out;
}

std::string pageList(const std::set<int>& pages) {
  std::string out;
  for (int p : pages) out += (out.empty() ? "" : ", ") + std::to_string(p);
  return out;
}

// An index line: the term, how many entries, and the pages they stand on.
std::vector<Piece> indexLine(Flow& flow, const std::string& term, size_t count,
                             const std::set<int>& pages, bool bold, double dx) {
  return {flow.piece(term + " (" + std::to_string(count) + ")  " + pageList(pages),
                     bold ? kIndexBold : kIndexFont, dx)};
}

std::string where(const EditionItem& item) {
  if (!item.country.empty()) return item.country;
  return item.state;
}

}  // namespace

std::string editionDay(const std::string& made) {
  static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};
  if (made.size() != 10) return "October 31, 1992";
  const int month = std::stoi(made.substr(5, 2));
  const int day = std::stoi(made.substr(8, 2));
  if (month < 1 || month > 12) return made;
  return std::string(kMonths[month - 1]) + " " + std::to_string(day) + ", " + made.substr(0, 4);
}

const DirectoryPaper* findDirectoryPaper(const std::string& name) {
  static const DirectoryPaper kPapers[] = {
      {"letter", 8.5 * kPointsPerInch, 11 * kPointsPerInch},
      {"a4", 210 * kPointsPerMm, 297 * kPointsPerMm},
  };
  for (const auto& p : kPapers)
    if (name == p.name) return &p;
  return nullptr;
}

std::string printDirectory(const std::vector<const EditionItem*>& items, const Tables& tables,
                           const DirectoryPaper& paper, const std::string& made,
                           Progress& progress) {
  const Geometry g(paper);
  Pdf pdf(g.width, g.height, "The KVMR Directory", made);
  std::vector<Page> pages(1);  // the title page, filled last
  pages[0].head = false;
  Flow flow(pdf, g, pages);

  // The entries, each whole in one column.
  flow.startPage();
  const int firstEntryPage = flow.pageNumber();
  std::map<std::string, std::set<int>> keywordPages, placePages;
  std::map<std::string, size_t> keywordCount, placeCount;
  std::set<int> noAddressPages;
  size_t noAddress = 0;
  for (const EditionItem* item : items) {
    const auto blocks = blocksOf(*item);
    std::vector<Piece> block;
    for (size_t b = 0; b < blocks.size(); ++b) {
      const bool keywordsBlock = b + 1 == blocks.size() && b > 0;
      if (keywordsBlock) continue;  // set below from the keyword lists, as the index has them
      for (size_t i = 0; i < blocks[b].size(); ++i) {
        const bool name = b == 0 && i == 0;
        // In name order a name is shown by the word it is filed under, as SMITH, JOHN.
        block.push_back(flow.piece(name ? listedName(blocks[b][i]) : blocks[b][i],
                                   name ? kNameFont : kLineFont, name ? 0 : 6));
      }
    }
    if (!item->keywords.empty())
      block.push_back(flow.piece(joined(item->keywords, " \xc2\xb7 "), kKeywordFont, 6));
    const int page = flow.place(block, listedName(item->name));
    progress.pages(page);  // laid out; the count starts again as they are drawn
    for (const auto& k : item->keywords) {
      keywordPages[k].insert(page);
      ++keywordCount[k];
    }
    if (!item->scf.empty()) {
      placePages[item->state + " " + item->scf].insert(page);
      ++placeCount[item->state + " " + item->scf];
    }
    if (!where(*item).empty()) {
      placePages[where(*item)].insert(page);
      ++placeCount[where(*item)];
    } else {
      noAddressPages.insert(page);
      ++noAddress;
    }
  }

  // The index of keywords, in the table's order.
  flow.startPage();
  flow.resetTop();
  const int keywordIndexPage = flow.pageNumber();
  flow.heading("Index of keywords");
  for (int row = 1; row <= tables.keywordCount(); ++row) {
    const std::string k = cp437ToUtf8(tables.keyword(row).keyword);
    auto it = keywordPages.find(k);
    if (it == keywordPages.end()) continue;
    flow.place(indexLine(flow, k, keywordCount[k], it->second, false, 0), k);
    keywordPages.erase(it);  // a keyword in two rows is listed once
  }

  // The index of places: each state with its SCFs below it, then the countries.
  flow.startPage();
  flow.resetTop();
  const int placeIndexPage = flow.pageNumber();
  flow.heading("Index of states, SCFs and countries");
  std::string state;
  size_t states = 0, scfs = 0, countries = 0;
  for (int row = 1; row <= tables.geoEntryCount(); ++row) {
    const std::string code = cp437ToUtf8(tables.geoRow(row).code);
    if (isStateCode(code)) state = code;
    const std::string key = isScfCode(code) ? state + " " + code : code;
    auto it = placePages.find(key);
    if (it == placePages.end()) continue;
    const bool scf = isScfCode(code);
    (isStateCode(code) ? states : scf ? scfs : countries) += 1;
    flow.place(indexLine(flow, code, placeCount[key], it->second, !scf, scf ? 12 : 0), key);
    placePages.erase(it);
  }
  if (noAddress > 0)
    flow.place(indexLine(flow, "Without an address", noAddress, noAddressPages, true, 0),
               "Without an address");

  // The title page, now that every count and page is known.
  {
    std::vector<Placed>& t = pages[0].texts;
    double y = 2.2 * kPointsPerInch;
    const double w = g.width - 2 * kSide;
    auto centred = [&](const std::string& text, const Font& font, double after) {
      const double h = pdf.measure(text, font).height;
      const double tw = pdf.measure(text, font).width;
      t.push_back({(g.width - tw) / 2, y, text, font, w, 0, Fit::kOneLine, false});
      y += h + after;
    };
    centred("The KVMR Directory", Font{26, true, false}, 10);
    centred("Edition of " + editionDay(made), Font{13, false, false}, 40);
    centred(plural(static_cast<long>(items.size()), "entry", "entries"), Font{12, true, false}, 6);
    centred("under " + plural(static_cast<long>(keywordCount.size()), "keyword"), kIndexFont, 4);
    std::string places;
    if (states > 0)
      places = plural(static_cast<long>(states), "state") + " (" +
               plural(static_cast<long>(scfs), "SCF") + ")";
    if (countries > 0)
      places += (places.empty() ? "" : " and ") +
                plural(static_cast<long>(countries), "country", "countries");
    if (!places.empty()) centred("in " + places, kIndexFont, 4);
    if (noAddress > 0)
      centred(plural(static_cast<long>(noAddress), "entry", "entries") + " without an address",
              kIndexFont, 4);
    y += 36;
    const std::pair<std::string, int> contents[] = {
        {"Entries, in name order", firstEntryPage},
        {"Index of keywords", keywordIndexPage},
        {"Index of states, SCFs and countries", placeIndexPage}};
    const double cx = g.width / 2 - 2 * kPointsPerInch, cw = 4 * kPointsPerInch;
    for (const auto& [what, page] : contents) {
      t.push_back({cx, y, what, kIndexFont, cw, 0, Fit::kOneLine, false});
      t.push_back({cx, y, "page " + std::to_string(page), kIndexFont, cw, 0, Fit::kCut, true});
      y += pdf.measure(what, kIndexFont).height + 4;
    }
  }

  // Every page drawn: its running head, its texts, its number.
  for (size_t i = 0; i < pages.size(); ++i) {
    const Page& page = pages[i];
    if (page.head && !page.first.empty()) {
      const double w = (g.width - 2 * kSide) / 2 - 6;
      pdf.draw(kSide, kHeadAt - 4, page.first, kHeadFont, Fit::kCut, w);
      pdf.draw(g.width / 2 + 6, kHeadAt - 4, page.last, kHeadFont, Fit::kCut, w, 0, true);
      pdf.rule(kSide, kHeadAt + 8, g.width - kSide, kHeadAt + 8);
    }
    for (const Placed& p : page.texts)
      pdf.draw(p.x, p.y, p.text, p.font, p.fit, p.width, p.indent, p.right);
    if (i > 0) {
      const std::string number = std::to_string(i + 1);
      const double nw = pdf.measure(number, kLineFont).width;
      pdf.draw((g.width - nw) / 2, g.foot, number, kLineFont);
    }
    pdf.endPage();
    progress.pages(pdf.pagesEnded(), static_cast<int>(pages.size()));
  }
  progress.done(pdf.pagesEnded());
  return pdf.finish();
}

}  // namespace kvmr::tool
