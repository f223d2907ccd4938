#include "tool/edition/selection.hpp"

#include <algorithm>
#include <numeric>
#include <tuple>

#include "store/errors.hpp"
#include "store/expansion.hpp"
#include "store/item_search.hpp"
#include "text/cp437.hpp"
#include "text/fold.hpp"
#include "text/plain_letters.hpp"
#include "text/transliteration.hpp"
#include "tool/support/failure.hpp"

namespace kvmr::tool {

namespace {

std::string shown(const std::string& cp437) { return cp437ToUtf8(cp437); }

// The edit distance: the fewest single bytes inserted, removed or replaced to turn `a` into `b`.
// One row is kept instead of a full table; after round i, row[j] is the distance between the first
// i bytes of `a` and the first j of `b`. "OHIO" and "OHO" are 1 apart.
size_t lettersChanged(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), size_t{0});
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // The old row[j] is the diagonal neighbour of the next column, so it has to be saved before
      // it is overwritten.
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

bool allDigits(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What the selection of one kind holds: the union of its texts' items.
using Chosen = std::vector<char>;  // element i: item i is in (element 0 unused)

// The items of one keyword row, each once, as KEYWORD mode lists them.
void addKeywordRow(OpenedEdition& e, int row, Chosen& in, std::vector<std::string>& problems) {
  std::string problem;
  const std::vector<int> items = keywordItems(e, row, problem);
  const std::string keyword = shown(e.store.tables.keyword(row).keyword);
  if (!problem.empty()) problems.push_back("keyword " + keyword + ": " + problem);
  for (int item : items) {
    // A number outside the edition is reported, not used as an index. An item named twice just
    // sets its flag again.
    if (item >= 1 && item <= e.store.itemCount)
      in[static_cast<size_t>(item)] = 1;
    else
      problems.push_back("keyword " + keyword + ": its list names item " + std::to_string(item) +
                         ", which the edition does not have");
  }
}

// The items GEO mode counts at a row. A state that no state or country follows has no count
// there; its run goes on as the last row's does.
void addGeoRow(const Tables& t, int row, int itemCount, Chosen& in) {
  int count = 0;
  const int first = t.geoRow(row).firstItem;
  if (!geoRowItemCount(t, row, itemCount, count)) {
    if (!isStateCode(t.geoRow(row).code)) return;
    // The run ends before the first item without an address, or with the last item when there is
    // none. From item 40, with the first such item at 101, that is 61 items, 40 to 100; with none
    // and 120 items it is 81, 40 to 120.
    count = t.firstNonAddressItem > 0 ? t.firstNonAddressItem - first : itemCount - first + 1;
  }
  // Both ends are clamped, as the table's numbers index `in` directly. A count of zero or less
  // adds nothing.
  for (int item = std::max(first, 1); item < first + count && item <= itemCount; ++item)
    in[static_cast<size_t>(item)] = 1;
}

std::string unknown(const std::string& option, const std::string& typed, const char* what,
                    const std::vector<std::string>& known) {
  std::string message = option + " " + shown(typed) + ": the edition has no such " + what;
  // With no known texts the message ends after "no such" and its noun.
  const std::vector<std::string> near = nearestTexts(typed, known);
  for (size_t i = 0; i < near.size(); ++i)
    message += (i ? ", " : "; the nearest: ") + shown(near[i]);
  return message;
}

void keep(Chosen& chosen, const Chosen& in) {
  // Both vectors need the same length, since `in` is indexed over the size of `chosen`.
  for (size_t i = 0; i < chosen.size(); ++i) chosen[i] = chosen[i] && in[i];
}

}  // namespace

std::string typedText(const std::string& option, const std::string& typed, Spelling spelling) {
  // Other scripts spelled by the same rules the import spells them with.
  const std::string utf8 = spelling == Spelling::kPlain ? latinSpelling(typed) : typed;
  const auto noItemHolds = [&] {
    return UsageError(option + " " + typed + ": holds a character no item can hold");
  };
  std::string bytes;
  // Letters neither the code page nor the plain tables know (Cyrillic, Greek, kana) are spelled
  // in Latin letters a run at a time, as the import spelled them into the items.
  std::string run;
  const auto spellRun = [&] {
    const std::string spelled = latinAscii(run);
    run.clear();
    for (std::string_view rest = spelled; !rest.empty();) {
      const Utf8Character c = decodeUtf8(rest);
      if (c.status != Utf8Character::kWhole || c.code >= 128) throw noItemHolds();
      bytes += static_cast<char>(c.code);
      rest.remove_prefix(c.length);
    }
  };
  for (std::string_view rest = utf8; !rest.empty();) {
    const Utf8Character c = decodeUtf8(rest);
    if (c.status != Utf8Character::kWhole) throw noItemHolds();
    const int byte = unicodeToCp437(c.code);
    const char* plain = spelling == Spelling::kPlain ? plainCapitals(c.code) : nullptr;
    if (byte < 0 && !plain && spelling == Spelling::kPlain) {
      run += rest.substr(0, c.length);
    } else {
      if (!run.empty()) spellRun();
      if (byte >= 0)
        bytes += static_cast<char>(byte);
      else if (plain)
        bytes += plain;  // a letter the code page lacks, as the items spell it
      else
        throw noItemHolds();
    }
    rest.remove_prefix(c.length);
  }
  if (!run.empty()) spellRun();
  std::string folded = trimSpaces(foldFindCase(bytes));
  if (spelling == Spelling::kPlain) folded = plainFindText(folded);
  if (folded.empty()) throw UsageError(option + " needs a text that is not blank");
  return folded;
}

Selection selectionFrom(const Arguments& a) {
  Selection s;
  s.keywords = a.values("--keyword");
  s.geoCodes = a.values("--geo");
  s.finds = a.values("--find");
  // The results are dropped: these calls only make a text that cannot be used fail here with a
  // UsageError.
  for (const auto& k : s.keywords) typedText("--keyword", k);
  for (const auto& g : s.geoCodes) typedText("--geo", g);
  for (const auto& f : s.finds) typedText("--find", f, Spelling::kPlain);
  if (const std::string* order = a.option("--order")) {
    if (*order == "stored")
      s.order = ItemOrder::kStored;
    else if (*order == "name")
      s.order = ItemOrder::kName;
    else
      throw UsageError("unknown order " + *order + " (stored or name)");
  }
  return s;
}

std::vector<std::string> nearestTexts(const std::string& text,
                                      const std::vector<std::string>& known, size_t most) {
  using Rank = std::tuple<int, size_t, long, size_t>;  // the order of "nearest"
  std::vector<std::pair<Rank, size_t>> ranked;
  for (size_t i = 0; i < known.size(); ++i) {
    const std::string& k = known[i];
    // Texts that begin with the typed one rank first, then those that contain it, then the rest.
    // Within a group fewer changed letters win, then the smaller numeric gap, then the earlier
    // place in `known`. For "015", the codes "010", "014" and "016" are all one letter away, and
    // the gaps 5, 1 and 1 put "014" and "016" ahead.
    const int prefix = beginsWith(k, text) ? 0 : k.find(text) != std::string::npos ? 1 : 2;
    long apart = 0;
    if (allDigits(k) && allDigits(text) && k.size() == text.size())
      apart = std::labs(std::stol(k) - std::stol(text));
    ranked.push_back({Rank{prefix, lettersChanged(text, k), apart, i}, i});
  }
  std::sort(ranked.begin(), ranked.end());
  std::vector<std::string> out;
  for (const auto& [rank, i] : ranked) {
    if (out.size() == most) break;
    // A text can stand in `known` more than once; it is offered once and takes up one place of
    // `most`.
    if (std::find(out.begin(), out.end(), known[i]) == out.end()) out.push_back(known[i]);
  }
  return out;
}

namespace {

// The items of the rows named by the option's texts (keywords, or geo codes), kept in `chosen`
// where one of them holds them; a text no row names is told among `unknowns`, with the names
// nearest to it.
template <typename NameOf, typename AddRow>
void keepNamedRows(const char* option, const std::vector<std::string>& typedTexts, int rowCount,
                   const char* what, NameOf nameOf, AddRow addRow, Chosen& chosen,
                   std::vector<std::string>& unknowns) {
  if (typedTexts.empty()) return;
  std::vector<std::string> known;
  for (int row = 1; row <= rowCount; ++row) known.push_back(nameOf(row));
  Chosen in(chosen.size(), 0);
  for (const auto& typed : typedTexts) {
    const std::string name = typedText(option, typed);
    bool found = false;
    for (int row = 1; row <= rowCount; ++row) {
      if (nameOf(row) != name) continue;
      found = true;
      addRow(row, in);
    }
    if (!found) unknowns.push_back(unknown(option, name, what, known));
  }
  keep(chosen, in);
}

// Marks the items that hold `text` through the items' texts a run at a time, as the browser's
// find goes; false when an item cannot be read.
bool markItemsHolding(Store& store, const std::string& text, Chosen& hits) {
  try {
    const int n = store.itemCount;
    for (int from = 1; from <= n;) {
      const int hit = findInItems(store, from, n, text, findCaseFolding());
      if (hit == 0) break;
      hits[static_cast<size_t>(hit)] = 1;
      from = hit + 1;
    }
    return true;
  } catch (const RuntimeError&) {
    return false;
  }
}

// Keeps the items that hold one of the --find texts and the TEXT a query holds. An item that
// cannot be read stops the quick way; item by item then, each unreadable one is told.
void keepFound(OpenedEdition& e, const Selection& s, Chosen& chosen,
               std::vector<std::string>& problems) {
  if (s.finds.empty() && s.holding.empty()) return;
  const int n = e.store.itemCount;
  std::vector<std::string> texts;
  for (const auto& typed : s.finds) texts.push_back(typedText("--find", typed, Spelling::kPlain));
  const std::string holding =
      s.holding.empty() ? "" : typedText("TEXT", s.holding, Spelling::kPlain);
  Chosen anyText(chosen.size(), texts.empty() ? 1 : 0), withHolding(chosen.size(), 0);
  bool whole = std::all_of(texts.begin(), texts.end(), [&](const std::string& text) {
    return markItemsHolding(e.store, text, anyText);
  });
  if (whole && !holding.empty()) whole = markItemsHolding(e.store, holding, withHolding);
  for (int item = 1; whole && item <= n; ++item) {
    auto& in = chosen[static_cast<size_t>(item)];
    in = in && anyText[static_cast<size_t>(item)] &&
         (holding.empty() || withHolding[static_cast<size_t>(item)]);
  }
  for (int item = 1; !whole && item <= n; ++item) {
    auto& in = chosen[static_cast<size_t>(item)];
    if (!in) continue;
    std::string folded;
    try {
      folded = foldFindCase(readItemText(e.store, item));
    } catch (const RuntimeError& error) {
      problems.push_back("item " + std::to_string(item) + ": " + error.what());
    }
    in = (texts.empty() || std::any_of(texts.begin(), texts.end(),
                                       [&](const std::string& text) {
                                         return folded.find(text) != std::string::npos;
                                       })) &&
         (holding.empty() || folded.find(holding) != std::string::npos);
  }
}

// The chosen items in the order asked for. In name order, an item the name order leaves out
// comes after the others, and is told.
std::vector<int> inOrder(OpenedEdition& e, ItemOrder order, const Chosen& chosen,
                         std::vector<std::string>& problems) {
  const int n = e.store.itemCount;
  std::vector<int> items;
  if (order != ItemOrder::kName) {
    for (int item = 1; item <= n; ++item)
      if (chosen[static_cast<size_t>(item)]) items.push_back(item);
    return items;
  }
  Chosen placed(chosen.size(), 0);
  for (int position = 1; position <= n; ++position) {
    const int item = e.store.files.readNamePointer(position);
    if (item < 1 || item > n || !chosen[static_cast<size_t>(item)]) continue;
    if (placed[static_cast<size_t>(item)]) continue;
    placed[static_cast<size_t>(item)] = 1;
    items.push_back(item);
  }
  for (int item = 1; item <= n; ++item) {
    if (!chosen[static_cast<size_t>(item)] || placed[static_cast<size_t>(item)]) continue;
    problems.push_back("item " + std::to_string(item) +
                       ": the name order leaves it out; it comes after the others");
    items.push_back(item);
  }
  return items;
}

}  // namespace

std::vector<int> selectItems(OpenedEdition& e, const Selection& s,
                             std::vector<std::string>& problems) {
  const int n = e.store.itemCount;
  const Tables& t = e.store.tables;
  Chosen chosen(static_cast<size_t>(n) + 1, 1);
  chosen[0] = 0;
  if ((!s.keywords.empty() || !s.geoCodes.empty()) && !e.tablesLoaded)
    throw Failure("without its tables no keyword or location of the edition can be selected");
  std::vector<std::string> unknowns;
  keepNamedRows(
      "--keyword", s.keywords, t.keywordCount(), "keyword",
      [&](int row) -> const std::string& { return t.keyword(row).keyword; },
      [&](int row, Chosen& in) { addKeywordRow(e, row, in, problems); }, chosen, unknowns);
  keepNamedRows(
      "--geo", s.geoCodes, t.geoEntryCount(), "state, SCF or country",
      [&](int row) -> const std::string& { return t.geoRow(row).code; },
      [&](int row, Chosen& in) { addGeoRow(t, row, n, in); }, chosen, unknowns);
  if (!unknowns.empty()) {
    std::string all;
    for (const auto& u : unknowns) all += (all.empty() ? "" : "\n") + u;
    throw Failure(all);
  }
  keepFound(e, s, chosen, problems);
  return inOrder(e, s.order, chosen, problems);
}

}  // namespace kvmr::tool
