// Deriving an edition's files and carried tables from its items.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <numeric>
#include <set>
#include <stdexcept>

#include "store/database.hpp"
#include "store/tables.hpp"
#include "tool/edition_tool.hpp"

namespace kvmr::tool {

namespace {

constexpr int kFirstPairChar = 32;
constexpr int kLastPairChar = 89;
constexpr int kPairChars = kLastPairChar - kFirstPairChar + 1;

bool pairable(unsigned char c) { return c >= kFirstPairChar && c <= kLastPairChar; }
int pairIndex(unsigned char a, unsigned char b) {
  return (a - kFirstPairChar) * kPairChars + (b - kFirstPairChar);
}
Pair pairAt(int index) {
  return {static_cast<char>(kFirstPairChar + index / kPairChars),
          static_cast<char>(kFirstPairChar + index % kPairChars)};
}

struct TextLess {
  bool operator()(const std::string& a, const std::string& b) const { return sortsBefore(a, b); }
};

std::string number(long n) { return std::to_string(n); }

// "1,234" as the messages write capacities.
std::string grouped(long n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string le16(int v) {
  const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
  return {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
}

std::string le32(long v) {
  const auto u = static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
  std::string out;
  for (int i = 0; i < 4; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
  return out;
}

std::string carriedRow(const std::string& text, const std::vector<long>& numbers) {
  std::string row = "\"" + text + "\"";
  for (long n : numbers) row += "," + number(n);
  return row + "\r";
}

struct GeoRowOut {
  std::string code;
  int firstItem;
};

// The geo rows, from the items in stored order; reports every item out of order.
std::vector<GeoRowOut> deriveGeoRows(const std::vector<SourceItem>& items,
                                     std::vector<Problem>& problems) {
  std::vector<GeoRowOut> rows;
  enum Kind { kUs, kForeign, kNone } previous = kUs;
  std::string lastZip, lastState, lastScf, lastCountry;
  std::set<std::string> statesSeen;
  int firstWithout = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const SourceItem& it = items[i];
    const int n = static_cast<int>(i) + 1;
    const Kind kind = it.isUs() ? kUs : it.isForeign() ? kForeign : kNone;
    if (kind < previous) {
      problems.push_back({it.line, kind == kUs
                                       ? "a US address after foreign or address-less items"
                                       : "a foreign address after items without an address"});
      continue;
    }
    previous = kind;
    if (kind == kUs) {
      const std::string scf = it.zip.substr(0, 3);
      if (!lastZip.empty() && it.zip < lastZip) {
        problems.push_back({it.line, "ZIP " + it.zip + " comes after ZIP " + lastZip +
                                         ": US items must be in ZIP order"});
        continue;
      }
      if (it.state != lastState) {
        if (statesSeen.count(it.state)) {
          problems.push_back({it.line, "state " + it.state + " again after " + lastState +
                                           ": a state's items must be together"});
          continue;
        }
        if (scf == lastScf) {
          problems.push_back(
              {it.line, "SCF " + scf + " would belong to both " + lastState + " and " + it.state});
          continue;
        }
        statesSeen.insert(it.state);
        rows.push_back({it.state, n});
        lastState = it.state;
      }
      if (scf != lastScf) rows.push_back({scf, n});
      lastScf = scf;
      lastZip = it.zip;
    } else if (kind == kForeign) {
      if (it.country != lastCountry) {
        if (!lastCountry.empty() && sortsBefore(it.country, lastCountry)) {
          problems.push_back({it.line, "country " + it.country + " comes after " + lastCountry +
                                           ": countries must be in ascending "
                                           "order, each one's items together"});
          continue;
        }
        rows.push_back({it.country, n});
        lastCountry = it.country;
      }
    } else if (firstWithout == 0) {
      firstWithout = n;
    }
  }
  if (firstWithout != 0) rows.push_back({".", firstWithout});
  return rows;
}

// The key of a name in the name-prefix table: its first two characters, a blank dropped.
std::string prefixKey(const std::string& name) {
  std::string key = name.substr(0, 2);
  if (key.size() == 2 && key[1] == ' ') key.resize(1);
  return key;
}

}  // namespace

std::vector<Pair> choosePairs(const std::vector<std::string>& texts) {
  // Greedy: take the pair with the most non-overlapping occurrences among the characters no
  // chosen pair covers yet, cover them, count again. Ties go to the lower pair, so the
  // choice never depends on anything but the texts.
  // A pair's count is one for every place two different characters meet, and half (rounded
  // down) of every run of one character for the pair of it twice: in "AAA" only one "AA" can
  // be covered.
  // Covered characters become 0, which pairs with nothing, so covering never brings two
  // characters together: every place a pair can ever be counted is in the texts from the
  // start. The places of each pair are listed once; each round visits only the places of
  // the pair it takes and corrects the counts around each place it covers. Counting every
  // text again each round made a build of the largest edition take a quarter of a minute.
  std::string chars;  // every text and a 0 after it; characters no pair holds are 0 too
  size_t total = 0;
  for (const auto& s : texts) total += s.size() + 1;
  if (total > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("texts too long to choose pairs for");
  chars.reserve(total);
  for (const auto& s : texts) {
    for (char c : s) chars += pairable(static_cast<unsigned char>(c)) ? c : '\0';
    chars += '\0';
  }
  const size_t n = chars.size();
  auto at = [&](size_t i) { return static_cast<unsigned char>(chars[i]); };
  auto pairOf = [](unsigned char a, unsigned char b) {
    return static_cast<size_t>(pairIndex(a, b));
  };
  auto runStart = [&](size_t i) {
    while (i > 0 && at(i - 1) == at(i)) --i;
    return i;
  };
  auto runEnd = [&](size_t i) {
    while (i + 1 < n && at(i + 1) == at(i)) ++i;
    return i;
  };

  constexpr size_t kPairSlots = kPairChars * kPairChars;
  std::vector<long> counts(kPairSlots, 0);
  std::vector<size_t> first(kPairSlots + 1, 0);  // places of pair k: first[k] .. first[k+1]
  for (size_t i = 0; i < n;) {
    if (!pairable(at(i))) {
      ++i;
      continue;
    }
    const size_t end = runEnd(i);
    counts[pairOf(at(i), at(i))] += static_cast<long>((end - i + 1) / 2);
    first[pairOf(at(i), at(i)) + 1] += end - i;
    if (end + 1 < n && pairable(at(end + 1))) {
      ++counts[pairOf(at(end), at(end + 1))];
      ++first[pairOf(at(end), at(end + 1)) + 1];
    }
    i = end + 1;
  }
  std::partial_sum(first.begin(), first.end(), first.begin());
  std::vector<std::uint32_t> places(first.back());
  {
    std::vector<size_t> next(first.begin(), first.end() - 1);
    for (size_t i = 0; i + 1 < n; ++i)
      if (pairable(at(i)) && pairable(at(i + 1)))
        places[next[pairOf(at(i), at(i + 1))]++] = static_cast<std::uint32_t>(i);
  }

  std::vector<Pair> chosen;
  std::vector<bool> taken(kPairSlots, false);
  while (static_cast<int>(chosen.size()) < kPairCount) {
    const auto best = std::max_element(counts.begin(), counts.end());  // first of the highest
    if (*best == 0) break;
    const size_t index = static_cast<size_t>(best - counts.begin());
    const Pair p = pairAt(static_cast<int>(index));
    chosen.push_back(p);
    taken[index] = true;
    const auto a = static_cast<unsigned char>(p[0]);
    const auto b = static_cast<unsigned char>(p[1]);
    for (size_t k = first[index]; k < first[index + 1]; ++k) {
      const size_t i = places[k];
      if (at(i) != a || at(i + 1) != b) continue;  // covered since
      if (a == b) {
        // The places come in order, so this is the run's first: cover it from the left
        // as far as it halves; an odd run keeps its last character, which then pairs
        // with nothing on its left.
        const size_t end = runEnd(i);
        const size_t length = end - i + 1;
        counts[index] -= static_cast<long>(length / 2);
        if (i > 0 && pairable(at(i - 1))) --counts[pairOf(at(i - 1), a)];
        if (length % 2 == 0 && end + 1 < n && pairable(at(end + 1)))
          --counts[pairOf(a, at(end + 1))];
        for (size_t j = i; j + 1 <= end; j += 2) chars[j] = chars[j + 1] = '\0';
      } else {
        // The run of a's ends here and the run of b's begins: each loses one character.
        const size_t lengthA = i - runStart(i) + 1;
        const size_t lengthB = runEnd(i + 1) - i;
        counts[pairOf(a, a)] -= static_cast<long>(lengthA / 2 - (lengthA - 1) / 2);
        counts[pairOf(b, b)] -= static_cast<long>(lengthB / 2 - (lengthB - 1) / 2);
        --counts[index];
        if (lengthA == 1 && i > 0 && pairable(at(i - 1))) --counts[pairOf(at(i - 1), a)];
        if (lengthB == 1 && i + 2 < n && pairable(at(i + 2))) --counts[pairOf(b, at(i + 2))];
        chars[i] = chars[i + 1] = '\0';
      }
    }
  }
  // Too few texts to need them all: the rest are unused pairs in order, as the table must
  // hold 132 different ones.
  for (int index = 0; static_cast<int>(chosen.size()) < kPairCount; ++index) {
    if (!taken[static_cast<size_t>(index)]) chosen.push_back(pairAt(index));
  }
  return chosen;
}

std::string encodeText(std::string_view text, const std::vector<Pair>& pairs) {
  std::vector<int> codeOf(kPairChars * kPairChars, 0);
  for (size_t i = 0; i < pairs.size() && i < static_cast<size_t>(kPairCount); ++i) {
    const auto a = static_cast<unsigned char>(pairs[i][0]);
    const auto b = static_cast<unsigned char>(pairs[i][1]);
    if (pairable(a) && pairable(b))
      codeOf[static_cast<size_t>(pairIndex(a, b))] = kFirstPairCode + static_cast<int>(i);
  }
  auto codeAt = [&](size_t i) {
    const auto a = static_cast<unsigned char>(text[i]);
    const auto b = static_cast<unsigned char>(text[i + 1]);
    return pairable(a) && pairable(b) ? codeOf[static_cast<size_t>(pairIndex(a, b))] : 0;
  };
  // cost[i]: the fewest bytes for text[i..]; a pair wins ties.
  const size_t n = text.size();
  std::vector<int> cost(n + 1, 0);
  for (size_t i = n; i-- > 0;) {
    cost[i] = cost[i + 1] + 1;
    if (i + 1 < n && codeAt(i) != 0) cost[i] = std::min(cost[i], cost[i + 2] + 1);
  }
  std::string out;
  out.reserve(static_cast<size_t>(cost[0]));
  for (size_t i = 0; i < n;) {
    if (i + 1 < n && codeAt(i) != 0 && cost[i + 2] + 1 == cost[i]) {
      out += static_cast<char>(codeAt(i));
      i += 2;
    } else {
      out += text[i];
      i += 1;
    }
  }
  return out;
}

BuiltEdition buildEdition(const std::vector<SourceItem>& items, std::vector<Problem>& problems) {
  BuiltEdition e;
  const size_t before = problems.size();
  if (items.empty()) {
    problems.push_back({0, "the source holds no items"});
    return e;
  }
  if (items.size() > static_cast<size_t>(kMaxItems)) {
    problems.push_back({items[kMaxItems].line,
                        "more than " + grouped(kMaxItems) + " items: item numbers are 16-bit"});
    return e;
  }
  const int itemCount = static_cast<int>(items.size());

  // Texts and the display lines the browser will have to keep.
  std::vector<std::string> texts;
  texts.reserve(items.size());
  for (const auto& it : items) {
    texts.push_back(itemText(it));
    const std::string& t = texts.back();
    const long lines =
        1 + std::count(t.begin(), t.end(), '*') + 2 * std::count(t.begin(), t.end(), ':');
    if (lines > kItemLinesCapacity)
      problems.push_back({it.line, "the item shows " + number(lines) + " lines; at most " +
                                       number(kItemLinesCapacity) + " can be kept"});
    e.expandedBytes += static_cast<long>(t.size());
  }

  // GeoTable.
  const std::vector<GeoRowOut> geo = deriveGeoRows(items, problems);
  if (static_cast<int>(geo.size()) > kGeoCapacity)
    problems.push_back({0, number(static_cast<long>(geo.size())) + " geo rows; at most " +
                               number(kGeoCapacity) + " fit"});

  // KeywordTable: every item under each of its keywords, items ascending.
  std::map<std::string, std::vector<int>, TextLess> lists;
  for (int n = 1; n <= itemCount; ++n) {
    for (const auto& k : items[static_cast<size_t>(n - 1)].keywords) {
      auto& list = lists[k];
      list.push_back(n);
      if (static_cast<int>(list.size()) == kKeywordItemsCapacity + 1)
        problems.push_back(
            {items[static_cast<size_t>(n - 1)].line,
             "keyword " + k + " names more than " + grouped(kKeywordItemsCapacity) + " items"});
    }
  }
  if (static_cast<int>(lists.size()) > kKeywordCapacity)
    problems.push_back({0, grouped(static_cast<long>(lists.size())) + " keywords; at most " +
                               grouped(kKeywordCapacity) + " fit"});

  // Name order and NamePrefixTable.
  std::vector<int> order(static_cast<size_t>(itemCount));
  std::iota(order.begin(), order.end(), 1);
  auto nameOf = [&](int n) -> const std::string& { return items[static_cast<size_t>(n - 1)].name; };
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return sortsBefore(nameOf(a), nameOf(b)); });
  std::set<std::string, TextLess> keys;
  for (const auto& it : items) keys.insert(prefixKey(it.name));
  if (static_cast<int>(keys.size()) > kNamePrefixCapacity - 1)
    problems.push_back({0, number(static_cast<long>(keys.size())) + " name prefixes; at most " +
                               number(kNamePrefixCapacity - 1) + " fit beside the closing row"});

  // Pairs can at best halve the texts: do not spend the pair choice on what cannot fit.
  if ((e.expandedBytes + 1) / 2 > kMaxDataFileLength)
    problems.push_back({0, "the item texts take " + grouped(e.expandedBytes) +
                               " bytes; even halved they exceed the data file's " +
                               grouped(kMaxDataFileLength)});
  if (problems.size() != before) return e;

  // PairTable and the data file.
  const std::vector<Pair> pairs = choosePairs(texts);
  long position = 1;
  for (int n = 1; n <= itemCount; ++n) {
    const std::string stored = encodeText(texts[static_cast<size_t>(n - 1)], pairs);
    if (static_cast<long>(stored.size()) > kMaxStoredTextLength)
      problems.push_back({items[static_cast<size_t>(n - 1)].line,
                          "the item's stored text is " + grouped(static_cast<long>(stored.size())) +
                              " bytes; at most " + grouped(kMaxStoredTextLength) + " can be read"});
    e.rp += le32(position);
    e.cdb += stored;
    position += static_cast<long>(stored.size());
  }
  if (static_cast<long>(e.cdb.size()) > kMaxDataFileLength)
    problems.push_back({0, "the data file would be " + grouped(static_cast<long>(e.cdb.size())) +
                               " bytes; at most " + grouped(kMaxDataFileLength) +
                               " can be addressed"});
  if (problems.size() != before) return e;

  for (const Pair& p : pairs) {
    e.pairs += static_cast<char>(kFirstPairCode + static_cast<int>(&p - pairs.data()));
    e.pairs += p[0];
    e.pairs += p[1];
  }

  // The carried rows and the keyword groups, which follow each other from record 1.
  long nextGroup = 1;
  for (const auto& [keyword, list] : lists) {
    long rest = 0;
    if (list.size() == 2) {
      rest = -list[1];
    } else if (list.size() > 2) {
      rest = nextGroup;
      for (size_t i = 1; i < list.size(); ++i)
        e.kp += le16(i + 1 == list.size() ? -list[i] : list[i]);
      nextGroup += static_cast<long>(list.size()) - 1;
    }
    e.tables += carriedRow(keyword, {list[0], rest});
  }
  for (const auto& row : geo) e.tables += carriedRow(row.code, {row.firstItem});
  for (const auto& key : keys) {
    const auto first =
        std::lower_bound(order.begin(), order.end(), key,
                         [&](int n, const std::string& k) { return sortsBefore(nameOf(n), k); });
    e.tables += carriedRow(key, {static_cast<long>(first - order.begin()) + 1});
  }
  e.tables += '\x1a';
  for (int n : order) e.np += le16(n);

  e.keywordRows = static_cast<int>(lists.size());
  e.geoRows = static_cast<int>(geo.size());
  e.namePrefixRows = static_cast<int>(keys.size());
  e.counts =
      number(e.keywordRows) + " " + number(e.geoRows) + " " + number(e.namePrefixRows) + "\n";
  return e;
}

bool writeEdition(const BuiltEdition& e, const std::string& dir, std::string& why) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    why = "cannot make " + dir + ": " + ec.message();
    return false;
  }
  const std::pair<const char*, const std::string*> files[] = {
      {"KVMR.CDB", &e.cdb},     {"KVMR.RP", &e.rp},        {"KVMR.KP", &e.kp},
      {"KVMR.NP", &e.np},       {"tables.txt", &e.tables}, {"pairs.bin", &e.pairs},
      {"counts.txt", &e.counts}};
  for (const auto& [name, bytes] : files) {
    const fs::path path = fs::path(dir) / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    out.close();
    if (!out) {
      why = "cannot write " + path.string();
      return false;
    }
  }
  return true;
}

}  // namespace kvmr::tool
