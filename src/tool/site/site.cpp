#include "tool/site/site.hpp"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "store/store.hpp"
#include "store/tables.hpp"
#include "text/cp437.hpp"
#include "text/fold.hpp"
#include "text/plain_letters.hpp"
#include "tool/edition/item_lines.hpp"
#include "tool/edition/reading_name.hpp"
#include "tool/site/site_assets.hpp"

namespace kvmr::tool {

namespace {

using nlohmann::json;

std::string dataFile(const std::string& name, const json& value) {
  return "kvmrData(\"" + name + "\",\n" + value.dump() + "\n);\n";
}

// Where a selected item stands in the site: its index among the selected, or -1.
class Places {
 public:
  explicit Places(const std::vector<int>& selected) : selected_(selected) {}
  int of(int item) const {
    const auto at = std::lower_bound(selected_.begin(), selected_.end(), item);
    return at != selected_.end() && *at == item ? static_cast<int>(at - selected_.begin()) : -1;
  }
  // The indexes of the selected items numbered first..last - 1, as [from, to).
  std::pair<int, int> range(int first, int last) const {
    const auto from = std::lower_bound(selected_.begin(), selected_.end(), first);
    const auto to = std::lower_bound(from, selected_.end(), last);
    return {static_cast<int>(from - selected_.begin()), static_cast<int>(to - selected_.begin())};
  }

 private:
  const std::vector<int>& selected_;
};

// A phone line's number as a tel: link takes it: its digits, with the '+' of a country code.
std::string telOf(std::string_view value) {
  std::string digits;
  for (char c : value) {
    if (std::isdigit(static_cast<unsigned char>(c)))
      digits += c;
    else if (c == '+' && digits.empty())
      digits += c;
  }
  const bool enough = std::count_if(digits.begin(), digits.end(), [](char c) {
                        return std::isdigit(static_cast<unsigned char>(c));
                      }) >= 3;
  return enough ? "tel:" + digits : "";
}

// The links of an item's lines between its first and its last block: [line, href] each.
json linksOf(const EditionItem& it) {
  json links = json::array();
  size_t blocks = 1;
  for (const auto& line : it.lines) blocks += line.empty() ? 1 : 0;
  size_t block = 0;
  for (size_t i = 0; i < it.lines.size(); ++i) {
    const std::string& line = it.lines[i];
    if (line.empty()) {
      ++block;
      continue;
    }
    if (block == 0 || block + 1 >= blocks) continue;
    std::string href;
    switch (lineKind(line)) {
      case LineKind::kPhone:
        href = telOf(splitLabel(line).value);
        break;
      case LineKind::kEmail:
        href = "mailto:" + emailOf(line);
        break;
      case LineKind::kWeb:
        href = webAddressOf(line);
        break;
      default:
        break;
    }
    if (!href.empty()) links.push_back({i, href});
  }
  return links;
}

const char* geoKind(const std::string& code) {
  if (isCountryCode(code)) return "country";
  if (isScfCode(code)) return "scf";
  return "state";
}

}  // namespace

bool isSitePiece(std::string_view name) {
  if (!name.starts_with("items-") || !name.ends_with(".js")) return false;
  const std::string_view digits = name.substr(6, name.size() - 9);
  return !digits.empty() &&
         std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string siteFoldTables() {
  std::string all;
  for (int b = 0; b < 256; ++b) all += utf8Encode(cp437ToUnicode(static_cast<unsigned char>(b)));
  json upper = json::object();
  const ByteFolding& folded = findCaseFolding();
  for (int b = 128; b < 256; ++b)
    if (folded[static_cast<size_t>(b)] != b)
      upper[utf8Encode(cp437ToUnicode(static_cast<unsigned char>(b)))] =
          utf8Encode(cp437ToUnicode(folded[static_cast<size_t>(b)]));
  json plain = json::object();
  for (char32_t u = 0x80; u < 0x10000; ++u)
    if (const char* p = plainCapitals(u)) plain[utf8Encode(u)] = p;
  return json{{"cp437", all}, {"upper", upper}, {"plain", plain}}.dump();
}

namespace {

// The keyword lists, as KEYWORD mode lists them, of the selected items; `keywordsOf` gets each
// selected item's lists.
json keywordLists(OpenedEdition& e, const Places& places,
                  std::vector<std::vector<int>>& keywordsOf) {
  json keywords = json::array();
  if (!e.tablesLoaded) return keywords;
  const Tables& t = e.store.tables;
  for (int row = 1; row <= t.keywordCount(); ++row) {
    std::string problem;  // told already, by readEditionItems
    json list = json::array();
    for (int item : keywordItems(e, row, problem)) {
      const int at = places.of(item);
      if (at < 0) continue;
      list.push_back(at);
      keywordsOf[static_cast<size_t>(at)].push_back(static_cast<int>(keywords.size()));
    }
    if (!list.empty()) keywords.push_back({cp437ToUtf8(t.keyword(row).keyword), list});
  }
  return keywords;
}

// The geo rows with their items, each row's a run of the stored order. An item's own row is
// the innermost, its SCF's or its country's, else its state's: the last that holds it, as a
// state's SCF rows follow it; `rowOf` gets it.
json geoRows(OpenedEdition& e, const Places& places, std::vector<int>& rowOf) {
  json geo = json::array();
  if (!e.tablesLoaded) return geo;
  const Tables& t = e.store.tables;
  const int n = e.store.itemCount;
  const auto addRow = [&](const std::string& code, const char* kind, int first, int last) {
    const auto [from, to] = places.range(first, last);
    if (from == to) return;
    for (int i = from; i < to; ++i) rowOf[static_cast<size_t>(i)] = static_cast<int>(geo.size());
    geo.push_back({code, kind, from, to - from});
  };
  for (int row = 1; row <= t.geoEntryCount(); ++row) {
    int count = 0;
    if (!geoRowItemCount(t, row, n, count)) continue;
    const std::string& code = t.geoRow(row).code;
    const int first = t.geoRow(row).firstItem;
    addRow(cp437ToUtf8(code), geoKind(code), first, first + count);
  }
  if (t.firstNonAddressItem > 0) addRow("", "none", t.firstNonAddressItem, n + 1);
  return geo;
}

// The names in name order, as the .NP file gives it, and the name-prefix rows NAME mode's
// find starts from, with the closing row the browser adds (the last name whole, at the last
// position), so that the page's find goes where the terminal's goes. A selection's rows point
// at its first name at or after the edition's.
json nameOrder(OpenedEdition& e, const Places& places, const std::vector<int>& selected,
               const std::vector<EditionItem>& items) {
  const int n = e.store.itemCount;
  const Tables& t = e.store.tables;
  json names = json::array();
  std::vector<int> editionPositions;  // each name's position in the edition's name order
  std::vector<char> placed(selected.size(), 0);
  for (int position = 1; position <= n; ++position) {
    const int at = places.of(e.store.files.readNamePointer(position));
    if (at < 0 || placed[static_cast<size_t>(at)]) continue;
    placed[static_cast<size_t>(at)] = 1;
    const EditionItem& it = items[static_cast<size_t>(selected[static_cast<size_t>(at)]) - 1];
    names.push_back({at, it.name, readingName(it.name)});
    editionPositions.push_back(position);
  }
  json prefixes = json::array();
  const auto positionHere = [&](int position) {
    const auto at = std::lower_bound(editionPositions.begin(), editionPositions.end(), position);
    return std::clamp(static_cast<int>(at - editionPositions.begin()) + 1, 1,
                      static_cast<int>(names.size()));
  };
  for (int row = 1; row <= t.namePrefixCount() && !names.empty(); ++row)
    prefixes.push_back(
        {cp437ToUtf8(t.namePrefix(row).key), positionHere(t.namePrefix(row).position)});
  if (!names.empty()) prefixes.push_back({names.back()[1], names.size()});
  return {{"names", names}, {"prefixes", prefixes}};
}

// The selected items in pieces of kSiteItemsPerPiece, a data file each; returns how many.
size_t addItemPieces(std::vector<SiteFile>& files, const std::vector<int>& selected,
                     const std::vector<EditionItem>& items,
                     const std::vector<std::vector<int>>& keywordsOf,
                     const std::vector<int>& rowOf) {
  const size_t pieces = (selected.size() + kSiteItemsPerPiece - 1) / kSiteItemsPerPiece;
  for (size_t piece = 0; piece < pieces; ++piece) {
    json list = json::array();
    for (size_t at = piece * kSiteItemsPerPiece;
         at < std::min(selected.size(), (piece + 1) * kSiteItemsPerPiece); ++at) {
      const EditionItem& it = items[static_cast<size_t>(selected[at]) - 1];
      list.push_back({it.number, cp437ToUtf8(it.text), readingName(it.name), keywordsOf[at],
                      rowOf[at], linksOf(it)});
    }
    const std::string name = "items-" + std::to_string(piece + 1);
    files.push_back({name + ".js", dataFile(name, list)});
  }
  return pieces;
}

}  // namespace

std::vector<SiteFile> siteFiles(OpenedEdition& e, const std::vector<int>& selected,
                                const std::vector<EditionItem>& items, std::string_view madeOn,
                                std::string_view selection) {
  const Places places(selected);
  const int n = e.store.itemCount;
  std::vector<SiteFile> files;
  for (const SiteAsset& a : siteAssets())
    files.push_back({std::string(a.name), std::string(a.bytes)});
  std::vector<std::vector<int>> keywordsOf(selected.size());
  const json keywords = keywordLists(e, places, keywordsOf);
  std::vector<int> rowOf(selected.size(), -1);
  const json geo = geoRows(e, places, rowOf);
  const json names = nameOrder(e, places, selected, items);
  const size_t pieces = addItemPieces(files, selected, items, keywordsOf, rowOf);

  json edition = {{"made", std::string(madeOn)},
                  {"items", selected.size()},
                  {"editionItems", n},
                  {"perPiece", kSiteItemsPerPiece},
                  {"pieces", pieces},
                  {"selection", std::string(selection)},
                  {"fold", json::parse(siteFoldTables())}};
  // The whole edition numbers its items 1..n itself; a selection says which numbers it holds.
  if (static_cast<int>(selected.size()) != n) edition["numbers"] = selected;
  files.push_back({"edition.js", dataFile("edition", edition)});
  files.push_back({"names.js", dataFile("names", names)});
  files.push_back({"keywords.js", dataFile("keywords", keywords)});
  files.push_back({"geo.js", dataFile("geo", geo)});
  return files;
}

}  // namespace kvmr::tool
