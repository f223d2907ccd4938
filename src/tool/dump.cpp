// Getting the items out: text for people, CSV for spreadsheets, JSON for programs.

#include <map>
#include <nlohmann/json.hpp>
#include <ostream>

#include "screen/cp437.hpp"
#include "store/reader.hpp"
#include "tool/edition_tool.hpp"
#include "tool/opened_edition.hpp"

namespace kvmr::tool {

namespace {

// One item as it will be printed, gathered before any output is written. Either country is filled,
// or scf together with state, or none of them.
struct DumpedItem {
  int number = 0;
  std::string name;
  std::vector<std::string> lines;
  std::string state, scf, country;  // all UTF-8 from here on
  std::vector<std::string> keywords;
};

std::string utf8(const std::string& cp437) { return cp437ToUtf8(cp437); }

// RFC 4180: quote a field that holds a comma, a quote or a line break; double its quotes.
std::string csvField(const std::string& s) {
  // A field without these characters goes out bare; one holding a"b becomes "a""b".
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? separator : "") + parts[i];
  return out;
}

// A country wins over state and SCF; state CA with scf 941 gives "CA 941". Empty means the item
// has no location.
std::string location(const DumpedItem& it) {
  if (!it.country.empty()) return it.country;
  if (!it.scf.empty()) return it.state + " " + it.scf;
  return "";
}

void writeText(const std::vector<DumpedItem>& items, std::ostream& out) {
  for (const auto& it : items) {
    out << "item " << it.number << ": " << it.name << "\n";
    const std::string where = location(it);
    out << "  location: " << (where.empty() ? "none" : where) << "\n";
    out << "  keywords: " << joined(it.keywords, " ") << "\n";
    // An empty display line prints the bar alone, with no trailing blank.
    for (const auto& line : it.lines) out << "  |" << (line.empty() ? "" : " ") << line << "\n";
    out << "\n";
  }
}

// Rows end in CR LF, but an item's own lines are joined by a bare LF inside one field, which
// csvField then quotes.
void writeCsv(const std::vector<DumpedItem>& items, std::ostream& out) {
  out << "number,name,state,scf,country,keywords,lines\r\n";
  for (const auto& it : items) {
    out << it.number << ',' << csvField(it.name) << ',' << csvField(it.state) << ','
        << csvField(it.scf) << ',' << csvField(it.country) << ','
        << csvField(joined(it.keywords, " ")) << ',' << csvField(joined(it.lines, "\n")) << "\r\n";
  }
}

void writeJson(const std::vector<DumpedItem>& items, std::ostream& out) {
  nlohmann::json all = nlohmann::json::array();
  for (const auto& it : items) {
    // Stays null for an item without a location, so the key is present in every object.
    nlohmann::json where = nullptr;
    if (!it.country.empty())
      where = {{"country", it.country}};
    else if (!it.scf.empty())
      where = {{"state", it.state}, {"scf", it.scf}};
    all.push_back({{"number", it.number},
                   {"name", it.name},
                   {"lines", it.lines},
                   {"location", where},
                   {"keywords", it.keywords}});
  }
  // The library throws on strings that are not valid UTF-8, so the items must be converted before
  // they get here.
  out << all.dump(2) << "\n";
}

}  // namespace

// False does not mean that nothing was written: damage found along the way is gathered in `why`,
// one problem to a line, and the dump still goes out. Only a failed open or a missing pair table
// stops it before any output.
bool dumpEdition(const std::string& dir, const CarriedEdition& carried, DumpFormat format,
                 std::ostream& out, std::string& why) {
  OpenedEdition e;
  std::vector<std::string> tableProblems;
  if (!openEdition(dir, carried, e, why, tableProblems)) return false;
  if (!e.pairsLoaded) {
    why = tableProblems.front();
    return false;
  }
  std::vector<std::string> problems = tableProblems;
  const int n = e.store.itemCount;

  // Keywords of each item, inverted from the keyword lists.
  std::vector<std::vector<std::string>> keywordsOf(static_cast<size_t>(n) + 1);
  if (e.tablesLoaded) {
    for (int row = 1; row <= e.store.tables.keywordCount(); ++row) {
      std::string problem;
      const std::string& k = e.store.tables.keyword(row).keyword;
      for (int item : keywordItems(e, row, problem))
        if (item >= 1 && item <= n) keywordsOf[static_cast<size_t>(item)].push_back(utf8(k));
      // Items the list did yield are kept; the problem is told besides.
      if (!problem.empty()) problems.push_back("keyword " + k + ": " + problem);
    }
  }

  std::vector<DumpedItem> items;
  items.reserve(static_cast<size_t>(n));
  const Tables& t = e.store.tables;
  // Geo rows and items advance together in one pass, which needs firstItem to ascend. With rows CA
  // from 1, 941 from 1 and 945 from 4, item 1 moves to the second row and item 4 to the third.
  // `state` outlives the row that set it, because an SCF row holds only its own code.
  int row = 0;
  std::string state;
  for (int i = 1; i <= n; ++i) {
    DumpedItem it;
    it.number = i;
    std::string text, whyNot;
    if (!readItemText(e, i, text, whyNot))
      problems.push_back("item " + std::to_string(i) + ": " + whyNot);
    // An item that could not be read is still listed, with its number, keywords and location.
    it.name = utf8(extractName(text));
    for (const auto& line : allDisplayLines(text)) it.lines.push_back(utf8(line));
    it.keywords = keywordsOf[static_cast<size_t>(i)];
    // The geo row it is filed under: the last one that begins at or before it.
    while (row < t.geoEntryCount() && t.geoRow(row + 1).firstItem <= i) {
      ++row;
      if (t.geoRow(row).code.size() == 2) state = t.geoRow(row).code;
    }
    // Zero means that no item lacks an address; otherwise items from that number on get no
    // location, whatever row they fall under.
    const bool hasAddress = t.firstNonAddressItem == 0 || i < t.firstNonAddressItem;
    if (row > 0 && hasAddress) {
      const std::string& code = t.geoRow(row).code;
      // The code's length tells its kind: over three characters a country, exactly three an SCF. A
      // shorter one leaves the location empty.
      if (code.size() > 3) {
        it.country = utf8(code);
      } else if (code.size() == 3) {
        it.state = utf8(state);
        it.scf = utf8(code);
      }
    }
    items.push_back(std::move(it));
  }

  switch (format) {
    case DumpFormat::kText:
      writeText(items, out);
      break;
    case DumpFormat::kCsv:
      writeCsv(items, out);
      break;
    case DumpFormat::kJson:
      writeJson(items, out);
      break;
  }
  // Checked only after writing, so the caller has the output as well as the problems.
  if (!problems.empty()) {
    why = joined(problems, "\n");
    return false;
  }
  return true;
}

}  // namespace kvmr::tool
