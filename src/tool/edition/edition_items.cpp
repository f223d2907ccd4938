#include "tool/edition/edition_items.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include "store/errors.hpp"
#include "store/expansion.hpp"
#include "text/cp437.hpp"
#include "tool/edition/card_record.hpp"

namespace kvmr::tool {

namespace {

std::string utf8(const std::string& cp437) { return cp437ToUtf8(cp437); }

}  // namespace

EditionItemReader::EditionItemReader(OpenedEdition& e, std::vector<std::string>& problems) : e_(e) {
  const int n = e.store.itemCount;
  // Keywords of each item, inverted from the keyword lists, in the lists' order.
  std::vector<std::pair<int, std::uint16_t>> filed;
  if (e.tablesLoaded) {
    for (int row = 1; row <= e.store.tables.keywordCount(); ++row) {
      std::string problem;
      for (int item : keywordItems(e, row, problem))
        if (item >= 1 && item <= n) filed.emplace_back(item, static_cast<std::uint16_t>(row));
      if (!problem.empty())
        problems.push_back("keyword " + utf8(e.store.tables.keyword(row).keyword) + ": " + problem);
    }
  }
  keywordsFrom_.assign(static_cast<size_t>(n) + 2, 0);
  for (const auto& f : filed) ++keywordsFrom_[static_cast<size_t>(f.first) + 1];
  for (size_t i = 1; i < keywordsFrom_.size(); ++i) keywordsFrom_[i] += keywordsFrom_[i - 1];
  // Each row put in its item's place, in the lists' order: a sort by item that keeps the
  // order within one, in one pass (the maximum edition files some 130,000).
  keywordRows_.assign(filed.size(), 0);
  auto place = keywordsFrom_;
  for (const auto& f : filed)
    keywordRows_[static_cast<size_t>(place[static_cast<size_t>(f.first)]++)] = f.second;

  // The geo row each item is filed under: the last one that begins at or before it, as a walk
  // through the items in stored order meets them; and the state each row is in.
  const Tables& t = e.store.tables;
  stateRowOf_.assign(static_cast<size_t>(t.geoEntryCount()) + 1, 0);
  geoRowOf_.assign(static_cast<size_t>(n) + 1, 0);
  int row = 0, state = 0;
  for (int i = 1; i <= n; ++i) {
    while (row < t.geoEntryCount() && t.geoRow(row + 1).firstItem <= i) {
      ++row;
      if (isStateCode(t.geoRow(row).code)) state = row;
      stateRowOf_[static_cast<size_t>(row)] = static_cast<std::uint16_t>(state);
    }
    geoRowOf_[static_cast<size_t>(i)] = static_cast<std::uint16_t>(row);
  }
  // An edition that keeps no cards gives its items the UIDs a build makes: from the name and
  // how many items of that name come before it.
  if (e.cards.empty() && !e.cardsPending) {
    std::map<std::string, int> ofName;
    earlierOfName_.assign(static_cast<size_t>(n) + 1, 0);
    for (int i = 1; i <= n; ++i) {
      std::string text;
      try {
        text = readItemText(e.store, i);
      } catch (const RuntimeError&) {
        // told when the item itself is read
      }
      earlierOfName_[static_cast<size_t>(i)] = ofName[extractName(text)]++;
    }
  }
}

EditionItem EditionItemReader::read(int i, std::vector<std::string>& problems) {
  readEditionCards(e_);  // cards left for later are needed now
  const Tables& t = e_.store.tables;
  EditionItem it;
  it.number = i;
  std::string text;
  try {
    text = readItemText(e_.store, i);
  } catch (const RuntimeError& error) {
    problems.push_back("item " + std::to_string(i) + ": " + error.what());
  }
  it.name = utf8(extractName(text));
  for (const auto& line : allDisplayLines(text)) it.lines.push_back(utf8(line));
  for (int k = keywordsFrom_[static_cast<size_t>(i)]; k < keywordsFrom_[static_cast<size_t>(i) + 1];
       ++k)
    it.keywords.push_back(utf8(t.keyword(keywordRows_[static_cast<size_t>(k)]).keyword));
  if (static_cast<size_t>(i) <= e_.cards.size()) {
    it.uid = e_.cards[static_cast<size_t>(i) - 1].uid;
    it.card = e_.cards[static_cast<size_t>(i) - 1].card;
  } else {
    it.uid = madeUid(extractName(text), earlierOfName_[static_cast<size_t>(i)]);
  }
  it.text = std::move(text);
  const int row = geoRowOf_[static_cast<size_t>(i)];
  const bool hasAddress = t.firstNonAddressItem == 0 || i < t.firstNonAddressItem;
  if (row > 0 && hasAddress) {
    const int stateRow = stateRowOf_[static_cast<size_t>(row)];
    const std::string state = stateRow > 0 ? utf8(t.geoRow(stateRow).code) : "";
    const std::string& code = t.geoRow(row).code;
    if (isCountryCode(code)) {
      it.country = utf8(code);
    } else if (isScfCode(code)) {
      it.state = state;
      it.scf = utf8(code);
    } else if (isStateCode(code)) {
      it.state = state;
    }
  }
  return it;
}

std::vector<EditionItem> readEditionItems(OpenedEdition& e, std::vector<std::string>& problems) {
  EditionItemReader reader(e, problems);
  std::vector<EditionItem> items;
  items.reserve(static_cast<size_t>(e.store.itemCount));
  for (int i = 1; i <= e.store.itemCount; ++i) items.push_back(reader.read(i, problems));
  return items;
}

}  // namespace kvmr::tool
