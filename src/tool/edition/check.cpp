// Finding damage in an edition: files that disagree with their format, with each other or
// with the carried tables. Reads only through the store's readers and never trusts a value
// read from a file before it has been checked.

#include "tool/edition/check.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "store/errors.hpp"
#include "store/expansion.hpp"
#include "text/ascii.hpp"
#include "text/cp437.hpp"
#include "tool/edition/opened_edition.hpp"

namespace kvmr::tool {

namespace {

// A damaged file can repeat one fault thousands of times: each kind is told a few times
// and then counted.
class Damages {
 public:
  void add(const std::string& kind, std::string text) {
    if (++seen_[kind] <= kPerKind) list_.push_back(std::move(text));
  }
  std::vector<std::string> result() const {
    std::vector<std::string> out = list_;
    for (const auto& [kind, n] : seen_)
      if (n > kPerKind)
        out.push_back("... and " + std::to_string(n - kPerKind) + " more of: " + kind);
    return out;
  }
  int seen(const std::string& kind) const {
    const auto it = seen_.find(kind);
    return it == seen_.end() ? 0 : it->second;
  }
  // A finding that sums up others, told before them.
  void addFirst(std::string text) { list_.insert(list_.begin(), std::move(text)); }
  // Every finding, those only counted included.
  long count() const {
    long n = static_cast<long>(list_.size());
    for (const auto& [kind, k] : seen_) n += std::max(0, k - kPerKind);
    return n;
  }

 private:
  static constexpr int kPerKind = 10;
  std::vector<std::string> list_;
  std::map<std::string, int> seen_;
};

std::string str(long n) { return std::to_string(n); }
// Texts from the files go into the report as UTF-8, long ones shortened.
std::string inQuotes(const std::string& s) {
  constexpr size_t kShown = 40;
  const std::string shown = s.size() > kShown ? s.substr(0, kShown) : s;
  return "\"" + cp437ToUtf8(shown) + (s.size() > kShown ? "\"..." : "\"");
}

// "CITY, ST 01234" (or ZIP+4) at the end of an address: the state and the ZIP's digits.
bool usLocation(const std::string& line, std::string& state, std::string& zip) {
  const size_t comma = line.rfind(", ");
  if (comma == std::string::npos) return false;
  const std::string tail = line.substr(comma + 2);
  if (tail.size() != 8 && tail.size() != 13) return false;
  if (!isCapital(tail[0]) || !isCapital(tail[1]) || tail[2] != ' ') return false;
  for (size_t i = 3; i < 8; ++i)
    if (!isDigit(tail[i])) return false;
  state = tail.substr(0, 2);
  zip = tail.substr(3, 5);
  return true;
}

// The words of a text's last block, which names its keywords.
std::set<std::string> namedKeywords(const std::string& text) {
  std::set<std::string> named;
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) return named;
  std::string word;
  for (char c : text.substr(colon + 1) + " ") {
    if (c == ' ' || c == '*') {
      if (!word.empty()) named.insert(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return named;
}

// The last display line of a text's first block, where its address ends.
std::string locationLine(const std::string& text) {
  const std::vector<std::string> lines = allDisplayLines(text.substr(0, text.find(':')));
  return lines.empty() ? "" : lines.back();
}

class Checker {
 public:
  Checker(const std::string& dir, const CarriedEdition& carried) : dir_(dir), carried_(carried) {}

  std::vector<std::string> run() {
    if (!filesPresent()) return report();
    std::vector<std::string> tableProblems;
    try {
      openEdition(dir_, carried_, e_, tableProblems, Misfits::kReported);
    } catch (const RuntimeError& error) {
      d_.add("open", error.what());
      return report();
    }
    for (const auto& p : tableProblems) d_.add("tables", p);
    n_ = e_.store.itemCount;
    lengths();
    if (n_ == 0) return report();
    pairTable();
    pointers();
    items();
    namePointers();
    if (e_.tablesLoaded) {
      keywords();
      geo();
      namePrefixes();
    }
    belongTogether();
    return report();
  }

 private:
  // A file that is there but cannot be reached is not called missing: the reason is what
  // the reader has to mend.
  bool filesPresent() {
    bool all = true;
    for (const char* name : {"KVMR.CDB", "KVMR.RP", "KVMR.KP", "KVMR.NP"}) {
      std::error_code ec;
      const auto status = std::filesystem::status(std::filesystem::path(dir_) / name, ec);
      std::string problem;
      if (ec && ec != std::errc::no_such_file_or_directory)
        problem = " cannot be reached: " + ec.message();
      else if (!std::filesystem::exists(status))
        problem = " is missing";
      else if (!std::filesystem::is_regular_file(status))
        problem = " is not a regular file";
      if (!problem.empty()) {
        d_.add("missing", name + problem);
        all = false;
      }
    }
    return all;
  }

  // Tables that point past the files, or counts that do not fit the rows, are what files
  // copied from two editions look like: say so in as many words, before the details.
  void belongTogether() {
    int outside = 0;
    for (const char* kind :
         {"tables", "keyword item", "group", "group end", "geo range", "prefix range"})
      outside += d_.seen(kind);
    if (outside == 0) return;
    d_.addFirst(
        "the carried tables (tables.txt, pairs.bin, counts.txt) and the database files "
        "cannot belong together: " +
        str(outside) + " of the tables' counts or pointers do not fit the files " +
        "(were files copied from two editions?)");
  }

  void lengths() {
    const long rp = e_.store.files.recordPointerFileLength();
    const long np = e_.store.files.namePointerFileLength();
    const long kp = e_.store.files.keywordPointerFileLength();
    if (rp % 4 != 0) d_.add("length", "KVMR.RP is " + str(rp) + " bytes long, not a multiple of 4");
    if (n_ == 0) d_.add("length", "KVMR.RP holds no item");
    if (e_.store.dataFileLength > kMaxDataFileLength)
      d_.add("length", "KVMR.CDB is " + str(e_.store.dataFileLength) +
                           " bytes long; at most 16,777,216 can be addressed");
    if (np != 2L * n_)
      d_.add("length",
             "KVMR.NP is " + str(np) + " bytes long; " + str(n_) + " items need " + str(2L * n_));
    if (kp % 2 != 0) d_.add("length", "KVMR.KP is " + str(kp) + " bytes long, an odd number");
  }

  void pairTable() {
    if (!e_.pairsLoaded) return;
    const std::string_view bytes = carried_.pairs;
    if (bytes.size() != 3 * kPairCount)
      d_.add("pairs",
             "the pair table is " + str(static_cast<long>(bytes.size())) + " bytes long, not 396");
    std::set<std::string> seen;
    for (int i = 1; i <= kPairCount; ++i) {
      const auto code = static_cast<unsigned char>(bytes[static_cast<size_t>(3 * i - 3)]);
      const std::string pair(e_.store.pairs[static_cast<size_t>(i - 1)].data(), 2);
      if (code != kFirstPairCode + i - 1)
        d_.add("pair code", "pair table entry " + str(i) + " has code byte " + str(code) +
                                ", not " + str(kFirstPairCode + i - 1));
      for (char c : pair)
        if (c < 32 || c > 89)
          d_.add("pair character", "pair table entry " + str(i) + " holds character " +
                                       str(static_cast<unsigned char>(c)) +
                                       " (pairs hold characters 32 to 89)");
      if (!seen.insert(pair).second)
        d_.add("pair twice", "pair table entry " + str(i) + " repeats the pair " + inQuotes(pair));
    }
  }

  void pointers() {
    const std::vector<std::int32_t> records = e_.store.files.readRecordPointers(1, n_);
    rp_.assign(1, 0);
    rp_.insert(rp_.end(), records.begin(), records.end());
    rp_.push_back(e_.store.dataFileLength + 1);
    readable_.assign(static_cast<size_t>(n_) + 1, true);
    if (rp_[1] != 1)
      d_.add("first pointer", "record 1 of KVMR.RP is " + str(rp_[1]) +
                                  ", not 1: the data file must begin with item 1");
    for (int i = 1; i <= n_; ++i) {
      const long s = rp_[static_cast<size_t>(i)];
      const long next = rp_[static_cast<size_t>(i) + 1];
      bool ok = true;
      if (s < 1 || s > e_.store.dataFileLength + 1) {
        d_.add("pointer range", "record " + str(i) + " of KVMR.RP points to byte " + str(s) +
                                    ", outside 1 to " + str(e_.store.dataFileLength + 1));
        ok = false;
      } else if (next < s) {  // never for the last item: its end is the data file's
        d_.add("pointer order", "record " + str(i + 1) + " of KVMR.RP (" + str(next) +
                                    ") is below record " + str(i) + " (" + str(s) + ")");
        ok = false;
      } else if (next - s > kMaxStoredTextLength) {
        d_.add("stored length", "item " + str(i) + " is " + str(next - s) +
                                    " bytes long; at most 32,767 can be read");
        ok = false;
      }
      readable_[static_cast<size_t>(i)] = ok;
    }
  }

  void items() {
    texts_.assign(static_cast<size_t>(n_) + 1, "");
    names_.assign(static_cast<size_t>(n_) + 1, "");
    if (!e_.pairsLoaded) {
      std::fill(readable_.begin() + 1, readable_.end(), false);
      return;
    }
    for (int i = 1; i <= n_; ++i) {
      if (!readable_[static_cast<size_t>(i)]) continue;
      std::string text, stored;
      try {
        stored = readStoredText(e_.store, i);
        text = expandText(stored, e_.store.pairs);
      } catch (const RuntimeError& error) {
        d_.add("unreadable", "item " + str(i) + " cannot be read: " + error.what());
        readable_[static_cast<size_t>(i)] = false;
        continue;
      }
      for (char ch : stored) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 255) {
          d_.add("byte 255", "item " + str(i) + " holds byte 255, which stands for nothing");
          break;
        }
        if (c < 32) {
          d_.add("control", "item " + str(i) + " holds control character " + str(c));
          break;
        }
      }
      const long lines = static_cast<long>(allDisplayLines(text).size());
      if (lines > kItemLinesCapacity)
        d_.add("lines", "item " + str(i) + " shows " + str(lines) + " lines; at most 99 are kept");
      names_[static_cast<size_t>(i)] = extractName(text);
      texts_[static_cast<size_t>(i)] = std::move(text);
    }
  }

  void namePointers() {
    const long records = e_.store.files.namePointerFileLength() / 2;
    std::vector<int> at(static_cast<size_t>(n_) + 1, 0);  // name position of each item
    int previous = 0;
    for (int p = 1; p <= n_ && p <= records; ++p) {
      const int k = e_.store.files.readNamePointer(p);
      if (!isItem(k, "name range", "name position " + str(p) + " holds item ")) {
        previous = 0;
        continue;
      }
      if (at[static_cast<size_t>(k)] != 0) {
        d_.add("name twice", "item " + str(k) + " stands at name positions " +
                                 str(at[static_cast<size_t>(k)]) + " and " + str(p));
      } else {
        at[static_cast<size_t>(k)] = p;
      }
      if (previous != 0 && readable_[static_cast<size_t>(previous)] &&
          readable_[static_cast<size_t>(k)] &&
          sortsBefore(names_[static_cast<size_t>(k)], names_[static_cast<size_t>(previous)]))
        d_.add("name order", "name position " + str(p) + " (" +
                                 inQuotes(names_[static_cast<size_t>(k)]) +
                                 ") sorts before position " + str(p - 1) + " (" +
                                 inQuotes(names_[static_cast<size_t>(previous)]) + ")");
      previous = k;
    }
    for (int k = 1; k <= n_; ++k)
      if (at[static_cast<size_t>(k)] == 0)
        d_.add("no name position", "item " + str(k) + " has no name position in KVMR.NP");
  }

  // Each item and the keywords it is filed under.
  using Filed = std::map<int, std::set<std::string>>;

  // KeywordTable and its groups in KVMR.KP, then every item against the keywords its text
  // names.
  void keywords() {
    Filed filed = keywordGroups();
    keywordFiling(filed);
  }

  // Every keyword row with its group; the groups follow each other from record 1 to the end
  // of KVMR.KP.
  Filed keywordGroups() {
    const Tables& t = e_.store.tables;
    long expectedGroup = 1;
    Filed filed;
    for (int row = 1; row <= t.keywordCount(); ++row) keywordRow(row, expectedGroup, filed);
    const long records = e_.store.files.keywordPointerFileLength() / 2;
    if (expectedGroup - 1 != records)
      d_.add("group end", "the keyword groups take records 1 to " + str(expectedGroup - 1) +
                              " but KVMR.KP holds " + str(records));
    return filed;
  }

  // The row's text and order, where its group begins, and the items it names.
  void keywordRow(int row, long& expectedGroup, Filed& filed) {
    const Tables& t = e_.store.tables;
    const KeywordRow& k = t.keyword(row);
    const std::string who = "keyword " + inQuotes(k.keyword);
    if (k.keyword.empty()) d_.add("keyword text", "keyword row " + str(row) + " is empty");
    if (row > 1 && !sortsBefore(t.keyword(row - 1).keyword, k.keyword))
      d_.add("keyword order", who + " (row " + str(row) + ") does not sort after " +
                                  inQuotes(t.keyword(row - 1).keyword));
    if (k.rest > 0 && k.rest != expectedGroup)
      d_.add("group start", who + " has its group at record " + str(k.rest) +
                                "; the groups before it end at record " + str(expectedGroup - 1));
    std::string problem;
    const std::vector<int> list = keywordItems(e_, row, problem);
    if (!problem.empty()) d_.add("group", who + ": " + problem);
    if (k.rest > 0) expectedGroup = k.rest + static_cast<long>(list.size()) - 1;
    for (size_t i = 0; i < list.size(); ++i) {
      const int item = list[i];
      if (!isItem(item, "keyword item", who + " names item ")) continue;
      if (i > 0 && item <= list[i - 1])
        d_.add("keyword item order",
               who + " lists item " + str(item) + " after item " + str(list[i - 1]));
      filed[item].insert(k.keyword);
    }
  }

  // Only the table's keywords count as named: a word no row holds has no group to be
  // missing from.
  void keywordFiling(Filed& filed) {
    const Tables& t = e_.store.tables;
    std::set<std::string> known;
    for (int row = 1; row <= t.keywordCount(); ++row) known.insert(t.keyword(row).keyword);
    for (int i = 1; i <= n_; ++i) {
      if (!readable_[static_cast<size_t>(i)]) continue;
      const std::set<std::string> named = namedKeywords(texts_[static_cast<size_t>(i)]);
      const auto& under = filed[i];
      for (const auto& w : named)
        if (known.count(w) && !under.count(w))
          d_.add("keyword filing",
                 "item " + str(i) + " names keyword " + inQuotes(w) + " but is not filed under it");
      for (const auto& w : under)
        if (!named.count(w))
          d_.add("keyword filing", "item " + str(i) + " is filed under " + inQuotes(w) +
                                       " but its keywords do not name it");
    }
  }

  // GeoTable's rows, what they cover, and every item's address against its row.
  void geo() {
    geoRows();
    geoCover();
    geoAddresses();
  }

  // What the geo rows above the one being checked were.
  struct GeoSeen {
    std::set<std::string> codes;
    bool countries = false;
    std::string state;  // the last state row's code
  };

  void geoRows() {
    GeoSeen seen;
    for (int row = 1; row <= e_.store.tables.geoEntryCount(); ++row) geoRow(row, seen);
  }

  // A row begins within the items and not before the row above; its kind keeps the order:
  // each state with its SCFs, then the countries in ascending order.
  void geoRow(int row, GeoSeen& seen) {
    const Tables& t = e_.store.tables;
    const int rows = t.geoEntryCount();
    const GeoRow& g = t.geoRow(row);
    const std::string who = "geo row " + str(row) + " " + inQuotes(g.code);
    isItem(g.firstItem, "geo range", who + " begins at item ");
    if (row > 1 && g.firstItem < t.geoRow(row - 1).firstItem)
      d_.add("geo order",
             who + " begins at item " + str(g.firstItem) + ", before the row above it");
    if (!seen.codes.insert(g.code).second) d_.add("geo twice", who + " appears twice");
    if (isStateCode(g.code)) {
      if (seen.countries) d_.add("geo kinds", who + ": a state after the countries");
      // A state without SCF rows counts all its items itself (a large edition's states
      // give theirs up to fit the table); one with SCF rows begins with the first.
      if (row < rows && isScfCode(t.geoRow(row + 1).code) &&
          t.geoRow(row + 1).firstItem != g.firstItem)
        d_.add("geo state", who + " is not followed by an SCF row with the same first item");
      seen.state = g.code;
    } else if (isScfCode(g.code)) {
      if (seen.countries || seen.state.empty())
        d_.add("geo kinds", who + ": an SCF outside a state");
      if (!std::all_of(g.code.begin(), g.code.end(), isDigit))
        d_.add("geo code", who + " is an SCF code that is not 3 digits");
    } else if (isCountryCode(g.code)) {
      if (seen.countries && row > 1 && !sortsBefore(t.geoRow(row - 1).code, g.code))
        d_.add("geo order", who + " does not sort after the country above it");
      seen.countries = true;
    } else {
      d_.add("geo code", who + " is no location (codes have 2, 3 or more characters)");
    }
  }

  // The rows cover the items from the first up to the first without an address, which
  // follows them.
  void geoCover() {
    const Tables& t = e_.store.tables;
    const int rows = t.geoEntryCount();
    const int fna = t.firstNonAddressItem;
    if (rows > 0 && t.geoRow(1).firstItem > 1 && (fna == 0 || fna > 1))
      d_.add("geo cover",
             "items 1 to " + str(t.geoRow(1).firstItem - 1) + " come before the first geo row");
    if (fna == 0) return;
    if (!isItem(fna, "geo range", "the first item without an address is ")) return;
    if (rows > 0 && fna <= t.geoRow(rows).firstItem)
      d_.add("geo order",
             "the first item without an address (" + str(fna) + ") is not after the last geo row");
  }

  // Each item's address agrees with the row it is filed under: an SCF row's state and ZIP
  // prefix, or a country row's country.
  void geoAddresses() {
    const Tables& t = e_.store.tables;
    const int rows = t.geoEntryCount();
    const int fna = t.firstNonAddressItem;
    int row = 0;
    std::string rowState;
    for (int i = 1; i <= n_; ++i) {
      if (fna != 0 && i >= fna) break;
      while (row < rows && t.geoRow(row + 1).firstItem <= i) {
        ++row;
        if (isStateCode(t.geoRow(row).code)) rowState = t.geoRow(row).code;
      }
      if (row == 0 || !readable_[static_cast<size_t>(i)]) continue;
      const std::string& code = t.geoRow(row).code;
      const std::string last = locationLine(texts_[static_cast<size_t>(i)]);
      std::string filedAs;
      bool agrees = true;
      if (isScfCode(code)) {
        std::string st, zip;
        filedAs = rowState + " " + code;
        agrees = usLocation(last, st, zip) && st == rowState && zip.substr(0, 3) == code;
      } else if (isStateCode(code)) {
        std::string st, zip;
        filedAs = code;
        agrees = usLocation(last, st, zip) && st == code;
      } else if (isCountryCode(code)) {
        filedAs = code;
        agrees = last == code;
      }
      if (!agrees)
        d_.add("geo address", "item " + str(i) + " is filed under " + inQuotes(filedAs) +
                                  " but its address ends in " + inQuotes(last));
    }
  }

  void namePrefixes() {
    const Tables& t = e_.store.tables;
    // Where a name could not be read, positions cannot be told.
    if (std::find(readable_.begin() + 1, readable_.end(), false) != readable_.end()) return;
    // Names in ascending order, whatever KVMR.NP says, to find where each key begins.
    std::vector<std::string> sorted(names_.begin() + 1, names_.end());
    std::sort(sorted.begin(), sorted.end(),
              [](const std::string& a, const std::string& b) { return sortsBefore(a, b); });
    const int loaded = t.namePrefixCount();
    for (int row = 1; row <= loaded; ++row) {
      const NamePrefixRow& r = t.namePrefix(row);
      const std::string who = "name prefix " + inQuotes(r.key);
      if (row > 1 && !sortsBefore(t.namePrefix(row - 1).key, r.key))
        d_.add("prefix order", who + " (row " + str(row) + ") does not sort after " +
                                   inQuotes(t.namePrefix(row - 1).key));
      if (!isItem(r.position, "prefix range", who + " has position ")) continue;
      if (row == loaded) continue;  // its position is itemCount by definition
      const long expected = std::lower_bound(sorted.begin(), sorted.end(), r.key,
                                             [](const std::string& a, const std::string& b) {
                                               return sortsBefore(a, b);
                                             }) -
                            sorted.begin() + 1;
      if (r.position != expected)
        d_.add("prefix position", who + " has position " + str(r.position) +
                                      "; the first name not before it is at " + str(expected));
    }
  }

  // Whether `k` is an item number; when it is not, tells so after `what`.
  bool isItem(long k, const std::string& kind, const std::string& what) {
    if (k >= 1 && k <= n_) return true;
    d_.add(kind, what + str(k) + ", outside 1 to " + str(n_));
    return false;
  }

  std::vector<std::string> report() {
    findings_ = d_.count();
    return d_.result();
  }

 public:
  long findings_ = 0;

 private:
  std::string dir_;
  const CarriedEdition& carried_;
  OpenedEdition e_;
  Damages d_;
  int n_ = 0;
  std::vector<long> rp_;
  std::vector<bool> readable_;
  std::vector<std::string> texts_, names_;
};

}  // namespace

std::vector<std::string> checkEdition(const std::string& dir, const CarriedEdition& carried,
                                      long* findings) {
  try {
    Checker checker(dir, carried);
    std::vector<std::string> told = checker.run();
    if (findings) *findings = checker.findings_;
    return told;
  } catch (const std::exception& error) {
    if (findings) *findings = 1;
    return {std::string("the check stopped: ") + error.what()};
  }
}

}  // namespace kvmr::tool
