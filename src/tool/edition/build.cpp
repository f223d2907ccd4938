// Deriving an edition's files and carried tables from its items.

#include "tool/edition/build.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <numeric>
#include <set>
#include <stdexcept>

#include "store/database.hpp"
#include "store/stamp.hpp"
#include "store/store.hpp"
#include "store/tables.hpp"
#include "tool/edition/capacity.hpp"
#include "tool/edition/card_record.hpp"
#include "tool/edition/edition_order.hpp"
#include "tool/support/output.hpp"
#include "tool/support/words.hpp"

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

std::string number(long long n) { return std::to_string(n); }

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

// The geo rows, from the items in stored order; reports every state whose items cannot stay
// together.
std::vector<BuiltGeoRow> deriveGeoRows(const std::vector<SourceItem>& items,
                                       std::vector<Problem>& problems) {
  std::vector<BuiltGeoRow> rows;
  std::string lastState, lastScf, lastCountry;
  std::set<std::string> statesSeen;
  int firstWithout = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const SourceItem& it = items[i];
    const int n = static_cast<int>(i) + 1;
    if (it.isUs()) {
      const std::string scf = it.zip.substr(0, 3);
      if (it.state != lastState) {
        if (statesSeen.count(it.state)) {
          problems.push_back({it.line, "state " + it.state + " again after " + lastState +
                                           ": a state's ZIP codes must not lie among another's"});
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
    } else if (it.isForeign()) {
      if (it.country != lastCountry) {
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

std::vector<OutputFile> editionFiles(const BuiltEdition& e) {
  return {{"KVMR.CDB", e.cdb},      {"KVMR.RP", e.rp},        {"KVMR.KP", e.kp},
          {"KVMR.NP", e.np},        {"tables.txt", e.tables}, {"pairs.bin", e.pairs},
          {"counts.txt", e.counts}, {kCardsFile, e.cards},    {"date.txt", e.date, e.date.empty()},
          {kStampFile, ""}};
}

namespace {

constexpr size_t kPairSlots = kPairChars * kPairChars;

// The texts as one run of characters, with the count of every pair among those not covered
// yet and the places where each pair can ever be counted.
// A pair's count is one for every place two different characters meet, and half (rounded
// down) of every run of one character for the pair of it twice: in "AAA" only one "AA" can
// be covered.
// Covered characters become 0, which pairs with nothing, so covering never brings two
// characters together: every place a pair can ever be counted is in the texts from the
// start. The places of each pair are listed once; covering a pair visits only its places
// and corrects the counts around each one. Counting every text again each round made a
// build of the largest edition take a quarter of a minute.
class PairCover {
 public:
  explicit PairCover(const std::vector<std::string>& texts) {
    joinTexts(texts);
    countPairs();
    listPlaces();
  }

  // The pair with the most occurrences left, the lower one of a tie.
  size_t mostCounted() const {
    return static_cast<size_t>(std::max_element(counts_.begin(), counts_.end()) - counts_.begin());
  }
  long count(size_t pair) const { return counts_[pair]; }

  // Covers every place of `pair` that no pair taken before has covered.
  void cover(size_t pair) {
    const Pair p = pairAt(static_cast<int>(pair));
    const auto a = static_cast<unsigned char>(p[0]);
    const auto b = static_cast<unsigned char>(p[1]);
    size_t i = 0;
    for (size_t k = first_[pair]; k < first_[pair + 1];) {
      i += nextGap(k);
      if (at(i) != a || at(i + 1) != b) continue;  // covered since
      if (a == b)
        coverRun(pair, i);
      else
        coverMeeting(pair, i);
    }
  }

 private:
  // Every text and a 0 after it; characters no pair holds are 0 too.
  void joinTexts(const std::vector<std::string>& texts) {
    size_t total = 0;
    for (const auto& s : texts) total += s.size() + 1;
    if (total > std::numeric_limits<std::uint32_t>::max())
      throw std::length_error("texts too long to choose pairs for");
    chars_.reserve(total);
    for (const auto& s : texts) {
      for (char c : s) chars_ += pairable(static_cast<unsigned char>(c)) ? c : '\0';
      chars_ += '\0';
    }
  }

  // The counts, and the room the places of each pair take (see listPlaces), one run of a
  // character at a time: the places of a run's pair are its characters but the last, one
  // apart; where the run meets the next, the place of that pair.
  void countPairs() {
    const size_t n = chars_.size();
    counts_.assign(kPairSlots, 0);
    first_.assign(kPairSlots + 1, 0);
    std::vector<size_t> last(kPairSlots, 0);
    const auto place = [&](size_t pair, size_t i) {
      first_[pair + 1] += gapBytes(i - last[pair]);
      last[pair] = i;
    };
    for (size_t i = 0; i < n;) {
      if (!pairable(at(i))) {
        ++i;
        continue;
      }
      const size_t end = runEnd(i);
      const size_t same = pairOf(at(i), at(i));
      counts_[same] += static_cast<long>((end - i + 1) / 2);
      if (end > i) {
        place(same, i);
        first_[same + 1] += end - i - 1;
        last[same] = end - 1;
      }
      if (end + 1 < n && pairable(at(end + 1))) {
        ++counts_[pairOf(at(end), at(end + 1))];
        place(pairOf(at(end), at(end + 1)), end);
      }
      i = end + 1;
    }
    std::partial_sum(first_.begin(), first_.end(), first_.begin());
  }

  // The places of pair k, in order, at first_[k] .. first_[k+1]: each the gap from the one
  // before (from 0 for the first) in 7-bit groups, low first, the high bit saying more follow.
  // A pair's places are close together, so most gaps take one byte where a place takes four:
  // the places of the largest edition's texts are the most memory a build holds at once.
  void listPlaces() {
    places_.resize(first_.back());
    std::vector<size_t> next(first_.begin(), first_.end() - 1);
    std::vector<size_t> last(kPairSlots, 0);
    forEachPlace([&](size_t pair, size_t i) {
      size_t gap = i - last[pair];
      for (; gap >= 0x80; gap >>= 7) places_[next[pair]++] = static_cast<std::uint8_t>(gap | 0x80);
      places_[next[pair]++] = static_cast<std::uint8_t>(gap);
      last[pair] = i;
    });
  }

  static size_t gapBytes(size_t gap) {
    size_t bytes = 1;
    for (; gap >= 0x80; gap >>= 7) ++bytes;
    return bytes;
  }

  template <typename Visit>
  void forEachPlace(Visit visit) const {
    for (size_t i = 0; i + 1 < chars_.size(); ++i)
      if (pairable(at(i)) && pairable(at(i + 1))) visit(pairOf(at(i), at(i + 1)), i);
  }

  // The gap at places_[k], and k moved past it.
  size_t nextGap(size_t& k) const {
    size_t gap = 0;
    for (int shift = 0;; shift += 7) {
      const std::uint8_t byte = places_[k++];
      gap |= static_cast<size_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) return gap;
    }
  }

  // The places come in order, so `i` is the run's first: cover it from the left as far as it
  // halves; an odd run keeps its last character, which then pairs with nothing on its left.
  void coverRun(size_t pair, size_t i) {
    const unsigned char a = at(i);
    const size_t end = runEnd(i);
    const size_t length = end - i + 1;
    counts_[pair] -= static_cast<long>(length / 2);
    if (i > 0 && pairable(at(i - 1))) --counts_[pairOf(at(i - 1), a)];
    if (length % 2 == 0 && end + 1 < chars_.size() && pairable(at(end + 1)))
      --counts_[pairOf(a, at(end + 1))];
    for (size_t j = i; j + 1 <= end; j += 2) chars_[j] = chars_[j + 1] = '\0';
  }

  // The run of a's ends at `i` and the run of b's begins after it: each loses one character.
  void coverMeeting(size_t pair, size_t i) {
    const unsigned char a = at(i);
    const unsigned char b = at(i + 1);
    const size_t lengthA = i - runStart(i) + 1;
    const size_t lengthB = runEnd(i + 1) - i;
    counts_[pairOf(a, a)] -= static_cast<long>(lengthA / 2 - (lengthA - 1) / 2);
    counts_[pairOf(b, b)] -= static_cast<long>(lengthB / 2 - (lengthB - 1) / 2);
    --counts_[pair];
    if (lengthA == 1 && i > 0 && pairable(at(i - 1))) --counts_[pairOf(at(i - 1), a)];
    if (lengthB == 1 && i + 2 < chars_.size() && pairable(at(i + 2)))
      --counts_[pairOf(b, at(i + 2))];
    chars_[i] = chars_[i + 1] = '\0';
  }

  unsigned char at(size_t i) const { return static_cast<unsigned char>(chars_[i]); }
  static size_t pairOf(unsigned char a, unsigned char b) {
    return static_cast<size_t>(pairIndex(a, b));
  }
  size_t runStart(size_t i) const {
    while (i > 0 && at(i - 1) == at(i)) --i;
    return i;
  }
  size_t runEnd(size_t i) const {
    while (i + 1 < chars_.size() && at(i + 1) == at(i)) ++i;
    return i;
  }

  std::string chars_;
  std::vector<long> counts_;
  std::vector<size_t> first_;
  std::vector<std::uint8_t> places_;
};

}  // namespace

std::vector<Pair> choosePairs(const std::vector<std::string>& texts) {
  // Greedy: take the pair with the most non-overlapping occurrences among the characters no
  // chosen pair covers yet, cover them, count again. Ties go to the lower pair, so the
  // choice never depends on anything but the texts.
  PairCover cover(texts);
  std::vector<Pair> chosen;
  std::vector<bool> taken(kPairSlots, false);
  while (static_cast<int>(chosen.size()) < kPairCount) {
    const size_t best = cover.mostCounted();
    if (cover.count(best) == 0) break;
    chosen.push_back(pairAt(static_cast<int>(best)));
    taken[best] = true;
    cover.cover(best);
  }
  // Too few texts to need them all: the rest are unused pairs in order, as the table must
  // hold 132 different ones.
  for (int index = 0; static_cast<int>(chosen.size()) < kPairCount; ++index) {
    if (!taken[static_cast<size_t>(index)]) chosen.push_back(pairAt(index));
  }
  return chosen;
}

namespace {

// Each pair's code by its slot (pairIndex), 0 for a pair not in the table.
std::vector<int> pairCodes(const std::vector<Pair>& pairs) {
  std::vector<int> codeOf(kPairChars * kPairChars, 0);
  for (size_t i = 0; i < pairs.size() && i < static_cast<size_t>(kPairCount); ++i) {
    const auto a = static_cast<unsigned char>(pairs[i][0]);
    const auto b = static_cast<unsigned char>(pairs[i][1]);
    if (pairable(a) && pairable(b))
      codeOf[static_cast<size_t>(pairIndex(a, b))] = kFirstPairCode + static_cast<int>(i);
  }
  return codeOf;
}

// encodeText with the codes made once for every text, and room for the costs kept between
// texts: a build encodes tens of thousands.
std::string encodeWith(std::string_view text, const std::vector<int>& codeOf,
                       std::vector<int>& cost) {
  auto codeAt = [&](size_t i) {
    const auto a = static_cast<unsigned char>(text[i]);
    const auto b = static_cast<unsigned char>(text[i + 1]);
    return pairable(a) && pairable(b) ? codeOf[static_cast<size_t>(pairIndex(a, b))] : 0;
  };
  // cost[i]: the fewest bytes for text[i..]; a pair wins ties.
  const size_t n = text.size();
  cost.assign(n + 1, 0);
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

}  // namespace

std::string encodeText(std::string_view text, const std::vector<Pair>& pairs) {
  std::vector<int> cost;
  return encodeWith(text, pairCodes(pairs), cost);
}

namespace {

using KeywordLists = std::map<std::string, std::vector<int>, TextLess>;
using PrefixKeys = std::set<std::string, TextLess>;

// A table with more rows than the browser keeps; `written` is how its figures are told.
void checkRows(long rows, long capacity, const std::string& what, const std::string& fit,
               std::string (*written)(long long), std::vector<Problem>& problems) {
  if (rows > capacity)
    problems.push_back(
        {0, written(rows) + " " + what + "; at most " + written(capacity) + " " + fit});
}

// The texts, and the display lines the browser will have to keep.
std::vector<std::string> itemTexts(const std::vector<SourceItem>& items,
                                   std::vector<Problem>& problems) {
  std::vector<std::string> texts;
  texts.reserve(items.size());
  for (const auto& it : items) {
    texts.push_back(itemText(it));
    const std::string& t = texts.back();
    const long lines =
        1 + std::count(t.begin(), t.end(), '*') + 2 * std::count(t.begin(), t.end(), ':');
    if (lines > kItemLinesCapacity)
      problems.push_back({it.line, "the item shows " + number(lines) + " lines; at most " +
                                       number(kItemLinesCapacity) +
                                       " can be kept, so give it fewer lines"});
  }
  return texts;
}

// GeoTable: the geo rows, as many as the browser keeps.
std::vector<BuiltGeoRow> geoTable(const std::vector<SourceItem>& items,
                                  std::vector<std::string>& notes, std::vector<Problem>& problems) {
  std::vector<BuiltGeoRow> geo = deriveGeoRows(items, problems);
  for (auto& n : mergeScfRows(geo, static_cast<int>(items.size()), problems))
    notes.push_back(std::move(n));
  return geo;
}

// KeywordTable: every item under each of its keywords, items ascending. A keyword with more
// items than a list holds has been split already, or told.
KeywordLists keywordLists(const std::vector<SourceItem>& items, std::vector<Problem>& problems) {
  KeywordLists lists;
  for (size_t i = 0; i < items.size(); ++i)
    for (const auto& k : items[i].keywords) lists[k].push_back(static_cast<int>(i) + 1);
  checkRows(static_cast<long>(lists.size()), kKeywordCapacity, "keywords",
            "fit: each distinct keyword takes a row, so use fewer of them", grouped, problems);
  return lists;
}

const std::string& nameOf(const std::vector<SourceItem>& items, int n) {
  return items[static_cast<size_t>(n - 1)].name;
}

// The item numbers in name order; items of one name keep their order.
std::vector<int> nameOrder(const std::vector<SourceItem>& items) {
  std::vector<int> order(items.size());
  std::iota(order.begin(), order.end(), 1);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return sortsBefore(nameOf(items, a), nameOf(items, b)); });
  return order;
}

// How many names do not sort before `key`.
long namesFrom(const std::string& key, const std::vector<int>& order,
               const std::vector<SourceItem>& items) {
  const auto first = std::lower_bound(
      order.begin(), order.end(), key,
      [&](int n, const std::string& k) { return sortsBefore(nameOf(items, n), k); });
  return static_cast<long>(order.end() - first);
}

// NamePrefixTable's keys, as many as leave room for its closing row.
// The browser takes the last loaded key to begin at the last name. Where it begins more
// names than that one, the others could never be found by name; the last name (up to a '"',
// which a key cannot hold) then becomes the last key, so that its position is the last.
PrefixKeys prefixKeys(const std::vector<SourceItem>& items, const std::vector<int>& order,
                      std::vector<std::string>& notes) {
  std::map<std::string, long, TextLess> counted;
  for (const auto& it : items) ++counted[prefixKey(it.name)];
  const std::vector<std::pair<std::string, long>> all(counted.begin(), counted.end());
  const std::string& lastName = nameOf(items, order.back());
  const std::string closing = lastName.substr(0, lastName.find('"'));
  std::vector<std::pair<std::string, long>> prefixes = all;
  std::vector<std::string> said = keepNamePrefixes(prefixes, kNamePrefixCapacity - 1);
  bool closeWithName = namesFrom(prefixes.back().first, order, items) > 1 &&
                       sortsBefore(prefixes.back().first, closing);
  if (closeWithName && prefixes.size() == static_cast<size_t>(kNamePrefixCapacity - 1)) {
    prefixes = all;
    said = keepNamePrefixes(prefixes, kNamePrefixCapacity - 2);
    closeWithName = sortsBefore(prefixes.back().first, closing);
  }
  for (auto& n : said) notes.push_back(std::move(n));
  PrefixKeys keys;
  for (auto& [key, count] : prefixes) keys.insert(std::move(key));
  if (closeWithName) keys.insert(closing);
  return keys;
}

// The data file and its record pointers.
void storeTexts(const std::vector<SourceItem>& items, const std::vector<std::string>& texts,
                const std::vector<Pair>& pairs, BuiltEdition& e, std::vector<Problem>& problems) {
  const std::vector<int> codes = pairCodes(pairs);
  std::vector<int> cost;
  long position = 1;
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string stored = encodeWith(texts[i], codes, cost);
    if (static_cast<long>(stored.size()) > kMaxStoredTextLength)
      problems.push_back(
          {items[i].line, "the item's stored text is " + grouped(static_cast<long>(stored.size())) +
                              " bytes; at most " + grouped(kMaxStoredTextLength) + " can be read"});
    e.rp += le32(position);
    e.cdb += stored;
    position += static_cast<long>(stored.size());
  }
  if (static_cast<long>(e.cdb.size()) > kMaxDataFileLength)
    problems.push_back({0, "the data file would be " + grouped(static_cast<long>(e.cdb.size())) +
                               " bytes; at most " + grouped(kMaxDataFileLength) +
                               " can be addressed"});
}

// PairTable: each entry its code and its two characters.
std::string pairTable(const std::vector<Pair>& pairs) {
  std::string out;
  for (size_t i = 0; i < pairs.size(); ++i) {
    out += static_cast<char>(kFirstPairCode + static_cast<int>(i));
    out += pairs[i][0];
    out += pairs[i][1];
  }
  return out;
}

// The keyword rows and their groups, which follow each other from record 1: a list of one
// item has no group, of two the second item in the row, of more a group of all but the first.
std::string keywordRows(const KeywordLists& lists, std::string& groups) {
  std::string rows;
  long nextGroup = 1;
  for (const auto& [keyword, list] : lists) {
    long rest = 0;
    if (list.size() == 2) {
      rest = -list[1];
    } else if (list.size() > 2) {
      rest = nextGroup;
      for (size_t i = 1; i < list.size(); ++i)
        groups += le16(i + 1 == list.size() ? -list[i] : list[i]);
      nextGroup += static_cast<long>(list.size()) - 1;
    }
    rows += carriedRow(keyword, {list[0], rest});
  }
  return rows;
}

std::string geoRows(const std::vector<BuiltGeoRow>& geo) {
  std::string rows;
  for (const auto& row : geo) rows += carriedRow(row.code, {row.firstItem});
  return rows;
}

// Each key with the name position of the first name not before it.
std::string prefixRows(const PrefixKeys& keys, const std::vector<int>& order,
                       const std::vector<SourceItem>& items) {
  std::string rows;
  for (const auto& key : keys) {
    const auto first = std::lower_bound(
        order.begin(), order.end(), key,
        [&](int n, const std::string& k) { return sortsBefore(nameOf(items, n), k); });
    rows += carriedRow(key, {static_cast<long>(first - order.begin()) + 1});
  }
  return rows;
}

std::string namePointers(const std::vector<int>& order) {
  std::string out;
  for (int n : order) out += le16(n);
  return out;
}

}  // namespace

BuiltEdition buildEdition(std::vector<SourceItem> source, std::vector<Problem>& problems,
                          BuildFor purpose) {
  BuiltEdition e;
  const size_t before = problems.size();
  if (source.empty()) {
    problems.push_back({0, "the source holds no items"});
    return e;
  }
  if (source.size() > static_cast<size_t>(kMaxItems)) {
    problems.push_back({source[kMaxItems].line,
                        "more than " + grouped(kMaxItems) +
                            " items: item numbers are 16-bit, so make two editions of them"});
    return e;
  }
  std::vector<SourceItem> items = inEditionOrder(std::move(source));
  // A split keyword is part of the item texts, so it comes first.
  e.notes = splitFullKeywords(items, problems);

  // Every table first, so that all the orders and capacities the items break are told at once.
  const std::vector<std::string> texts = itemTexts(items, problems);
  for (const auto& t : texts) e.expandedBytes += static_cast<long>(t.size());
  const std::vector<BuiltGeoRow> geo = geoTable(items, e.notes, problems);
  const KeywordLists lists = keywordLists(items, problems);
  const std::vector<int> order = nameOrder(items);
  const PrefixKeys keys = prefixKeys(items, order, e.notes);
  // Pairs can at best halve the texts: do not spend the pair choice on what cannot fit.
  if ((e.expandedBytes + 1) / 2 > kMaxDataFileLength)
    problems.push_back({0, "the item texts take " + grouped(e.expandedBytes) +
                               " bytes; even halved they exceed the data file's " +
                               grouped(kMaxDataFileLength)});
  if (problems.size() != before) return e;
  // Pairs never lengthen a text: when the texts fit as they are, the stored ones do too, and
  // a check has no need to choose them.
  const bool fitsUnpaired = e.expandedBytes <= kMaxDataFileLength &&
                            std::all_of(texts.begin(), texts.end(), [](const std::string& t) {
                              return static_cast<long>(t.size()) <= kMaxStoredTextLength;
                            });
  if (purpose == BuildFor::kCheck && fitsUnpaired) {
    keptCards(items, e.notes);
    return e;
  }

  const std::vector<Pair> pairs = choosePairs(texts);
  storeTexts(items, texts, pairs, e, problems);
  if (purpose == BuildFor::kCheck) {
    e.cdb = {};
    e.rp = {};
    if (problems.size() == before) keptCards(items, e.notes);
    return e;
  }
  if (problems.size() != before) return e;

  e.pairs = pairTable(pairs);
  e.tables = keywordRows(lists, e.kp) + geoRows(geo) + prefixRows(keys, order, items) + '\x1a';
  e.np = namePointers(order);
  e.keywordRows = static_cast<int>(lists.size());
  e.geoRows = static_cast<int>(geo.size());
  e.namePrefixRows = static_cast<int>(keys.size());
  e.counts =
      number(e.keywordRows) + " " + number(e.geoRows) + " " + number(e.namePrefixRows) + "\n";
  e.cards = writeCardsFile(keptCards(items, e.notes));
  return e;
}

void writeEdition(const BuiltEdition& e, const std::string& dir,
                  const std::vector<std::string>& inputs, const WriteOptions& options) {
  std::vector<OutputFile> files = editionFiles(e);
  // The stamp names every other file with its size and digest, so a reader knows them
  // for one edition's.
  std::vector<std::pair<std::string, std::string_view>> stamped;
  for (const OutputFile& f : files)
    if (!f.absent && f.name != kStampFile) stamped.emplace_back(f.name, f.bytes);
  const std::string stamp = writeStamp(stamped);
  files.back().bytes = stamp;
  writeOutputFolder(dir, files, inputs, options);
}

}  // namespace kvmr::tool
