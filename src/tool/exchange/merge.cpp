// Merging an address book into a source: matching contacts to items, updating what came from
// the contact, keeping what was added by hand, and touching no other line of the source.

#include "tool/exchange/merge.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>

#include "text/printable.hpp"
#include "tool/edition/card_record.hpp"
#include "tool/edition/edition_order.hpp"
#include "tool/edition/item_lines.hpp"
#include "tool/edition/source_writer.hpp"
#include "tool/exchange/contact.hpp"
#include "tool/exchange/kept_card.hpp"
#include "tool/exchange/text_fit.hpp"
#include "tool/exchange/vcard.hpp"

namespace kvmr::tool {

namespace {

constexpr std::string_view kUidMark = "# uid: ";
constexpr std::string_view kCardMark = "# card: ";
constexpr std::string_view kImportedMark = "# imported:";

// A short hash of one value of an item: FNV-1a over "kind: value".
std::uint32_t valueHashNumber(std::string_view kind, std::string_view value) {
  std::uint32_t h = 2166136261u;
  auto add = [&](std::string_view s) {
    for (char c : s) {
      h ^= static_cast<unsigned char>(c);
      h *= 16777619u;
    }
  };
  add(kind);
  add(": ");
  add(value);
  return h;
}

constexpr char kHexDigits[] = "0123456789abcdef";

// The hash as the record writes it: 8 hex digits.
std::string valueHash(std::string_view kind, std::string_view value) {
  std::uint32_t h = valueHashNumber(kind, value);
  std::string out(8, '0');
  for (int i = 7; i >= 0; --i, h >>= 4) out[static_cast<size_t>(i)] = kHexDigits[h & 15];
  return out;
}

// A word of the record read back as the hash it writes; false for a word that is none
// (edited by hand), which no value's hash then equals.
bool hashOfWord(std::string_view word, std::uint32_t& h) {
  if (word.size() != 8) return false;
  h = 0;
  for (char c : word) {
    const char* digit = std::find(kHexDigits, kHexDigits + 16, c);
    if (digit == kHexDigits + 16) return false;
    h = h << 4 | static_cast<std::uint32_t>(digit - kHexDigits);
  }
  return true;
}

std::vector<std::string> hashesOf(const SourceItem& item) {
  std::vector<std::string> hashes;
  for (const auto& l : item.lines) hashes.push_back(valueHash("line", l));
  for (const auto& p : item.phones) hashes.push_back(valueHash("phone", p));
  for (const auto& k : item.keywords) hashes.push_back(valueHash("keyword", k));
  return hashes;
}

// The record above an item: the hashes of what came from the contact, then the contact's
// UID and card, which the source writer writes from the item's own fields.
std::vector<std::string> recordLines(const SourceItem& item) {
  std::string imported = "imported:";
  for (const auto& h : hashesOf(item)) imported += " " + h;
  return {imported};
}

// The lines of a text, without their line ends; they point into the text.
using Lines = std::vector<std::string_view>;
Lines linesOf(std::string_view text) {
  Lines lines;
  lines.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find('\n', at), text.size());
    lines.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// The UID and card comments the source writer puts above an item.
std::vector<std::string> cardRecordLines(const SourceItem& item) {
  SourceItem bare;
  bare.uid = item.uid;
  bare.card = item.card;
  std::vector<std::string> out;
  for (auto& l : splitLines(writeSource({bare})))
    if (l.starts_with("# ")) out.push_back(std::move(l));
  return out;
}

std::string_view withoutCr(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  return line;
}

// One item of the source as it stands: where it is and what its record says.
struct PlacedItem {
  SourceItem item;
  size_t first = 0, last = 0;           // the lines of "item" and "end"
  std::vector<size_t> recordAt;         // the record's comment lines above it
  std::string uid;                      // as the comment holds it
  std::vector<std::uint32_t> imported;  // hashes of the values that came from a contact, sorted
  bool recorded = false;                // whether it has an "imported" record at all
  bool taken = false;                   // matched by a contact of this merge
  // The item its recorded card makes, the common ancestor of the item (the source's side)
  // and a newer export of the contact (the address book's side); worked out when needed.
  mutable std::unique_ptr<SourceItem> base;
  mutable bool baseDone = false;
  // Whether the record says that the value came from a contact.
  bool cameFromContact(std::string_view kind, std::string_view value) const {
    return recorded &&
           std::binary_search(imported.begin(), imported.end(), valueHashNumber(kind, value));
  }
  const SourceItem* ancestor() const {
    if (!baseDone) {
      baseDone = true;
      SourceItem b;
      if (!item.card.empty() && fitCard(item.card, b)) {
        b.card = {};  // the item's own is the same; no merge reads the ancestor's
        base = std::make_unique<SourceItem>(std::move(b));
      }
    }
    return base.get();
  }
};

std::vector<PlacedItem> placeItems(const Lines& lines, Source&& source) {
  std::vector<PlacedItem> placed;
  placed.reserve(source.items.size());
  for (auto& it : source.items) {
    PlacedItem p;
    p.item = std::move(it);
    p.first = static_cast<size_t>(p.item.line - 1);
    p.last = p.first;
    while (p.last + 1 < lines.size() && withoutCr(lines[p.last]) != "end") ++p.last;
    for (size_t i = p.first; i-- > 0 && !lines[i].empty() && lines[i][0] == '#';) {
      const std::string_view l = withoutCr(lines[i]);
      if (l.substr(0, kUidMark.size()) == kUidMark) {
        p.uid = fromRecordText(l.substr(kUidMark.size()));
        p.recordAt.push_back(i);
      } else if (l.substr(0, kCardMark.size()) == kCardMark) {
        p.recordAt.push_back(i);
      } else if (l.substr(0, kImportedMark.size()) == kImportedMark) {
        p.recorded = true;
        std::string_view rest = l.substr(kImportedMark.size());
        while (!rest.empty()) {
          const size_t start = rest.find_first_not_of(' ');
          if (start == std::string_view::npos) break;
          rest.remove_prefix(start);
          const size_t end = std::min(rest.find(' '), rest.size());
          if (std::uint32_t h = 0; hashOfWord(rest.substr(0, end), h)) p.imported.push_back(h);
          rest.remove_prefix(end);
        }
        std::sort(p.imported.begin(), p.imported.end());
        p.recordAt.push_back(i);
      }
    }
    placed.push_back(std::move(p));
  }
  return placed;
}

std::string digitsOf(const std::string& s) {
  std::string d;
  for (char c : s)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

// The same number: the same digits, or one written with a country or area code the other
// leaves out (at least seven digits in common at the end); a "number" without digits is
// the same only as itself.
bool samePhone(const std::string& a, const std::string& b) {
  const std::string x = digitsOf(a), y = digitsOf(b);
  if (x.empty() || y.empty()) return x.empty() && y.empty() && a == b;
  if (x == y) return true;
  const std::string& shorter = x.size() < y.size() ? x : y;
  const std::string& longer = x.size() < y.size() ? y : x;
  return shorter.size() >= 7 && longer.ends_with(shorter);
}

std::vector<std::string> wordsOf(const std::string& s) {
  std::vector<std::string> words;
  size_t at = 0;
  while ((at = s.find_first_not_of(' ', at)) != std::string::npos) {
    const size_t end = std::min(s.find(' ', at), s.size());
    words.push_back(s.substr(at, end - at));
    at = end;
  }
  return words;
}

// The postal code among the words of the address lines, read as one text: the import kept
// a long locality whole (it once wrapped it at its blanks and cut a word longer than a line,
// as sources made then still hold it), and a code may have a region after a comma ("80331,
// BAYERN" where the town is missing).
bool holdsPostalCode(const SourceItem& it, const std::string& postal) {
  if (postal.empty()) return false;
  if (it.zip == postal) return true;
  const std::vector<std::string> code = wordsOf(postal);
  if (code.empty()) return false;
  std::vector<std::string> words;
  for (const auto& line : it.lines)
    for (auto& w : wordsOf(line)) words.push_back(std::move(w));
  return std::search(words.begin(), words.end(), code.begin(), code.end(),
                     [](const std::string& word, const std::string& part) {
                       const std::string cut = part.substr(0, kKeywordLineWidth);
                       return word == part || word == part + "," || word == cut ||
                              word == cut + ",";
                     }) != words.end();
}

// The postal code a contact gave, as an item holds it.
std::string postalOf(const SourceItem& fresh, const MergeBook::Facts& contact) {
  return fresh.isUs() ? fresh.zip : contact.postalCode;
}

// Whether the phone block holds a phone number (not only e-mail and web addresses, a title, a
// note).
bool hasNumber(const SourceItem& it) {
  return std::any_of(it.phones.begin(), it.phones.end(),
                     [](const std::string& l) { return lineKind(l) == LineKind::kPhone; });
}

// The source's items by UID and by name, so that each contact looks at its own few.
struct ItemIndex {
  explicit ItemIndex(std::vector<PlacedItem>& placed) : placed_(placed) {
    for (size_t i = 0; i < placed.size(); ++i) {
      if (!placed[i].uid.empty()) byUid_[placed[i].uid].push_back(i);
      byName_[placed[i].item.name].push_back(i);
    }
  }

  // The free item whose record holds the contact's UID.
  PlacedItem* byUid(const MergeBook::Facts& contact) {
    if (contact.uid.empty()) return nullptr;
    if (const auto found = byUid_.find(contact.uid); found != byUid_.end())
      for (size_t i : found->second)
        if (!placed_[i].taken) return &placed_[i];
    return nullptr;
  }

  // The free items of the fresh item's name that share a phone number or the postal code
  // with it, in the order of the source.
  std::vector<PlacedItem*> byName(const SourceItem& fresh, const MergeBook::Facts& contact) {
    std::vector<PlacedItem*> found;
    const auto named = byName_.find(fresh.name);
    if (named == byName_.end()) return found;
    const std::string postal = postalOf(fresh, contact);
    for (size_t i : named->second) {
      PlacedItem& p = placed_[i];
      if (p.taken) continue;
      if (!p.uid.empty() && !contact.uid.empty()) continue;  // another contact's item
      bool phone = false;
      for (const auto& a : p.item.phones)
        for (const auto& b : fresh.phones) phone = phone || samePhone(a, b);
      // A name is all that a contact without a phone number or a postal code can be known by
      // (its e-mail address may have changed); it names the item that has no number or ZIP
      // either.
      if (phone || holdsPostalCode(p.item, postal) ||
          (!hasNumber(fresh) && postal.empty() && !hasNumber(p.item) && p.item.zip.empty()))
        found.push_back(&p);
    }
    return found;
  }

 private:
  std::vector<PlacedItem>& placed_;
  std::unordered_map<std::string, std::vector<size_t>> byUid_, byName_;
};

// The ZIP codes each state of the source spans, and the state of each SCF: an item added
// to a source must leave every state's items together, as the build needs them.
class StateRanges {
 public:
  void add(const SourceItem& it) {
    if (!it.isUs()) return;
    auto [range, made] = ranges_.try_emplace(it.state, it.zip, it.zip);
    range->second.first = std::min(range->second.first, it.zip);
    range->second.second = std::max(range->second.second, it.zip);
    scfs_.emplace(it.zip.substr(0, 3), it.state);
  }
  // Whether `it` can join without parting a state or sharing an SCF with another state.
  bool fits(const SourceItem& it) const {
    if (!it.isUs()) return true;
    if (const auto scf = scfs_.find(it.zip.substr(0, 3));
        scf != scfs_.end() && scf->second != it.state)
      return false;
    std::string low = it.zip, high = it.zip;
    if (const auto own = ranges_.find(it.state); own != ranges_.end()) {
      low = std::min(low, own->second.first);
      high = std::max(high, own->second.second);
    }
    for (const auto& [state, range] : ranges_)
      if (state != it.state && range.first <= high && low <= range.second) return false;
    return true;
  }

 private:
  std::map<std::string, std::pair<std::string, std::string>> ranges_;  // state: lowest, highest
  std::map<std::string, std::string> scfs_;                            // SCF: its state
};

// How old values become new ones: what each old value becomes where it stands (nothing:
// it goes), and the new values that come before each old one (the last list: after them all).
struct ValuePlan {
  std::vector<std::optional<std::string>> at;
  std::vector<std::vector<std::string>> before;
};

// Old values lined up with fresh ones by their longest common run, among the old values that
// may give way (`replaceable`): what is in both stays where it stands. Between two values
// that stay, the replaceable ones that differ take the fresh ones in their places, one for
// one; fresh ones left over come just before the next value that stays (so after the others
// there), replaceable ones left over go. The others stay where they are.
ValuePlan planValues(const std::vector<std::string>& old, const std::vector<bool>& replaceable,
                     const std::vector<std::string>& fresh) {
  std::vector<size_t> rec;  // the replaceable values' places among the old ones
  for (size_t i = 0; i < old.size(); ++i)
    if (replaceable[i]) rec.push_back(i);
  // An item holds at most 99 lines, so the table stays small.
  const size_t n = rec.size(), m = fresh.size();
  std::vector<std::vector<int>> run(n + 1, std::vector<int>(m + 1, 0));
  for (size_t i = n; i-- > 0;)
    for (size_t j = m; j-- > 0;)
      run[i][j] =
          old[rec[i]] == fresh[j] ? run[i + 1][j + 1] + 1 : std::max(run[i + 1][j], run[i][j + 1]);
  std::vector<std::pair<size_t, size_t>> stays;  // (old place, fresh place)
  for (size_t i = 0, j = 0; i < n && j < m;) {
    if (old[rec[i]] == fresh[j] && run[i][j] == run[i + 1][j + 1] + 1) {
      stays.emplace_back(rec[i], j);
      ++i;
      ++j;
    } else if (run[i + 1][j] >= run[i][j + 1]) {
      ++i;
    } else {
      ++j;
    }
  }
  stays.emplace_back(old.size(), m);

  ValuePlan plan;
  plan.at.resize(old.size());
  plan.before.resize(old.size() + 1);
  size_t o = 0, f = 0;
  for (const auto& [oldAt, freshAt] : stays) {
    for (; o < oldAt; ++o) {
      if (!replaceable[o])
        plan.at[o] = old[o];
      else if (f < freshAt)
        plan.at[o] = fresh[f++];  // replaced where it stood
    }
    while (f < freshAt) plan.before[oldAt].push_back(fresh[f++]);
    if (oldAt < old.size()) plan.at[oldAt] = old[oldAt];
    o = oldAt + 1;
    f = freshAt + 1;
  }
  return plan;
}

std::vector<std::string> valuesOf(const ValuePlan& plan) {
  std::vector<std::string> out;
  for (size_t i = 0; i < plan.before.size(); ++i) {
    out.insert(out.end(), plan.before[i].begin(), plan.before[i].end());
    if (i < plan.at.size() && plan.at[i]) out.push_back(*plan.at[i]);
  }
  return out;
}

// What a merge kept of the source's side where both sides changed one field, in words.
using Conflicts = std::vector<std::string>;

const char* fieldOf(const std::string& line, bool addressLine);

std::string listed(const std::vector<std::string>& values) {
  std::string out;
  for (const auto& v : values) out += (out.empty() ? "\"" : ", \"") + v + "\"";
  return out.empty() ? "nothing" : out;
}

// The old values (the source's side) merged with the fresh ones (the address book's), with
// the values the contact gave before as the common ancestor: what only the address book
// changed is taken, in place (planValues); what only the source changed stays (a value the
// user removed is not brought back, one added by hand keeps its place beside its
// neighbours); a field both changed keeps the source's and is told in `conflicts`. The
// ancestor is the recorded card's item where there is one, else the record's hashes (which
// can tell a value the contact gave from one added by hand, but not what both removed).
std::vector<std::string> mergedValues(std::string_view kind, const std::vector<std::string>& old,
                                      const std::vector<std::string>& fresh, const PlacedItem& p,
                                      const std::vector<std::string>* base, Conflicts& conflicts) {
  // Neither side changed anything (a book merged again, the most common case): nothing to
  // line up.
  if (base && old == fresh && *base == old) return old;
  const bool addressLines = kind == "line";
  auto field = [&](const std::string& v) -> std::string {
    return kind == "keyword" ? "keywords" : fieldOf(v, addressLines);
  };
  const std::multiset<std::string> ours(old.begin(), old.end());
  const std::multiset<std::string> theirs(fresh.begin(), fresh.end());
  const std::multiset<std::string> before =
      base ? std::multiset<std::string>(base->begin(), base->end()) : std::multiset<std::string>{};
  auto inBase = [&](const std::string& v) {
    return base ? before.count(v) > 0 : p.cameFromContact(kind, v);
  };
  // Fields both sides changed: a value of the ancestor that neither keeps, and something new
  // on each side.
  std::set<std::string> both;
  if (base) {
    std::map<std::string, std::array<bool, 3>> seen;  // removed on both, added here, there
    for (const auto& v : before)
      if (!ours.count(v) && !theirs.count(v)) seen[field(v)][0] = true;
    for (const auto& v : old)
      if (!before.count(v)) seen[field(v)][1] = true;
    for (const auto& v : fresh)
      if (!before.count(v)) seen[field(v)][2] = true;
    for (const auto& [f, s] : seen)
      if (s[0] && s[1] && s[2]) {
        both.insert(f);
        std::vector<std::string> here, there;
        for (const auto& v : old)
          if (field(v) == f && !before.count(v)) here.push_back(v);
        for (const auto& v : fresh)
          if (field(v) == f && !before.count(v)) there.push_back(v);
        conflicts.push_back("changed on both sides (" + f + "): kept " + listed(here) +
                            "; the address book has " + listed(there));
      }
  }
  std::vector<std::string> taken;
  for (const auto& v : fresh) {
    if (both.count(field(v)) && !ours.count(v)) continue;  // the source's side holds
    if (inBase(v) && !ours.count(v)) continue;  // removed or changed in the source: stays so
    taken.push_back(v);
  }
  const std::set<std::string> given(taken.begin(), taken.end());
  std::vector<bool> replaceable(old.size());
  for (size_t i = 0; i < old.size(); ++i)
    replaceable[i] = !both.count(field(old[i])) && (inBase(old[i]) || given.count(old[i]) > 0);
  return valuesOf(planValues(old, replaceable, taken));
}

// One value, three ways: the address book's where only it changed, the source's where only
// the source did or both did (told).
template <typename T>
T merged3(const T& ours, const T& theirs, const T* base, const char* what,
          const std::string& shownOurs, const std::string& shownTheirs, Conflicts& conflicts) {
  if (!base || ours == *base) return theirs;
  if (theirs != *base && theirs != ours)
    conflicts.push_back(std::string("changed on both sides (") + what + "): kept \"" + shownOurs +
                        "\"; the address book has \"" + shownTheirs + "\"");
  return ours;
}

std::string locationText(const SourceItem& it) {
  if (it.isUs()) return it.city + ", " + it.state + " " + it.zip;
  return it.country;
}

// The fields of an item but its card, which an update takes from the contact once it is
// known to be one: a copy of every card of the source would be the merge's largest part.
SourceItem withoutCard(const SourceItem& it) {
  SourceItem out;
  out.line = it.line;
  out.name = it.name;
  out.lines = it.lines;
  out.city = it.city;
  out.state = it.state;
  out.zip = it.zip;
  out.country = it.country;
  out.phones = it.phones;
  out.keywords = it.keywords;
  out.uid = it.uid;
  return out;
}

// The item updated from the fresh one; `fresh.keywords` are those the contact gave (its
// categories, or the keyword for contacts without).
SourceItem updated(const PlacedItem& p, const SourceItem& fresh, bool categories,
                   Conflicts& conflicts) {
  const SourceItem& old = p.item;
  const SourceItem* base = p.ancestor();
  SourceItem u = withoutCard(old);
  u.name = merged3(old.name, fresh.name, base ? &base->name : nullptr, "name", old.name, fresh.name,
                   conflicts);
  const bool address = fresh.isUs() || fresh.isForeign() || !fresh.lines.empty() ||
                       (base && (base->isUs() || base->isForeign() || !base->lines.empty()));
  if (address) {
    using Where = std::array<std::string, 4>;
    const Where was{old.city, old.state, old.zip, old.country};
    const Where now{fresh.city, fresh.state, fresh.zip, fresh.country};
    const Where before = base ? Where{base->city, base->state, base->zip, base->country} : Where{};
    const Where w = merged3(was, now, base ? &before : nullptr, "location", locationText(old),
                            locationText(fresh), conflicts);
    u.city = w[0];
    u.state = w[1];
    u.zip = w[2];
    u.country = w[3];
    u.lines =
        mergedValues("line", old.lines, fresh.lines, p, base ? &base->lines : nullptr, conflicts);
  }
  u.phones =
      mergedValues("phone", old.phones, fresh.phones, p, base ? &base->phones : nullptr, conflicts);
  // Without categories the contact brings only the keyword that files it somewhere, which
  // an item with keywords of its own does not need: it is not added there, but where the
  // item still holds it, it stays.
  bool hand = false;
  for (const auto& k : old.keywords) hand = hand || !p.cameFromContact("keyword", k);
  std::vector<std::string> keywords;
  for (const auto& k : fresh.keywords)
    if (categories || !hand ||
        std::find(old.keywords.begin(), old.keywords.end(), k) != old.keywords.end())
      keywords.push_back(k);
  // The card's item has no keyword for a contact without categories: the one that filed it
  // counts as the contact's.
  std::vector<std::string> baseKeywords;
  if (base) {
    baseKeywords = base->keywords;
    if (baseKeywords.empty()) baseKeywords = fresh.keywords;
  }
  u.keywords =
      mergedValues("keyword", old.keywords, keywords, p, base ? &baseKeywords : nullptr, conflicts);
  if (u.keywords.empty()) u.keywords = !fresh.keywords.empty() ? fresh.keywords : old.keywords;
  return u;
}

// The words that name a line's field where an update is told.
const char* fieldOf(const std::string& line, bool addressLine) {
  switch (lineKind(line)) {
    case LineKind::kOrganization:
      return "organisation";
    case LineKind::kEmail:
      if (!addressLine) return "e-mail";
      break;
    case LineKind::kWeb:
      if (!addressLine) return "web address";
      break;
    case LineKind::kTitle:
      if (!addressLine) return "title";
      break;
    case LineKind::kNickname:
      if (!addressLine) return "nickname";
      break;
    case LineKind::kNote:
      if (!addressLine) return "note";
      break;
    case LineKind::kPhone:
      break;
  }
  return addressLine ? "address" : "phones";
}

// The fields that differ between two items, in the order an item shows them.
std::string changes(const SourceItem& a, const SourceItem& b) {
  static const char* const kOrder[] = {"name",     "organisation", "address", "title",
                                       "nickname", "phones",       "e-mail",  "web address",
                                       "note",     "keywords"};
  std::set<std::string> differ;
  if (a.name != b.name) differ.insert("name");
  if (a.city != b.city || a.state != b.state || a.zip != b.zip || a.country != b.country)
    differ.insert("address");
  // Values of one field compared as they come; a block whose fields each hold what they held
  // but in another order is told by the block's own word.
  auto compare = [&](const std::vector<std::string>& x, const std::vector<std::string>& y,
                     bool addressLines) {
    std::map<std::string, std::pair<std::vector<std::string>, std::vector<std::string>>> byField;
    for (const auto& v : x) byField[fieldOf(v, addressLines)].first.push_back(v);
    for (const auto& v : y) byField[fieldOf(v, addressLines)].second.push_back(v);
    bool told = false;
    for (const auto& [field, values] : byField)
      if (values.first != values.second) {
        differ.insert(field);
        told = true;
      }
    if (x != y && !told) differ.insert(addressLines ? "address" : "phones");
  };
  compare(a.lines, b.lines, true);
  compare(a.phones, b.phones, false);
  if (a.keywords != b.keywords) differ.insert("keywords");
  std::string what;
  for (const char* field : kOrder)
    if (differ.count(field)) what += (what.empty() ? "" : ", ") + std::string(field);
  return what;
}

// The item filed under UNITED STATES as the import files it, its location a line of its own:
// once, where an item filed so before holds that line already.
std::string filedUnderUnitedStates(SourceItem& it) {
  std::erase(it.lines, it.city + " " + it.state + " " + it.zip);
  return fileUnderUnitedStates(it);
}

// Whether the fresh item would change nothing of the item, or nothing but filing it under
// UNITED STATES where a merge found it had to be.
bool upToDate(const PlacedItem& p, const SourceItem& fresh, const MergeBook::Facts& contact) {
  Conflicts ignored;
  SourceItem u = updated(p, fresh, contact.categories, ignored);
  if (changes(p.item, u).empty()) return true;
  if (!u.isUs() || !p.item.isForeign()) return false;
  filedUnderUnitedStates(u);
  return changes(p.item, u).empty();
}

// The item each fresh item updates, or none where it is added: the one whose record holds the
// contact's UID; else, of those its name and a phone or the postal code match, one it finds
// up to date, else the first. Contacts of one name that have come apart from one another
// (one matched an item, the other was added) so each find their own again, in whatever
// order they come, where the first match would give one the other's item.
std::vector<PlacedItem*> matchItems(ItemIndex& index, const std::vector<SourceItem>& fresh,
                                    const std::vector<const MergeBook::Facts*>& madeFrom) {
  std::vector<PlacedItem*> match(fresh.size(), nullptr);
  auto take = [&](size_t f, PlacedItem* p) {
    p->taken = true;
    match[f] = p;
  };
  for (size_t f = 0; f < fresh.size(); ++f)
    if (PlacedItem* p = index.byUid(*madeFrom[f])) take(f, p);
  for (size_t f = 0; f < fresh.size(); ++f)
    if (!match[f])
      for (PlacedItem* p : index.byName(fresh[f], *madeFrom[f]))
        if (upToDate(*p, fresh[f], *madeFrom[f])) {
          take(f, p);
          break;
        }
  for (size_t f = 0; f < fresh.size(); ++f)
    if (!match[f])
      if (const auto found = index.byName(fresh[f], *madeFrom[f]); !found.empty())
        take(f, found.front());
  return match;
}

// The lines of an item as the source writes it, after its record.
std::vector<std::string> itemBlock(const SourceItem& item, const std::vector<std::string>& record,
                                   const std::string& cr) {
  std::vector<std::string> block;
  for (const auto& r : record) block.push_back("# " + r + cr);
  for (auto& l : splitLines(writeSource({item}))) block.push_back(l + cr);
  return block;
}

// The properties two cards hold differently, in small letters: "photo, bday".
std::string cardChanges(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  auto byName = [](const std::vector<std::string>& card) {
    std::map<std::string, std::vector<std::string>> out;
    for (const auto& line : card) {
      const size_t end = line.find_first_of(";:");
      std::string name = line.substr(0, end);
      if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(0, dot + 1);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      out[name].push_back(line);
    }
    return out;
  };
  const auto x = byName(a), y = byName(b);
  std::set<std::string> names;
  for (const auto& [n, v] : x) names.insert(n);
  for (const auto& [n, v] : y) names.insert(n);
  static const std::map<std::string, std::string> kWords = {
      {"fn", "name"},           {"n", "name"},           {"adr", "address"},
      {"label", "address"},     {"tel", "phones"},       {"email", "e-mail"},
      {"url", "web address"},   {"note", "note"},        {"title", "title"},
      {"nickname", "nickname"}, {"org", "organisation"}, {"categories", "keywords"},
      {"photo", "photo"},       {"bday", "birthday"},    {"anniversary", "anniversary"},
      {"x-ablabel", "labels"}};
  std::vector<std::string> words;
  for (const auto& n : names) {
    const auto i = x.find(n), j = y.find(n);
    if (i != x.end() && j != y.end() && i->second == j->second) continue;
    const auto w = kWords.find(n);
    const std::string word = w == kWords.end() ? n : w->second;
    if (std::find(words.begin(), words.end(), word) == words.end()) words.push_back(word);
  }
  std::string what;
  for (const auto& w : words) what += (what.empty() ? "" : ", ") + w;
  return "card: " + (what.empty() ? std::string("its lines' order") : what);
}

bool sameItem(const SourceItem& a, const SourceItem& b) {
  return a.name == b.name && a.lines == b.lines && a.city == b.city && a.state == b.state &&
         a.zip == b.zip && a.country == b.country && a.phones == b.phones &&
         a.keywords == b.keywords;
}

// The key of a field line, or "" for any other line of an item.
std::string_view keyOf(std::string_view line) {
  line = withoutCr(line);
  if (line.empty() || line[0] == '#') return "";
  const size_t colon = line.find(':');
  return colon == std::string_view::npos ? "" : line.substr(0, colon);
}

// Where an item's block holds what: the keys it has, and the lines after which its
// address lines, phones and keywords end.
struct BlockShape {
  std::set<std::string, std::less<>> keys;
  size_t linesEnd = 0;                   // the last "line", else "name"
  size_t lastPhone = std::string::npos;  // the last "phone", if any
  size_t keywordsAt = 0;                 // "keywords", else "end"
};

BlockShape shapeOf(const Lines& lines, size_t first, size_t last) {
  BlockShape shape;
  size_t lastLine = std::string::npos, nameAt = first;
  shape.keywordsAt = last;
  for (size_t i = first + 1; i < last; ++i) {
    const std::string_view key = keyOf(lines[i]);
    shape.keys.emplace(key);
    if (key == "line") lastLine = i;
    if (key == "phone") shape.lastPhone = i;
    if (key == "name") nameAt = i;
    if (key == "keywords") shape.keywordsAt = i;
  }
  shape.linesEnd = lastLine != std::string::npos ? lastLine : nameAt;
  return shape;
}

// The lines `first`..`last` of an item changed into `u` in place: a field whose value stays
// keeps its line byte for byte, a changed value is written where the old one stood, new
// values come beside their neighbours, and every other line (comments, blank lines) stays
// where it is. Preceded by the record.
class BlockUpdate {
 public:
  BlockUpdate(const Lines& lines, size_t first, size_t last, const SourceItem& old,
              const SourceItem& u, const std::string& cr)
      : lines_(lines),
        first_(first),
        last_(last),
        old_(old),
        u_(u),
        cr_(cr),
        shape_(shapeOf(lines, first, last)),
        linePlan_(planValues(old.lines, std::vector<bool>(old.lines.size(), true), u.lines)),
        phonePlan_(planValues(old.phones, std::vector<bool>(old.phones.size(), true), u.phones)) {
    if (u.isUs()) location_ = {{"city", u.city}, {"state", u.state}, {"zip", u.zip}};
    if (u.isForeign()) location_ = {{"country", u.country}};
  }

  std::vector<std::string> block(const std::vector<std::string>& record) {
    for (const auto& r : record) block_.push_back("# " + r + cr_);
    for (auto& l : cardRecordLines(u_)) block_.push_back(l + cr_);
    for (size_t i = first_; i <= last_; ++i) {
      if (i == shape_.keywordsAt && phonePlan_.at.empty())
        planned("phone", phonePlan_.before.back());
      line(i);
      if (i == shape_.linesEnd) {
        planned("line", linePlan_.before.back());
        if (shape_.keys.count("city") + shape_.keys.count("country") == 0) addLocation();
      }
      if (i == shape_.lastPhone) planned("phone", phonePlan_.before.back());
    }
    return checked(record);
  }

 private:
  void line(size_t i) {
    const std::string_view key = keyOf(lines_[i]);
    if (key == "name") {
      kept(i, u_.name == old_.name, "name", u_.name);
    } else if (key == "line") {
      planned("line", linePlan_.before[lineAt_]);
      if (const auto& v = linePlan_.at[lineAt_]; v) kept(i, *v == old_.lines[lineAt_], "line", *v);
      ++lineAt_;
    } else if (key == "phone") {
      planned("phone", phonePlan_.before[phoneAt_]);
      if (const auto& v = phonePlan_.at[phoneAt_]; v)
        kept(i, *v == old_.phones[phoneAt_], "phone", *v);
      ++phoneAt_;
    } else if (key == "city" || key == "state" || key == "zip" || key == "country") {
      const std::string was = key == "city"    ? old_.city
                              : key == "state" ? old_.state
                              : key == "zip"   ? old_.zip
                                               : old_.country;
      if (const std::string* now = newLocation(key)) kept(i, *now == was, key, *now);
      addLocation();
    } else if (key == "keywords") {
      std::string words;
      for (const auto& k : u_.keywords) words += (words.empty() ? "" : " ") + k;
      kept(i, u_.keywords == old_.keywords, "keywords", words);
    } else {
      block_.emplace_back(lines_[i]);  // item, end, comments, blank lines
    }
  }

  // The old line where its value stays, else the field with the new one.
  void kept(size_t i, bool same, std::string_view key, const std::string& value) {
    if (same)
      block_.emplace_back(lines_[i]);
    else
      field(key, value);
  }

  void field(std::string_view key, const std::string& value) {
    block_.push_back(std::string(key) + ": " + value + cr_);
  }

  void planned(std::string_view key, const std::vector<std::string>& values) {
    for (const auto& v : values) field(key, v);
  }

  const std::string* newLocation(std::string_view key) const {
    for (const auto& [k, v] : location_)
      if (k == key) return &v;
    return nullptr;
  }

  // The location's fields the old item did not have, where the first of its own stood or
  // after the address lines.
  void addLocation() {
    if (locationDone_) return;
    locationDone_ = true;
    for (const auto& [k, v] : location_)
      if (!shape_.keys.count(k)) field(k, v);
  }

  // Read back, the block must give the updated item; should it not, the item is written
  // whole as the writer writes it, the comments that stood in it after its first line.
  std::vector<std::string> checked(const std::vector<std::string>& record) {
    std::string text;
    for (const auto& l : block_) text += l + "\n";
    const Source back = parseSource(text);
    if (back.problems.empty() && back.items.size() == 1 && sameItem(back.items.front(), u_))
      return std::move(block_);
    std::vector<std::string> whole = itemBlock(u_, record, cr_);
    std::vector<std::string> inner;
    for (size_t i = first_ + 1; i < last_; ++i)
      if (!lines_[i].empty() && lines_[i][0] == '#') inner.emplace_back(lines_[i]);
    whole.insert(whole.begin() + static_cast<std::ptrdiff_t>(record.size() + 1), inner.begin(),
                 inner.end());
    return whole;
  }

  const Lines& lines_;
  size_t first_, last_;
  const SourceItem& old_;
  const SourceItem& u_;
  const std::string& cr_;
  const BlockShape shape_;
  const ValuePlan linePlan_, phonePlan_;
  std::vector<std::pair<std::string, std::string>> location_;  // the new one's fields, by key
  bool locationDone_ = false;
  size_t lineAt_ = 0, phoneAt_ = 0;
  std::vector<std::string> block_;
};

std::vector<std::string> updatedBlock(const Lines& lines, size_t first, size_t last,
                                      const SourceItem& old, const SourceItem& u,
                                      const std::vector<std::string>& record,
                                      const std::string& cr) {
  return BlockUpdate(lines, first, last, old, u, cr).block(record);
}

// One book merged into one source: the source's items placed, the contacts fitted and
// matched to them, then each item updated in place or added at the end, and the new source
// put together from the old one's lines and the blocks that replace some of them.
class SourceMerge {
 public:
  SourceMerge(std::string_view sourceText, const ContactBook& book, MergeBook&& fresh)
      : sourceText_(sourceText),
        book_(book),
        lines_(linesOf(sourceText)),
        cr_(!lines_.empty() && !lines_[0].empty() && lines_[0].back() == '\r' ? "\r" : ""),
        placed_(placeItems(lines_, parseSource(sourceText))),
        index_(placed_),
        fresh_(std::move(fresh)) {
    result_.notes = fresh_.fitted.notes;
  }

  Merged merge(bool deleteMissing) {
    const std::vector<SourceItem>& fitted = fresh_.fitted.items;
    matches_ = matchItems(index_, fitted, fresh_.madeFrom);
    planUpdates();
    for (size_t f = 0; f < fitted.size(); ++f) {
      if (matches_[f])
        update(f);
      else
        add(f);
    }
    takeMissing(deleteMissing);
    // What was worked out of the items is written into the blocks by now: the new source is
    // put together without it.
    for (auto& p : placed_) p.item = {};
    fresh_.fitted = {};
    updates_.clear();
    result_.source = assembled();
    return std::move(result_);
  }

 private:
  // What each contact makes of its item, and whether that moves the item to a ZIP it did not
  // have. An item that moves, like a new one, must leave every state's items together: it is
  // judged against the items that stay where they are, with what the merge makes of them (not
  // against its own old ZIP), and against those that joined before it. The same contacts
  // merged again so find each item where this merge puts it.
  void planUpdates() {
    const std::vector<SourceItem>& fitted = fresh_.fitted.items;
    updates_.resize(fitted.size());
    moves_.assign(fitted.size(), false);
    for (const auto& p : placed_)
      if (!p.taken) states_.add(p.item);
    for (size_t f = 0; f < fitted.size(); ++f) {
      if (!matches_[f]) continue;
      const SourceItem& old = matches_[f]->item;
      Conflicts conflicts;
      SourceItem u = updated(*matches_[f], fitted[f], fresh_.madeFrom[f]->categories, conflicts);
      matches_[f]->base.reset();  // the common ancestor of this update, made now
      for (auto& c : conflicts) result_.notes.push_back({fitted[f].line, old.name, std::move(c)});
      moves_[f] = u.isUs() && !(old.isUs() && old.state == u.state && old.zip == u.zip);
      if (!moves_[f]) states_.add(u);
      // An item the contact leaves as it is (the most, merging a book again) is kept once.
      if (!sameItem(old, u)) updates_[f] = std::make_unique<SourceItem>(std::move(u));
    }
    // Those of items no contact took were worked out while matching.
    for (const auto& p : placed_) p.base.reset();
  }

  // A contact no item matched, added at the end after the comments that say where it came
  // from and what fitting it changed.
  void add(size_t f) {
    const SourceItem& fresh = fresh_.fitted.items[f];
    SourceItem added = fresh;
    std::vector<std::string> told;
    if (!states_.fits(added)) {
      told.push_back(filedUnderUnitedStates(added));
      result_.notes.push_back({fresh.line, added.name, told.back()});
    }
    states_.add(added);
    appended_.push_back(cr_);
    const auto [file, lineInFile] = book_.fileAndLine(fresh.line);
    appended_.push_back("# from line " + std::to_string(lineInFile) + " of " + printable(file) +
                        cr_);
    // The notes are in line order: an item's are found without going through all of them.
    const std::vector<ImportNote>& notes = fresh_.fitted.notes;
    auto n = std::lower_bound(notes.begin(), notes.end(), fresh.line,
                              [](const ImportNote& note, int line) { return note.line < line; });
    for (; n != notes.end() && n->line == fresh.line; ++n)
      if (n->name == fresh.name) appended_.push_back("# " + printable(n->message) + cr_);
    for (const auto& t : told) appended_.push_back("# " + t + cr_);
    for (auto& l : itemBlock(added, recordLines(added), cr_)) appended_.push_back(std::move(l));
    result_.contacts.push_back({MergedContact::kAdded, fresh.line, fresh.name, ""});
  }

  // The item a contact matched, updated where it stands; told up to date where nothing of it
  // or of its card changed.
  void update(size_t f) {
    const SourceItem& fresh = fresh_.fitted.items[f];
    const MergeBook::Facts& contact = *fresh_.madeFrom[f];
    PlacedItem* match = matches_[f];
    SourceItem u = updates_[f] ? std::move(*updates_[f]) : withoutCard(match->item);
    // A move into another state's ZIP codes is filed as the import files it.
    bool filed = false;
    if (moves_[f]) {
      if (!states_.fits(u)) {
        result_.notes.push_back({fresh.line, u.name, filedUnderUnitedStates(u)});
        filed = true;
      }
      states_.add(u);
    }
    u.uid = !contact.uid.empty() ? contact.uid : match->item.uid;
    u.card = fresh.card;
    std::string what = changes(match->item, u);
    // What the item cannot hold may have changed too: the card kept beside it is replaced,
    // so that the exports give the address book's newest back.
    if (what.empty() && u.card != match->item.card) what = cardChanges(match->item.card, u.card);
    if (what.empty()) {
      result_.contacts.push_back({MergedContact::kUpToDate, fresh.line, fresh.name, ""});
      return;
    }
    // The record now names what came from this contact.
    SourceItem fromContact = fresh;
    fromContact.keywords.clear();
    for (const auto& k : fresh.keywords)
      if (std::find(u.keywords.begin(), u.keywords.end(), k) != u.keywords.end())
        fromContact.keywords.push_back(k);
    if (filed) filedUnderUnitedStates(fromContact);  // its location line came from it too
    replaced_[match->first] = updatedBlock(lines_, match->first, match->last, match->item, u,
                                           recordLines(fromContact), cr_);
    for (size_t i : match->recordAt) dropped_.insert(i);
    result_.contacts.push_back({MergedContact::kUpdated, fresh.line, u.name, what});
    match->item = std::move(u);
  }

  // Items an address book gave (they have a record) that this one no longer holds: told,
  // and taken out when asked, with the comments above them.
  void takeMissing(bool deleteMissing) {
    for (const auto& p : placed_) {
      result_.itemsLeft += p.taken ? 0 : 1;
      if (p.taken || (!p.recorded && p.item.card.empty())) continue;
      result_.missing.push_back({p.item.line, p.item.name});
      if (!deleteMissing) continue;
      size_t from = p.first;
      while (from > 0 && !lines_[from - 1].empty() && lines_[from - 1][0] == '#') --from;
      if (from > 0 && withoutCr(lines_[from - 1]).empty()) --from;
      for (size_t i = from; i <= p.last; ++i) dropped_.insert(i);
    }
  }

  // The old source's lines, less those dropped, the updated items' blocks in place of their
  // old ones, and the added items at the end.
  std::string assembled() const {
    std::map<size_t, size_t> lastOf;
    for (const auto& p : placed_) lastOf[p.first] = p.last;
    const bool endsInNewline = !sourceText_.empty() && sourceText_.back() == '\n';
    std::string out;
    out.reserve(sourceText_.size() + 1024);
    for (size_t i = 0; i < lines_.size(); ++i) {
      if (dropped_.count(i)) continue;
      const auto r = replaced_.find(i);
      if (r == replaced_.end()) {
        out += lines_[i];
        if (i + 1 < lines_.size() || endsInNewline) out += '\n';
        continue;
      }
      for (const auto& l : r->second) out += l + '\n';
      i = lastOf.at(i);  // the old item's lines up to its "end" give way
    }
    if (!appended_.empty() && !out.empty() && out.back() != '\n') out += '\n';
    for (const auto& l : appended_) out += l + '\n';
    return out;
  }

  std::string_view sourceText_;
  const ContactBook& book_;
  const Lines lines_;  // the source's, pointing into its text
  const std::string cr_;
  std::vector<PlacedItem> placed_;
  ItemIndex index_;
  MergeBook fresh_;
  std::vector<PlacedItem*> matches_;  // the item each fitted one updates, or none
  // What the merge makes of each matched item; none where it stays as it is.
  std::vector<std::unique_ptr<SourceItem>> updates_;
  std::vector<bool> moves_;  // whether that moves it to a ZIP it did not have
  StateRanges states_;
  Merged result_;
  // Replacements by the line of "item": the new lines for the item and its record.
  std::map<size_t, std::vector<std::string>> replaced_;
  std::set<size_t> dropped_;  // old record lines, and the items taken out
  std::vector<std::string> appended_;
};

}  // namespace

std::vector<const Contact*> contactsOf(const Imported& fitted, const std::vector<Contact>& contacts,
                                       const std::string& keyword) {
  std::multimap<int, size_t> byLine;
  for (size_t i = 0; i < contacts.size(); ++i) byLine.emplace(contacts[i].line, i);
  std::vector<bool> used(contacts.size(), false);
  std::vector<const Contact*> out;
  for (const SourceItem& item : fitted.items) {
    const auto [from, to] = byLine.equal_range(item.line);
    size_t chosen = contacts.size();
    for (auto c = from; c != to; ++c) {
      if (used[c->second]) continue;
      if (chosen == contacts.size()) chosen = c->second;
      if (std::next(from) == to) break;  // the only one
      const Imported alone = fitContacts({contacts[c->second]}, keyword);
      if (!alone.items.empty() && alone.items.front().name == item.name) {
        chosen = c->second;
        break;
      }
    }
    // Every one taken: fitting made two items of one contact. (Every item has its contact's
    // line, so the range is never empty.)
    if (chosen == contacts.size()) chosen = from != to ? from->second : 0;
    used[chosen] = true;
    out.push_back(&contacts[chosen]);
  }
  return out;
}

std::vector<std::string> contactRecord(const SourceItem& item) { return recordLines(item); }

void MergeBook::add(Contact&& contact) {
  Facts& facts = facts_.emplace_back();
  facts.uid = contact.uid;
  facts.categories = !contact.categories.empty();
  bool changed = false;
  if (!contact.addresses.empty())
    facts.postalCode = storableText(contact.addresses.front().postalCode, changed);
  // Each contact fitted on its own: whether its state can stay together is a question of
  // the whole source (SourceMerge), not of the book alone.
  std::vector<Contact> one;
  one.push_back(std::move(contact));
  Imported fitted1 = fitContacts(std::move(one), keyword_);
  for (auto& n : fitted1.notes) fitted.notes.push_back(std::move(n));
  for (auto& it : fitted1.items) made_.emplace_back(std::move(it), &facts);
}

void MergeBook::finish() {
  std::stable_sort(made_.begin(), made_.end(),
                   [](const auto& a, const auto& b) { return storedBefore(a.first, b.first); });
  for (auto& [item, facts] : made_) {
    fitted.items.push_back(std::move(item));
    madeFrom.push_back(facts);
  }
  made_ = {};
  std::stable_sort(fitted.notes.begin(), fitted.notes.end(),
                   [](const ImportNote& a, const ImportNote& b) { return a.line < b.line; });
}

Merged mergeContacts(std::string_view sourceText, const ContactBook& places, MergeBook&& book,
                     bool deleteMissing) {
  return SourceMerge(sourceText, places, std::move(book)).merge(deleteMissing);
}

Merged mergeContacts(std::string_view sourceText, const ContactBook& book,
                     const std::string& keyword, bool deleteMissing) {
  MergeBook fitted(keyword);
  for (const Contact& c : book.contacts) fitted.add(Contact(c));
  fitted.finish();
  return mergeContacts(sourceText, book, std::move(fitted), deleteMissing);
}

}  // namespace kvmr::tool
