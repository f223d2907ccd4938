#include "store/stamp.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "store/digest.hpp"
#include "store/errors.hpp"
#include "store/expansion.hpp"

namespace kvmr {

namespace {

struct StampLine {
  std::string name;
  long long size = 0;
  std::string digest;
};

// Lower-case hex only, since digests are later compared as plain strings.
bool isDigest(std::string_view d) {
  return d.size() == 64 && d.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// NAME SIZE DIGEST lines; false at the first that is not one.
bool parseStamp(std::string_view text, std::vector<StampLine>& lines, int& bad) {
  int number = 0;
  while (!text.empty()) {
    // Blank lines are counted although they are skipped, so `bad` is the line number an editor
    // would show.
    ++number;
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    // The last line may lack its line end; then end + 1 would lie past the text, and remove_prefix
    // must not go beyond it.
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.empty()) continue;
    // Without a first space the second search starts at npos and finds nothing; npos + 1 would
    // wrap to 0. For "KVMR.RP 400 DIGEST", a is 7 and b is 11, so the size is the 3 characters
    // from 8. A further space lands in the digest and fails isDigest.
    const size_t a = line.find(' '), b = line.find(' ', a == line.npos ? a : a + 1);
    if (a == line.npos || b == line.npos) return bad = number, false;
    StampLine s{std::string(line.substr(0, a)), 0, std::string(line.substr(b + 1))};
    const std::string_view size = line.substr(a + 1, b - a - 1);
    // Twelve digits at most, so the sum built below cannot overflow a long long.
    if (size.empty() || size.size() > 12 ||
        size.find_first_not_of("0123456789") != std::string_view::npos || !isDigest(s.digest))
      return bad = number, false;
    for (char c : size) s.size = s.size * 10 + (c - '0');
    lines.push_back(std::move(s));
  }
  return true;
}

std::string str(long long n) { return std::to_string(n); }

// The rows of the carried block, each the fields between its commas, up to the end mark.
// Read once at every start-up: nothing of a row is copied. A row holds at most two numbers;
// a third only makes it malformed, and is counted as one.
struct CarriedRow {
  std::string_view text;
  long numbers[3] = {};
  size_t count = 0;
  bool wellFormed = false;
};

CarriedRow parseRow(std::string_view row) {
  CarriedRow r;
  if (row.size() < 2 || row.front() != '"') return r;
  const size_t close = row.find('"', 1);
  if (close == std::string_view::npos) return r;
  r.text = row.substr(1, close - 1);
  std::string_view rest = row.substr(close + 1);
  while (!rest.empty()) {
    if (rest.front() != ',') return r;
    rest.remove_prefix(1);
    size_t i = 0;
    const bool negative = i < rest.size() && rest[i] == '-';
    if (negative) ++i;
    const size_t digits = i;
    long v = 0;
    while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9' && i - digits < 9)
      v = v * 10 + (rest[i++] - '0');
    if (i == digits || (i < rest.size() && rest[i] != ',')) return r;
    r.numbers[r.count < 3 ? r.count : 2] = negative ? -v : v;
    if (r.count < 3) ++r.count;
    rest.remove_prefix(i);
  }
  r.wellFormed = true;
  return r;
}

// The rows of the carried block one at a time, so that no list of them all is ever held:
// takes the next row off the front of `block` into `row` and says whether there was one;
// `ended` is set when the end mark is met.
bool nextCarriedRow(std::string_view& block, std::string_view& row, bool& ended) {
  while (!block.empty()) {
    if (block.front() == '\x1a') {
      ended = true;
      return false;
    }
    if (block.front() == '\n') {  // a line end written as CR LF
      block.remove_prefix(1);
      continue;
    }
    // The line's end, then an end mark before it: find_first_of would look each byte up in
    // the set with a call of its own.
    size_t end = std::min(block.find('\r'), block.size());
    end = std::min(block.substr(0, end).find('\x1a'), end);
    row = block.substr(0, end);
    block.remove_prefix(end < block.size() && block[end] == '\r' ? end + 1 : end);
    return true;
  }
  return false;
}

// Tables of another edition can fit the files' sizes and counts: a few rows of each kind,
// spread over the table, are compared with the items they name, which costs a few reads.
void compareRowsWithItems(const CarriedEdition& c, Store& store, std::vector<std::string>& out);

}  // namespace

std::vector<std::string> carriedRowProblems(const CarriedEdition& c, Store& store) {
  std::vector<std::string> problems;
  compareRowsWithItems(c, store, problems);
  return problems;
}

namespace {

// A row of the carried block that names an item, kept to be compared with it.
struct NamedRow {
  size_t number;
  std::string text;
  long item;
};

// The keyword rows and the geo rows of the block (the unnamed "." rows left out); false when a
// row is malformed or names nothing, and then nothing is compared.
bool namedRows(const CarriedEdition& c, std::vector<NamedRow>& keywordRows,
               std::vector<NamedRow>& geoRows) {
  std::string_view unread = c.tables, rowText;
  bool ended = false;
  for (size_t i = 0; nextCarriedRow(unread, rowText, ended); ++i) {
    const CarriedRow r = parseRow(rowText);
    if (!r.wellFormed || r.count == 0) return false;
    if (i < static_cast<size_t>(c.keywordCount))
      keywordRows.push_back({i + 1, std::string(r.text), r.numbers[0]});
    else if (i < static_cast<size_t>(c.keywordCount + c.geoEntryCount) && r.text != ".")
      geoRows.push_back({i + 1, std::string(r.text), r.numbers[0]});
  }
  return true;
}

std::vector<std::string_view> splitAt(std::string_view s, const char* separators) {
  std::vector<std::string_view> parts;
  for (size_t at = 0;;) {
    const size_t end = s.find_first_of(separators, at);
    parts.push_back(s.substr(at, end == std::string_view::npos ? s.npos : end - at));
    if (end == std::string_view::npos) return parts;
    at = end + 1;
  }
}

// Only items that read as items are compared: a damaged data file gives texts of no form,
// or empty ones, and the browser shows such items as they are; it is the tables of another
// edition when most of the items that read well disagree with them.
bool readsAsItem(const std::string& t) {
  return !t.empty() && t.find(':') != std::string::npos && t.front() != ':' &&
         std::all_of(t.begin(), t.end(), [](char ch) { return ch >= 32 && ch <= 122; });
}

// The keyword's first item carries it in its last block.
bool keywordFiled(const NamedRow& r, const std::string& t) {
  const size_t colon = t.rfind(':');
  if (colon == std::string::npos) return false;
  for (std::string_view word : splitAt(std::string_view(t).substr(colon + 1), "* "))
    if (word == r.text) return true;
  return false;
}

// The geo row's first item has its location line: the country, or the state and ZIP.
bool geoFiled(const NamedRow& r, const std::string& t) {
  const std::vector<std::string_view> lines =
      splitAt(std::string_view(t).substr(0, t.find(':')), "*");
  const std::string_view last = lines.back();
  if (isCountryCode(r.text)) return last == r.text;
  const size_t comma = last.rfind(", ");
  if (comma == std::string_view::npos || last.size() < comma + 10) return false;
  const std::string_view state = last.substr(comma + 2, 2), zip = last.substr(comma + 5);
  if (isStateCode(r.text)) return state == r.text;
  return zip.substr(0, 3) == r.text;
}

// A few rows spread over `rows` compared with their items by `filed`; told when most of the
// items that read disagree.
template <bool (*filed)(const NamedRow&, const std::string&)>
void compareSampled(const std::vector<NamedRow>& rows, Store& store, const PairTable& pairs,
                    std::vector<std::string>& out) {
  constexpr size_t kSampled = 6;
  const size_t step = std::max<size_t>(1, rows.size() / kSampled);
  int agree = 0, disagree = 0;
  const NamedRow* first = nullptr;
  for (size_t k = 0; k < rows.size(); k += step) {
    if (rows[k].item < 1 || rows[k].item > store.itemCount) continue;
    std::string t;
    try {
      t = expandText(readStoredText(store, static_cast<int>(rows[k].item)), pairs);
    } catch (const RuntimeError&) {
      continue;  // a damaged item is told where it is read
    }
    if (!readsAsItem(t)) continue;
    if (filed(rows[k], t)) {
      ++agree;
    } else {
      ++disagree;
      if (!first) first = &rows[k];
    }
  }
  if (first && disagree >= 2 && disagree > agree)
    out.push_back("tables.txt row " + str(static_cast<long long>(first->number)) + " (\"" +
                  first->text + "\") names item " + str(first->item) + ", which is not filed so (" +
                  str(disagree) + " of " + str(agree + disagree) +
                  " rows read disagree): the tables are another edition's");
}

void compareRowsWithItems(const CarriedEdition& c, Store& store, std::vector<std::string>& out) {
  if (c.pairs.size() != 3 * kPairCount) return;
  PairTable pairs;
  try {
    pairs = buildPairTable(c.pairs);
  } catch (const RuntimeError&) {
    return;  // told by the pair table's own load
  }
  std::vector<NamedRow> keywordRows, geoRows;
  if (!namedRows(c, keywordRows, geoRows)) return;
  compareSampled<keywordFiled>(keywordRows, store, pairs, out);
  compareSampled<geoFiled>(geoRows, store, pairs, out);
}

}  // namespace

// parseStamp must be able to read these lines back, so a name may not contain a space.
std::string writeStamp(const std::vector<std::pair<std::string, std::string_view>>& files) {
  std::string out;
  for (const auto& [name, bytes] : files)
    out += name + " " + str(static_cast<long long>(bytes.size())) + " " + sha256Hex(bytes) + "\n";
  return out;
}

bool stampedFile(const CarriedFolder& folder, std::string_view name, long long& size,
                 std::string& digest) {
  std::vector<StampLine> lines;
  int bad = 0;
  if (!folder.hasStamp || !parseStamp(folder.stamp, lines, bad)) return false;
  for (const auto& l : lines)
    if (l.name == name) {
      size = l.size;
      digest = l.digest;
      return true;
    }
  return false;
}

std::vector<std::string> stampProblems(const CarriedEdition& carried, const DatabaseFiles& files,
                                       FileDigest digestOf) {
  std::vector<std::string> problems;
  const CarriedFolder* folder = carried.folder;
  if (!folder || !folder->hasStamp) return problems;
  std::vector<StampLine> lines;
  int bad = 0;
  if (!parseStamp(folder->stamp, lines, bad)) {
    problems.push_back("stamp.txt line " + std::to_string(bad) +
                       " is not a file's name, size and digest");
    return problems;
  }
  struct Actual {
    const char* name;
    int descriptor;            // a database file: open, compared through it
    long long size;            //
    const std::string* bytes;  // a carried file: its bytes as read
    bool there;
  };
  const Actual actual[] = {
      {"KVMR.CDB", 0, files.dataFileLength(), nullptr, true},
      {"KVMR.RP", 1, files.recordPointerFileLength(), nullptr, true},
      {"KVMR.KP", 2, files.keywordPointerFileLength(), nullptr, true},
      {"KVMR.NP", 3, files.namePointerFileLength(), nullptr, true},
      {"tables.txt", -1, static_cast<long long>(folder->tables.size()), &folder->tables, true},
      {"pairs.bin", -1, static_cast<long long>(folder->pairs.size()), &folder->pairs, true},
      {"counts.txt", -1, static_cast<long long>(folder->counts.size()), &folder->counts, true},
      {"date.txt", -1, static_cast<long long>(folder->date.size()), &folder->date, folder->hasDate},
  };
  for (const Actual& a : actual) {
    const StampLine* line = nullptr;
    for (const auto& l : lines)
      if (l.name == a.name) line = &l;
    if (!line) {
      // Stamps made before the day was stamped name no date.txt: the day is then unchecked.
      if (a.there && a.name != std::string_view("date.txt"))
        problems.push_back(std::string(a.name) + " is not in the edition's stamp");
      continue;
    }
    if (!a.there) {
      problems.push_back(std::string(a.name) + " is missing; the stamp names it");
      continue;
    }
    if (a.size != line->size) {
      problems.push_back(std::string(a.name) + " is " + str(a.size) +
                         " bytes long; the stamp says " + str(line->size));
      continue;
    }
    if (a.bytes == nullptr && digestOf == nullptr) continue;
    const std::string digest =
        a.bytes ? sha256Hex(*a.bytes) : digestOf(files.descriptor(a.descriptor));
    if (digest != line->digest)
      problems.push_back(std::string(a.name) +
                         " is not the file the stamp names (its digest differs)");
  }
  for (const auto& l : lines) {
    bool known = false;
    for (const Actual& a : actual) known = known || l.name == a.name;
    for (const char* name : kToolOnlyFiles) known = known || l.name == name;
    if (!known)
      problems.push_back("the stamp names " + l.name + ", which is no file of an edition");
  }
  return problems;
}

std::vector<std::string> carriedTableProblems(const CarriedEdition& c, const Store& store) {
  std::vector<std::string> problems;
  const int n = store.itemCount;
  const long kpRecords = store.files.keywordPointerFileLength() / 2;
  auto tooMany = [&](int count, int capacity, const char* what) {
    if (count > capacity)
      problems.push_back("counts.txt counts " + str(count) + " " + what + "; at most " +
                         str(capacity) + " fit");
  };
  tooMany(c.keywordCount, kKeywordCapacity, "keyword rows");
  tooMany(c.geoEntryCount, kGeoCapacity, "geo rows");
  tooMany(c.namePrefixCount, kNamePrefixCapacity - 1, "name-prefix rows");
  if (c.pairs.size() != 3 * kPairCount)
    problems.push_back("pairs.bin is " + str(static_cast<long long>(c.pairs.size())) +
                       " bytes long; a pair table is 396");
  // An edition without items is told as such by its first read.
  if (n == 0) return problems;
  if (store.files.namePointerFileLength() != 2L * n)
    problems.push_back("KVMR.NP is " + str(store.files.namePointerFileLength()) +
                       " bytes long, not " + str(2L * n) + " (2 for each item of KVMR.RP)");
  bool ended = false;
  std::string_view unread = c.tables, rowText;
  long long rowCount = 0;
  while (nextCarriedRow(unread, rowText, ended)) ++rowCount;
  const long counted = static_cast<long>(c.keywordCount) + c.geoEntryCount + c.namePrefixCount;
  if (rowCount != counted || !ended) {
    problems.push_back("tables.txt holds " + str(rowCount) + " rows" +
                       (ended ? "" : " and no end mark") + "; counts.txt counts " + str(counted) +
                       " (" + str(c.keywordCount) + " keyword, " + str(c.geoEntryCount) +
                       " geo and " + str(c.namePrefixCount) + " name-prefix rows)");
    return problems;
  }
  auto isItem = [&](long k) { return k >= 1 && k <= n; };
  constexpr size_t kShown = 3;
  size_t told = 0;
  auto tell = [&](size_t row, const std::string& what) {
    if (told++ < kShown)
      problems.push_back("tables.txt row " + str(static_cast<long long>(row + 1)) + " " + what);
  };
  unread = c.tables;
  for (size_t i = 0; nextCarriedRow(unread, rowText, ended); ++i) {
    const CarriedRow r = parseRow(rowText);
    const bool keyword = i < static_cast<size_t>(c.keywordCount);
    const bool geo = !keyword && i < static_cast<size_t>(c.keywordCount + c.geoEntryCount);
    const size_t fields = keyword ? 2 : 1;
    const char* kind = keyword ? "a keyword row" : geo ? "a geo row" : "a name-prefix row";
    if (!r.wellFormed || r.count != fields) {
      tell(i, std::string("is not ") + kind + " (\"TEXT\"," + (keyword ? "ITEM,REST" : "NUMBER") +
                  ")");
      continue;
    }
    const long first = r.numbers[0];
    if (!isItem(first)) {
      tell(i, std::string("(") + kind + ") names item " + str(first) + ", outside 1 to " + str(n));
      continue;
    }
    if (keyword) {
      const long rest = r.numbers[1];
      if (rest < 0 && !isItem(-rest))
        tell(i, "(a keyword row) names a second item " + str(-rest) + ", outside 1 to " + str(n));
      if (rest > kpRecords)
        tell(i, "(a keyword row) has its group at record " + str(rest) +
                    " of KVMR.KP, which holds " + str(kpRecords));
    }
    if (geo && r.text == "." && i + 1 != static_cast<size_t>(c.keywordCount + c.geoEntryCount))
      tell(i, "(the geo row \".\") is not the last geo row");
  }
  if (told > kShown)
    problems.push_back("... and " + str(static_cast<long long>(told - kShown)) +
                       " more rows of tables.txt");
  return problems;
}

bool folderBeingWritten(const EditionFolder& folder) {
  const int fd = folder.openForLock();
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);  // lets a shared lock go at once
  return held;
}

bool folderBeingWritten(const std::string& dir) { return folderBeingWritten(EditionFolder(dir)); }

CommitState commitState(const EditionFolder& folder) {
  int error = 0;
  if (!folder.has(kCommitRecord, error) && !folder.has(kUndoRecord, error))
    return CommitState::kNone;
  return folderBeingWritten(folder) ? CommitState::kBeingReplaced : CommitState::kCutOff;
}

CommitState commitState(const std::string& dir) { return commitState(EditionFolder(dir)); }

std::string commitStateWords(const std::string& dir, CommitState state) {
  const std::string where = dir.empty() ? "." : dir;
  // Any state but kBeingReplaced gets the cut-off words, so callers must rule out kNone first.
  if (state == CommitState::kBeingReplaced)
    return "the edition in " + where +
           " is being replaced by kvmr-edition just now; try again when it has finished";
  return "the replacement of the edition in " + where +
         " was cut off (some of its files are old, some new); kvmr-edition check --repair " +
         where + ", or the next build into it, finishes it";
}

void requireWholeEdition(const EditionFolder& folder) {
  const CommitState state = commitState(folder);
  if (state != CommitState::kNone)
    throw RuntimeError(kPathFileAccessError, kAtOpenDatabase,
                       commitStateWords(folder.path(), state));
}

RuntimeError misfitError(const CarriedEdition& carried, const std::vector<std::string>& misfits) {
  const std::string dir = carried.folder ? carried.folder->dir : std::string();
  return RuntimeError(kIllegalFunctionCall, kAtLoadTables,
                      "the carried tables of " + (dir.empty() ? std::string(".") : dir) +
                          " do not belong to its database files: " + misfits.front());
}

}  // namespace kvmr
