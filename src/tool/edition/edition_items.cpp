/*
 * Joins the text of each item with its keywords and location. The keyword lists are gathered
 * first, then a single pass over the items in ascending number reads the texts and walks the geo
 * rows alongside. A text that throws a RuntimeError or a broken keyword list is noted in
 * `problems`, and the pass goes on.
 */
#include "tool/edition/edition_items.hpp"

#include "store/errors.hpp"
#include "store/reader.hpp"
#include "text/cp437.hpp"

namespace kvmr::tool {

namespace {

std::string utf8(const std::string& cp437) { return cp437ToUtf8(cp437); }

}  // namespace

std::vector<EditionItem> readEditionItems(OpenedEdition& e, std::vector<std::string>& problems) {
  const int n = e.store.itemCount;
  // Keywords of each item, inverted from the keyword lists.
  std::vector<std::vector<std::string>> keywordsOf(static_cast<size_t>(n) + 1);
  if (e.tablesLoaded) {
    for (int row = 1; row <= e.store.tables.keywordCount(); ++row) {
      std::string problem;
      const std::string& k = e.store.tables.keyword(row).keyword;
      for (int item : keywordItems(e, row, problem))
        if (item >= 1 && item <= n) keywordsOf[static_cast<size_t>(item)].push_back(utf8(k));
      if (!problem.empty()) problems.push_back("keyword " + utf8(k) + ": " + problem);
    }
  }

  std::vector<EditionItem> items;
  items.reserve(static_cast<size_t>(n));
  const Tables& t = e.store.tables;
  int row = 0;
  std::string state;
  for (int i = 1; i <= n; ++i) {
    EditionItem it;
    it.number = i;
    std::string text;
    try {
      text = readItemText(e.store, i);
    } catch (const RuntimeError& error) {
      problems.push_back("item " + std::to_string(i) + ": " + error.what());
    }
    it.name = utf8(extractName(text));
    for (const auto& line : allDisplayLines(text)) it.lines.push_back(utf8(line));
    it.keywords = keywordsOf[static_cast<size_t>(i)];
    it.text = text;
    // The geo row it is filed under: the last one that begins at or before it.
    while (row < t.geoEntryCount() && t.geoRow(row + 1).firstItem <= i) {
      // `row` and `state` carry over from item to item and never step back, so the items must be
      // visited in ascending order. With a state row and an SCF row both beginning at item 1, item
      // 1 passes both: it ends on the SCF row with the state remembered.
      ++row;
      if (isStateCode(t.geoRow(row).code)) state = t.geoRow(row).code;
    }
    // Zero means that no item lacks an address. With 90, item 89 still gets a location and item 90
    // none.
    const bool hasAddress = t.firstNonAddressItem == 0 || i < t.firstNonAddressItem;
    if (row > 0 && hasAddress) {
      const std::string& code = t.geoRow(row).code;
      if (isCountryCode(code)) {
        it.country = utf8(code);
      } else if (isScfCode(code)) {
        it.state = utf8(state);
        it.scf = utf8(code);
      } else if (isStateCode(code)) {
        it.state = utf8(state);
      }
    }
    items.push_back(std::move(it));
  }
  return items;
}

}  // namespace kvmr::tool
