#include "tool/print/directory.hpp"

#include <algorithm>
#include <deque>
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

// A page number in a text, which links to its page: the bytes from..to.
struct PageLink {
  size_t from, to;
  int page;
};

// One text at its place on a page.
struct Placed {
  double x = 0, y = 0;
  std::string text;
  Font font;
  double width = 0;
  double indent = 0;
  Fit fit = Fit::kWrap;
  bool right = false;
  std::vector<PageLink> links;
  double height = 0;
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
  Fit fit = Fit::kWrap;
  double indent = kHanging;
  std::vector<PageLink> links;
};

// What is placed as one: an entry, or a term of an index.
struct Unit {
  std::vector<Piece> pieces;
  std::string name;     // what the running heads call it
  bool whole = true;    // kept in one column, when it fits one
  Piece continued;      // heads its rest in the next column (empty: nothing)
  double keepNext = 0;  // the room it wants below it for what follows it, as a heading does
};

// Pages filled column by column, top to bottom. The units on the page being filled are kept,
// so that a section's last page can be set again with its columns balanced.
class Flow {
 public:
  Flow(const Geometry& g, std::vector<Page>& pages) : g_(g), pages_(pages), bottom_(g.bottom) {}

  // A new page, with a line across both columns (an index's heading) when one is given.
  void startSection(const std::string& heading, double headingHeight) {
    startPage();
    if (!heading.empty()) {
      pages_.back().texts.push_back(
          {kSide, y_, heading, kIndexHeading, 0, 0, Fit::kOneLine, false, {}, headingHeight});
      y_ += headingHeight + 8;
      top_ = y_;
    }
    sectionTexts_ = pages_.back().texts.size();
  }

  // Places `u`; returns the page it begins on (from 1).
  int place(const Unit& u) {
    // Only the units on the page being filled are kept, for its section's last page.
    const size_t keep = pending_.empty() ? first_ + units_.size() : pending_.front().unit;
    for (; first_ < keep; ++first_) units_.pop_front();
    units_.push_back(u);
    return put(first_ + units_.size() - 1, 0);
  }

  // The last page of a section with its columns of even length, as near as its units allow:
  // the lowest foot for its columns at which they still hold them all.
  void endSection() {
    if (pending_.empty()) return;
    const std::vector<Pending> pending = pending_;
    const size_t pages = pages_.size(), texts = sectionTexts_;
    const double top = top_;
    auto layOut = [&](double bottom) {
      Page& page = pages_.back();
      page.texts.resize(texts);
      page.first.clear();
      page.last.clear();
      pending_.clear();
      column_ = 0;
      y_ = top;
      bottom_ = bottom;
      for (const auto& p : pending) put(p.unit, p.from);
      if (pages_.size() == pages) return true;
      pages_.resize(pages);
      top_ = top;
      sectionTexts_ = texts;
      return false;
    };
    double half = 0;
    for (const auto& p : pending)
      for (size_t i = p.from; i < unit(p.unit).pieces.size(); ++i)
        half += unit(p.unit).pieces[i].height / 2;
    bool done = false;
    for (double bottom = top + half; bottom < g_.bottom && !done; bottom += 1)
      done = layOut(bottom);
    if (!done) layOut(g_.bottom);
    bottom_ = g_.bottom;
  }

  int pageNumber() const { return static_cast<int>(pages_.size()); }

 private:
  struct Pending {
    size_t unit, from;  // a unit, or its rest from a piece on, placed on the page being filled
  };

  void startPage() {
    pages_.emplace_back();
    column_ = 0;
    y_ = kTop;
    top_ = kTop;
    pending_.clear();
    sectionTexts_ = 0;
  }
  void nextColumn() {
    if (column_ == 0) {
      column_ = 1;
      y_ = top_;
      return;
    }
    startPage();
  }
  bool fitsHere(double height) const { return y_ + height <= bottom_ || y_ <= top_; }

  void emit(const Piece& p, const std::string& name) {
    Page& page = pages_.back();
    const double x = kSide + column_ * (g_.column + kGutter);
    page.texts.push_back({x + p.dx, y_, p.text, p.font, g_.column - p.dx, p.indent, p.fit, false,
                          p.links, p.height});
    y_ += p.height;
    if (page.first.empty()) page.first = name;
    page.last = name;
  }

  int put(size_t index, size_t from) {
    const Unit& u = unit(index);
    double rest = 0;
    for (size_t i = from; i < u.pieces.size(); ++i) rest += u.pieces[i].height;
    const bool keepWhole = u.whole && rest <= bottom_ - top_;
    // A unit split across columns leaves at least two of its lines at a column's foot.
    double need = keepWhole ? rest : u.pieces[from].height;
    if (!keepWhole && from + 1 < u.pieces.size()) need += u.pieces[from + 1].height;
    if (!fitsHere(need + u.keepNext)) nextColumn();
    const int begins = pageNumber();
    if (pending_.empty() && from > 0 && !u.continued.text.empty()) emit(u.continued, u.name);
    pending_.push_back({index, from});
    for (size_t i = from; i < u.pieces.size(); ++i) {
      // Nor is a split unit's last line carried over alone: the one before it goes too.
      const bool lastTwo = !keepWhole && i + 2 == u.pieces.size() && i >= from + 2;
      if (!fitsHere(u.pieces[i].height) ||
          (lastTwo && !fitsHere(u.pieces[i].height + u.pieces[i + 1].height))) {
        const size_t pagesBefore = pages_.size();
        nextColumn();
        if (pages_.size() != pagesBefore) pending_.push_back({index, i});
        if (!u.continued.text.empty()) emit(u.continued, u.name);
      }
      emit(u.pieces[i], u.name);
    }
    y_ += kEntryGap;
    return begins;
  }

  const Geometry& g_;
  std::vector<Page>& pages_;
  const Unit& unit(size_t index) const { return units_[index - first_]; }

  std::deque<Unit> units_;
  size_t first_ = 0;  // the number of the first unit kept
  std::vector<Pending> pending_;
  size_t sectionTexts_ = 0;  // the page's texts before its first unit's (its heading)
  int column_ = 0;
  double y_ = kTop;
  double top_ = kTop;
  double bottom_;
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

// What sets the pieces: each measured once, as it is made.
class Setter {
 public:
  Setter(Pdf& pdf, const Geometry& g) : pdf_(pdf), g_(g) {}
  Piece piece(const std::string& text, const Font& font, double dx = 0) {
    Piece p{text, font, dx, 0, Fit::kWrap, kHanging, {}};
    p.height = pdf_.measure(text, font, Fit::kWrap, g_.column - dx, kHanging).height;
    return p;
  }

  // An index's term: "TERM (COUNT)  2–25, 27", its pages as ranges, each number a link to
  // its page; one piece to a line, so that a term longer than a column goes on in the next,
  // under "TERM (continued)".
  Unit indexTerm(const std::string& term, size_t count, const std::set<int>& pages, bool bold,
                 double dx) {
    const Font font = bold ? kIndexBold : kIndexFont;
    // The words of the line: the term and its count, then each page or range with the
    // comma after it; a line breaks only between two of them.
    struct Word {
      std::string text;
      std::vector<PageLink> links;
    };
    std::vector<Word> words{{term + " (" + std::to_string(count) + ") ", {}}};
    for (auto it = pages.begin(); it != pages.end();) {
      auto end = it;
      while (std::next(end) != pages.end() && *std::next(end) == *end + 1) ++end;
      Word w;
      auto number = [&](int page) {
        const size_t from = w.text.size();
        w.text += std::to_string(page);
        w.links.push_back({from, w.text.size(), page});
      };
      number(*it);
      if (end != it) {
        w.text += "\xe2\x80\x93";
        number(*end);
      }
      it = std::next(end);
      if (it != pages.end()) w.text += ",";
      words.push_back(std::move(w));
    }
    Unit u;
    u.name = term;
    u.whole = false;
    const double lineHeight = pdf_.measure("Ag", font).height;
    Piece line{"", font, dx, lineHeight, Fit::kOneLine, 0, {}};
    auto add = [](Piece& p, const Word& w) {
      const size_t at = p.text.empty() ? 0 : p.text.size() + 1;
      p.text += (p.text.empty() ? "" : " ") + w.text;
      for (const PageLink& k : w.links) p.links.push_back({at + k.from, at + k.to, k.page});
    };
    for (const Word& w : words) {
      Piece longer = line;
      add(longer, w);
      if (line.text.empty() || pdf_.measure(longer.text, font).width <= g_.column - line.dx) {
        line = std::move(longer);
        continue;
      }
      u.pieces.push_back(std::move(line));
      line = Piece{"", font, dx + kHanging, lineHeight, Fit::kOneLine, 0, {}};
      add(line, w);
    }
    u.pieces.push_back(std::move(line));
    u.continued = {term + " (continued)", font, dx, lineHeight, Fit::kOneLine, 0, {}};
    return u;
  }

 private:
  Pdf& pdf_;
  const Geometry& g_;
};

std::string where(const EditionItem& item) {
  if (!item.country.empty()) return item.country;
  return item.state;
}

// What the indexes and the title page learn from the entries: the pages where each keyword's
// and each place's entries begin, and how many there are.
struct EntryPages {
  int first = 0;  // the entries' first page
  std::map<std::string, std::set<int>> keywordPages, placePages;
  std::map<std::string, size_t> keywordCount, placeCount;
  std::vector<std::pair<std::string, int>> letters;  // each first letter's first page
  std::set<int> noAddressPages;
  size_t noAddress = 0;

  void add(const EditionItem& item, const std::string& name, int page) {
    const std::string letter = name.substr(0, 1);
    if (!letter.empty() && (letters.empty() || letters.back().first != letter))
      letters.emplace_back(letter, page);
    for (const auto& k : item.keywords) {
      keywordPages[k].insert(page);
      ++keywordCount[k];
    }
    if (!item.scf.empty()) {
      placePages[item.state + " " + item.scf].insert(page);
      ++placeCount[item.state + " " + item.scf];
    }
    if (!where(item).empty()) {
      placePages[where(item)].insert(page);
      ++placeCount[where(item)];
    } else {
      noAddressPages.insert(page);
      ++noAddress;
    }
  }
};

// The places of the index: the states in alphabetical order, each with its SCFs in the
// table's (ZIP) order, then the countries in alphabetical order; only those with entries.
struct Places {
  std::map<std::string, std::vector<std::string>> states;  // each with its SCFs
  std::set<std::string> countries;
  size_t scfs = 0;
};

Places placesOf(const Tables& tables, const std::map<std::string, std::set<int>>& placePages) {
  Places p;
  std::string state;
  for (int row = 1; row <= tables.geoEntryCount(); ++row) {
    const std::string code = cp437ToUtf8(tables.geoRow(row).code);
    if (isStateCode(code)) {
      state = code;
      if (placePages.count(code)) p.states[code];
    } else if (isScfCode(code)) {
      if (placePages.count(state + " " + code)) {
        p.states[state].push_back(code);
        ++p.scfs;
      }
    } else if (placePages.count(code)) {
      p.countries.insert(code);
    }
  }
  return p;
}

// An entry as it is set: its name (as it is filed, SMITH, JOHN), its address and other lines,
// its keywords as the index has them.
Unit entryOf(const EditionItem& item, Setter& set) {
  const auto blocks = blocksOf(item);
  Unit entry;
  for (size_t b = 0; b < blocks.size(); ++b) {
    const bool keywordsBlock = b + 1 == blocks.size() && b > 0;
    if (keywordsBlock) continue;  // set below from the keyword lists, as the index has them
    for (size_t i = 0; i < blocks[b].size(); ++i) {
      const bool name = b == 0 && i == 0;
      // In name order a name is shown by the word it is filed under, as SMITH, JOHN.
      entry.pieces.push_back(set.piece(name ? listedName(blocks[b][i]) : blocks[b][i],
                                       name ? kNameFont : kLineFont, name ? 0 : 6));
    }
  }
  if (!item.keywords.empty())
    entry.pieces.push_back(set.piece(joined(item.keywords, " \xc2\xb7 "), kKeywordFont, 6));
  entry.name = listedName(item.name);
  return entry;
}

const char* const kEntriesHeading = "Entries, in name order";
const char* const kKeywordHeading = "Index of keywords";
const char* const kPlaceHeading = "Index of states, SCFs and countries";

// The directory made part by part: the entries laid out, then each index, then the title
// page (which names their counts and pages), then every page drawn.
class Directory {
 public:
  Directory(const DirectoryPaper& paper, const std::string& made)
      : g_(paper),
        pdf_(g_.width, g_.height, "The KVMR Directory", made),
        pages_(1),
        flow_(g_, pages_),
        set_(pdf_, g_) {
    pages_[0].head = false;  // the title page, filled last
    headingHeight_ = pdf_.measure(kKeywordHeading, kIndexHeading).height;
  }

  // The entries, each whole in one column.
  void layOutEntries(const std::vector<const EditionItem*>& items, Progress& progress) {
    flow_.startSection("", 0);
    found_.first = flow_.pageNumber();
    for (const EditionItem* item : items) {
      const Unit entry = entryOf(*item, set_);
      const int page = flow_.place(entry);
      progress.pages(page);  // laid out; the count starts again as they are drawn
      found_.add(*item, entry.name, page);
    }
    flow_.endSection();
  }

  // The index of keywords, in the table's order.
  void layOutKeywordIndex(const Tables& tables) {
    flow_.startSection(kKeywordHeading, headingHeight_);
    keywordIndexPage_ = flow_.pageNumber();
    std::map<std::string, std::set<int>>& pages = found_.keywordPages;
    for (int row = 1; row <= tables.keywordCount(); ++row) {
      const std::string k = cp437ToUtf8(tables.keyword(row).keyword);
      auto it = pages.find(k);
      if (it == pages.end()) continue;
      flow_.place(set_.indexTerm(k, found_.keywordCount[k], it->second, false, 0));
      pages.erase(it);  // a keyword in two rows is listed once
    }
    flow_.endSection();
  }

  // The index of places: each state with its SCFs below it, the countries, and the entries
  // without an address.
  void layOutPlaceIndex(const Tables& tables) {
    places_ = placesOf(tables, found_.placePages);
    flow_.startSection(kPlaceHeading, headingHeight_);
    placeIndexPage_ = flow_.pageNumber();
    for (const auto& [state, codes] : places_.states) {
      Unit heading = placeTerm(state, state, true, 0);
      std::vector<Unit> under;
      for (const auto& scf : codes) under.push_back(placeTerm(scf, state + " " + scf, false, 12));
      // A state is never the last line of a column: its first SCF's first line goes with it.
      if (!under.empty()) heading.keepNext = under.front().pieces.front().height;
      flow_.place(heading);
      for (const Unit& u : under) flow_.place(u);
    }
    for (const auto& country : places_.countries) flow_.place(placeTerm(country, country, true, 0));
    if (found_.noAddress > 0)
      flow_.place(
          set_.indexTerm("Without an address", found_.noAddress, found_.noAddressPages, true, 0));
    flow_.endSection();
  }

  // The title page, now that every count and page is known.
  void setTitlePage(size_t entries, const std::string& made, const std::string& selection) {
    TitlePage t{pdf_, g_, pages_[0].texts};
    t.centred("The KVMR Directory", Font{26, true, false}, 10);
    t.centred("Edition of " + editionDay(made), Font{13, false, false}, selection.empty() ? 40 : 8);
    if (!selection.empty()) t.centred(selection, Font{11, false, true}, 32);
    t.centred(plural(static_cast<long>(entries), "entry", "entries"), Font{12, true, false}, 6);
    t.centred("under " + plural(static_cast<long>(found_.keywordCount.size()), "keyword"),
              kIndexFont, 4);
    const std::string places = placesTold();
    if (!places.empty()) t.centred("in " + places, kIndexFont, 4);
    if (found_.noAddress > 0)
      t.centred(
          plural(static_cast<long>(found_.noAddress), "entry", "entries") + " without an address",
          kIndexFont, 4);
    t.y += 36;
    t.contents({{kEntriesHeading, found_.first},
                {kKeywordHeading, keywordIndexPage_},
                {kPlaceHeading, placeIndexPage_}});
  }

  // The outline: the entries by their first letter, and each index.
  void addOutline() {
    const int entries = pdf_.outline(0, kEntriesHeading, found_.first);
    for (const auto& [letter, page] : found_.letters) pdf_.outline(entries, letter, page);
    pdf_.outline(0, kKeywordHeading, keywordIndexPage_);
    pdf_.outline(0, kPlaceHeading, placeIndexPage_);
  }

  // Every page drawn: its running head, its texts and their links, its number.
  std::string draw(Progress& progress) {
    for (size_t i = 0; i < pages_.size(); ++i) {
      drawPage(pages_[i], i == 0 ? 0 : static_cast<int>(i + 1));
      pdf_.endPage();
      progress.pages(pdf_.pagesEnded(), static_cast<int>(pages_.size()));
    }
    progress.done(pdf_.pagesEnded());
    return pdf_.finish();
  }

 private:
  // The lines of the title page, one below the other.
  struct TitlePage {
    Pdf& pdf;
    const Geometry& g;
    std::vector<Placed>& texts;
    double y = 2.2 * kPointsPerInch;

    void centred(const std::string& text, const Font& font, double after) {
      const double w = g.width - 2 * kSide;
      const TextBox box = pdf.measure(text, font, Fit::kWrap, w);
      const double tw = std::min(box.width, w);
      texts.push_back(
          {(g.width - tw) / 2, y, text, font, tw, 0, Fit::kWrap, false, {}, box.height});
      y += box.height + after;
    }
    // Each part's heading and its page, both linked to the page.
    void contents(const std::vector<std::pair<std::string, int>>& parts) {
      const double cx = g.width / 2 - 2 * kPointsPerInch, cw = 4 * kPointsPerInch;
      for (const auto& [what, page] : parts) {
        const double h = pdf.measure(what, kIndexFont).height;
        const std::string number = "page " + std::to_string(page);
        texts.push_back(
            {cx, y, what, kIndexFont, cw, 0, Fit::kOneLine, false, {{0, what.size(), page}}, h});
        texts.push_back(
            {cx, y, number, kIndexFont, cw, 0, Fit::kCut, true, {{0, number.size(), page}}, h});
        y += h + 4;
      }
    }
  };

  Unit placeTerm(const std::string& term, const std::string& key, bool bold, double dx) {
    Unit u = set_.indexTerm(term, found_.placeCount[key], found_.placePages[key], bold, dx);
    u.name = key;
    return u;
  }

  // "51 states (1,024 SCFs) and 22 countries"
  std::string placesTold() const {
    std::string places;
    if (!places_.states.empty())
      places = plural(static_cast<long>(places_.states.size()), "state") + " (" +
               plural(static_cast<long>(places_.scfs), "SCF") + ")";
    if (!places_.countries.empty())
      places += (places.empty() ? "" : " and ") +
                plural(static_cast<long>(places_.countries.size()), "country", "countries");
    return places;
  }

  // `number` 0: the page has none.
  void drawPage(const Page& page, int number) {
    if (page.head && !page.first.empty()) {
      const double w = (g_.width - 2 * kSide) / 2 - 6;
      pdf_.draw(kSide, kHeadAt - 4, page.first, kHeadFont, Fit::kCut, w);
      pdf_.draw(g_.width / 2 + 6, kHeadAt - 4, page.last, kHeadFont, Fit::kCut, w, 0, true);
      pdf_.rule(kSide, kHeadAt + 8, g_.width - kSide, kHeadAt + 8);
    }
    for (const Placed& p : page.texts) {
      const TextBox b = pdf_.draw(p.x, p.y, p.text, p.font, p.fit, p.width, p.indent, p.right);
      const double x = p.right ? p.x + p.width - b.width : p.x;
      for (const PageLink& k : p.links) {
        const auto [from, to] = pdf_.spanAcross(p.text, p.font, k.from, k.to);
        pdf_.link(x + from, p.y, to - from, p.height, k.page);
      }
    }
    if (number > 0) {
      const std::string text = std::to_string(number);
      const double nw = pdf_.measure(text, kLineFont).width;
      pdf_.draw((g_.width - nw) / 2, g_.foot, text, kLineFont);
    }
  }

  const Geometry g_;
  Pdf pdf_;
  std::vector<Page> pages_;
  Flow flow_;
  Setter set_;
  double headingHeight_ = 0;
  EntryPages found_;
  Places places_;
  int keywordIndexPage_ = 0, placeIndexPage_ = 0;
};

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
                           const std::string& selection, Progress& progress) {
  Directory directory(paper, made);
  directory.layOutEntries(items, progress);
  directory.layOutKeywordIndex(tables);
  directory.layOutPlaceIndex(tables);
  directory.setTitlePage(items.size(), made, selection);
  directory.addOutline();
  return directory.draw(progress);
}

}  // namespace kvmr::tool
