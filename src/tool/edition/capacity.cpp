// The rules that fit a large edition into the browser's fixed tables.

#include "tool/edition/capacity.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "store/store.hpp"
#include "store/tables.hpp"
#include "tool/support/words.hpp"

namespace kvmr::tool {

namespace {

// Three separate rules, each working on the caller's vector in place: it changes nothing while the
// table has room, and otherwise makes the rows fit and returns a sentence saying what it did.
// splitFullKeywords rewrites the keywords inside the items, so a table derived from those keywords
// has to be built after it. mergeScfRows and keepNamePrefixes only thin out rows already derived.
// The first two can meet a case they cannot fit; they then add a problem and leave that keyword,
// or the geo rows, as they were.
constexpr size_t kListRoom = kKeywordItemsCapacity;

// The letter a name is filed under when its keyword is split: capitals as they are, small
// letters as capitals, anything else as 0.
char initialOf(const std::string& name) {
  // An empty name is filed with those that begin with a digit or sign.
  const char c = name.empty() ? '0' : name[0];
  if (c >= 'A' && c <= 'Z') return c;
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  return '0';
}

struct KeywordPart {
  std::string suffix;  // "A", "S1", "0"
  // Indexes into the items vector, counted from 0.
  std::vector<size_t> items;
};

// The parts a full keyword's items are filed in: one per first letter, a letter with more
// than one list holds in equal parts of consecutive names.
std::vector<KeywordPart> partsOf(const std::vector<SourceItem>& items,
                                 const std::vector<size_t>& list) {
  // The map's order puts "0" before A to Z, and the parts keep it, so the report's "first to last"
  // names the true ends.
  std::map<char, std::vector<size_t>> byInitial;
  for (size_t i : list) byInitial[initialOf(items[i].name)].push_back(i);
  std::vector<KeywordPart> parts;
  for (auto& [initial, group] : byInitial) {
    if (group.size() <= kListRoom) {
      parts.push_back({std::string(1, initial), std::move(group)});
      continue;
    }
    // Sorted only here, since a group that fits in one list needs no name order; equal names keep
    // the items' order.
    std::stable_sort(group.begin(), group.end(),
                     [&](size_t a, size_t b) { return sortsBefore(items[a].name, items[b].name); });
    // Both divisions round up, so no part exceeds the room. With room for 100, 250 names need 3
    // lists of 84, 84 and 82.
    const size_t count = (group.size() + kListRoom - 1) / kListRoom;
    const size_t each = (group.size() + count - 1) / count;
    for (size_t p = 0; p < count; ++p) {
      const auto from = group.begin() + static_cast<long>(p * each);
      const auto to = group.begin() + static_cast<long>(std::min(group.size(), (p + 1) * each));
      parts.push_back({initial + std::to_string(p + 1), std::vector<size_t>(from, to)});
    }
  }
  return parts;
}

// A state row and the SCF rows that follow it.
struct StateRows {
  size_t row;   // the state's row
  size_t scfs;  // its SCF rows
  long items;   // the items of the state
};

// Works by code length: 2 is a state, and the 3-character rows straight after it are its SCFs. A
// state's items end where the next row after its SCFs begins, or after the last item. A state that
// begins at item 11 with the next such row at 51 has 40 items.
std::vector<StateRows> statesOf(const std::vector<BuiltGeoRow>& rows, int itemCount) {
  std::vector<StateRows> states;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].code.size() != 2) continue;
    size_t end = r + 1;
    while (end < rows.size() && rows[end].code.size() == 3) ++end;
    const long next = end < rows.size() ? rows[end].firstItem : itemCount + 1;
    states.push_back({r, end - r - 1, next - rows[r].firstItem});
  }
  return states;
}

}  // namespace

std::vector<std::string> splitFullKeywords(std::vector<SourceItem>& items,
                                           std::vector<Problem>& problems) {
  // Gathered before any keyword is replaced, so the loop below goes over the original keywords and
  // never splits a new one.
  std::map<std::string, std::vector<size_t>> users;
  for (size_t i = 0; i < items.size(); ++i)
    for (const auto& k : items[i].keywords) users[k].push_back(i);
  std::set<std::string> taken;
  for (const auto& entry : users) taken.insert(entry.first);

  std::vector<std::string> said;
  for (const auto& [keyword, list] : users) {
    if (list.size() <= kListRoom) continue;
    const std::vector<KeywordPart> parts = partsOf(items, list);
    size_t longest = 0;
    for (const auto& p : parts) longest = std::max(longest, p.suffix.size());
    // One character is kept for the hyphen and the rest for the longest suffix, so all parts share
    // one base and none is too long.
    const std::string base = keyword.substr(0, kMaxKeywordLength - 1 - longest);
    const std::string full = "keyword " + keyword + " names " +
                             grouped(static_cast<long>(list.size())) + " items, more than the " +
                             grouped(kKeywordItemsCapacity) + " one keyword holds";
    std::vector<std::string> names;
    for (const auto& p : parts) names.push_back(base + "-" + p.suffix);
    // Checked before any item is touched, so a clash leaves the whole keyword unsplit.
    const auto clash = std::find_if(names.begin(), names.end(),
                                    [&](const std::string& n) { return taken.count(n) > 0; });
    if (clash != names.end()) {
      // Points at the first item past the room, which exists because the list is longer than that.
      problems.push_back({items[list[kListRoom]].line,
                          full + ", and " + *clash +
                              ", a keyword it would be split into, is taken already: rename "
                              "that keyword or file some of the items under another"});
      continue;
    }
    for (size_t p = 0; p < parts.size(); ++p) {
      // Two long keywords can be cut to the same base; the later one then clashes here instead of
      // mixing its items into the earlier one's lists.
      taken.insert(names[p]);
      for (size_t i : parts[p].items)
        std::replace(items[i].keywords.begin(), items[i].keywords.end(), keyword, names[p]);
    }
    said.push_back(full + ": filed by the first letter of each name under " +
                   plural(static_cast<long>(names.size()), "keyword") + ", " + names.front() +
                   " to " + names.back());
  }
  return said;
}

std::vector<std::string> mergeScfRows(std::vector<BuiltGeoRow>& rows, int itemCount,
                                      std::vector<Problem>& problems) {
  const size_t room = kGeoCapacity;
  if (rows.size() <= room) return {};
  std::vector<StateRows> states = statesOf(rows, itemCount);
  size_t scfRows = 0;
  for (const auto& s : states) scfRows += s.scfs;
  // Even the fullest merge would not do. Past this test, the loop below is sure to reach the room.
  if (rows.size() - scfRows > room) {
    problems.push_back({0, grouped(static_cast<long>(rows.size())) + " geo rows, and still " +
                               grouped(static_cast<long>(rows.size() - scfRows)) +
                               " with every state's SCFs counted under the state; at most " +
                               grouped(kGeoCapacity) +
                               " fit: each country takes a row, so file some items under "
                               "fewer countries"});
    return {};
  }
  // The fewest items per SCF row first: those rows tell the least.
  std::vector<StateRows> order = states;
  // Compares items per SCF row by cross-multiplying, which needs no division by a state's zero
  // SCFs. 40 items in 4 rows go before 30 in 2, as 40 * 2 = 80 is less than 30 * 4 = 120.
  std::stable_sort(order.begin(), order.end(), [](const StateRows& a, const StateRows& b) {
    return a.items * static_cast<long>(b.scfs) < b.items * static_cast<long>(a.scfs);
  });
  std::set<size_t> merged;
  std::string codes;
  size_t count = rows.size();
  // States are merged whole, so the count may end below the room.
  for (const auto& s : order) {
    if (count <= room) break;
    if (s.scfs == 0) continue;
    merged.insert(s.row);
    count -= s.scfs;
    codes += (codes.empty() ? "" : " ") + rows[s.row].code;
  }
  const size_t before = rows.size();
  std::vector<BuiltGeoRow> kept;
  bool skipping = false;
  for (size_t r = 0; r < rows.size(); ++r) {
    // Each row that is no SCF decides anew for the SCFs after it. `merged` holds row numbers of
    // the old table, hence the copy into `kept` instead of erasing in place.
    if (rows[r].code.size() != 3) skipping = merged.count(r) > 0;
    if (rows[r].code.size() == 3 && skipping) continue;
    kept.push_back(std::move(rows[r]));
  }
  rows = std::move(kept);
  return {grouped(static_cast<long>(before)) + " geo rows, more than the " + grouped(kGeoCapacity) +
          " the browser keeps: " + plural(static_cast<long>(merged.size()), "state") +
          " whose SCFs hold the fewest items each have their SCF rows counted under the "
          "state's row (" +
          codes + ")"};
}

std::vector<std::string> keepNamePrefixes(std::vector<std::pair<std::string, long>>& prefixes,
                                          size_t room) {
  if (prefixes.size() <= room) return {};
  std::vector<bool> keep(prefixes.size(), false);
  size_t kept = 0;
  // Relies on the ascending order, which puts equal first characters side by side.
  for (size_t i = 0; i < prefixes.size() && kept < room; ++i)
    if (i == 0 || prefixes[i].first.substr(0, 1) != prefixes[i - 1].first.substr(0, 1)) {
      keep[i] = true;
      ++kept;
    }
  std::vector<size_t> others;
  for (size_t i = 0; i < prefixes.size(); ++i)
    if (!keep[i]) others.push_back(i);
  // Most names first; the stable sort keeps the earlier of a tie. With room for 3, A (5), AB (9),
  // AC (9) and B (1) keep A and B as firsts, then AB.
  std::stable_sort(others.begin(), others.end(),
                   [&](size_t a, size_t b) { return prefixes[a].second > prefixes[b].second; });
  for (size_t k = 0; k < others.size() && kept < room; ++k, ++kept) keep[others[k]] = true;
  const size_t before = prefixes.size();
  std::vector<std::pair<std::string, long>> out;
  // Goes by index again, so the kept rows stay ascending whatever order they were chosen in.
  for (size_t i = 0; i < prefixes.size(); ++i)
    if (keep[i]) out.push_back(std::move(prefixes[i]));
  prefixes = std::move(out);
  return {grouped(static_cast<long>(before)) + " name beginnings, more than the " +
          grouped(static_cast<long>(room)) +
          " the name table keeps: kept the first of every first letter and those that begin "
          "the most names; NAME mode finds every name all the same"};
}

}  // namespace kvmr::tool
