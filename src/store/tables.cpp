#include "store/tables.hpp"

#include <algorithm>
#include <cstring>

#include "store/errors.hpp"

namespace kvmr {

namespace {

// Data ends at this byte even when more bytes follow it; carriedRows in stamp.cpp stops at the
// same one.
constexpr char kEndOfBlock = 26;

[[noreturn]] void pastEnd(const char* what) {
  throw RuntimeError(kInputPastEnd, kAtLoadTables, std::string("the tables end before ") + what);
}

bool atEnd(const CarriedReader& in) {
  return in.position >= in.block.size() || in.block[in.position] == kEndOfBlock;
}

// A carriage return is not skipped, because it closes a field.
void skipBlanks(CarriedReader& in) {
  while (!atEnd(in) && (in.block[in.position] == ' ' || in.block[in.position] == '\n'))
    ++in.position;
}

// After a field: step over the comma or the line end that closes it.
void skipSeparator(CarriedReader& in) {
  // At most one comma or carriage return is taken, so an empty field between two commas still
  // counts: it reads as "" or 0.
  skipBlanks(in);
  if (!atEnd(in) && (in.block[in.position] == ',' || in.block[in.position] == '\r')) ++in.position;
  if (!atEnd(in) && in.block[in.position] == '\n') ++in.position;
}

int to16(long value) {
  if (value < -32768 || value > 32767)
    throw RuntimeError(kOverflow, kAtLoadTables, "a table holds a number outside the 16-bit range");
  return static_cast<int>(value);
}

}  // namespace

std::string CarriedReader::readText() {
  skipBlanks(*this);
  if (atEnd(*this)) pastEnd("a text");
  // Found first, then copied whole: the rows are read at every start-up.
  std::string text;
  if (block[position] == '"') {
    const size_t from = ++position;
    while (!atEnd(*this) && block[position] != '"') ++position;
    if (atEnd(*this)) pastEnd("the end of a quoted text");
    text.assign(block, from, position - from);
    ++position;
  } else {
    const size_t from = position;
    while (!atEnd(*this) && block[position] != ',' && block[position] != '\r') ++position;
    text.assign(block, from, position - from);
  }
  skipSeparator(*this);
  return text;
}

long CarriedReader::readNumber() {
  skipBlanks(*this);
  if (atEnd(*this)) pastEnd("a number");
  bool negative = false;
  if (block[position] == '-' || block[position] == '+') negative = block[position++] == '-';
  long value = 0;
  while (!atEnd(*this) && block[position] >= '0' && block[position] <= '9') {
    // Once nine significant digits are held, further ones are passed over, so the value stays
    // below 1,000,000,000 and fits a 32-bit long. It is still far too large for to16, which then
    // refuses it.
    if (value < 100000000) value = value * 10 + (block[position] - '0');
    ++position;
  }
  // Anything else up to the separator is not part of a number.
  while (!atEnd(*this) && block[position] != ',' && block[position] != '\r') ++position;
  skipSeparator(*this);
  return negative ? -value : value;
}

void loadKeywordTable(Tables& t, CarriedReader& in, int count) {
  if (count < 0 || count > kKeywordCapacity)
    throw RuntimeError(kSubscriptOutOfRange, kAtLoadTables, "too many keyword rows");
  t.keywords.assign(static_cast<size_t>(count), {});
  for (auto& row : t.keywords) {
    row.keyword = in.readText();
    row.firstItem = to16(in.readNumber());
    // Unlike an item number, a value out of range is clamped here, not refused, since record
    // numbers may exceed 16 bits.
    row.rest = static_cast<int>(std::clamp(in.readNumber(), -16777216L, 16777216L));
  }
}

void loadGeoTable(Tables& t, CarriedReader& in, int count) {
  if (count < 0 || count > kGeoCapacity)
    throw RuntimeError(kSubscriptOutOfRange, kAtLoadTables, "too many geo rows");
  t.geo.assign(static_cast<size_t>(count), {});
  for (auto& row : t.geo) {
    row.code = in.readText();
    row.firstItem = to16(in.readNumber());
  }
  // Reset first, so that loading again without a "." row leaves no number from the earlier tables.
  t.firstNonAddressItem = 0;
  if (!t.geo.empty() && t.geo.back().code == ".") {
    t.firstNonAddressItem = t.geo.back().firstItem;
    t.geo.pop_back();
  }
}

void loadNamePrefixTable(Tables& t, CarriedReader& in, int count, int itemCount) {
  // One row of the capacity stays free for the closing row opening adds.
  if (count < 0 || count > kNamePrefixCapacity - 1)
    throw RuntimeError(kSubscriptOutOfRange, kAtLoadTables, "too many name-prefix rows");
  // Room for that row from the start: added to a full list it would copy the whole list
  // into one of twice the size, at start-up, while memory is at its peak.
  t.namePrefixes.reserve(static_cast<size_t>(count) + 1);
  t.namePrefixes.assign(static_cast<size_t>(count), {});
  for (auto& row : t.namePrefixes) {
    row.key = in.readText();
    row.position = to16(in.readNumber());
  }
  if (!t.namePrefixes.empty()) t.namePrefixes.back().position = itemCount;
}

// A loader that throws leaves the tables loaded before it already replaced in `t`.
void loadTables(Tables& t, const CarriedEdition& edition, int itemCount) {
  CarriedReader in{edition.tables};
  loadKeywordTable(t, in, edition.keywordCount);
  loadGeoTable(t, in, edition.geoEntryCount);
  loadNamePrefixTable(t, in, edition.namePrefixCount, itemCount);
}

PairTable buildPairTable(std::string_view bytes) {
  if (bytes.size() < 3 * kPairCount)
    throw RuntimeError(kInputPastEnd, kAtLoadTables, "the pair table is short");
  PairTable table{};
  for (int i = 1; i <= kPairCount; ++i) {
    // Each entry takes 3 bytes and its first is ignored: entry 1 uses offsets 1 and 2, entry 132
    // offsets 394 and 395. expandText looks up byte 123 in table[0].
    table[static_cast<size_t>(i - 1)] = {bytes[static_cast<size_t>(3 * i - 2)],
                                         bytes[static_cast<size_t>(3 * i - 1)]};
  }
  return table;
}

int compareTexts(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  // An empty view may hold a null pointer, which memcmp must not be given. A text sorts before any
  // longer one it begins: "AB" before "ABC".
  if (n > 0) {
    const int c = std::memcmp(a.data(), b.data(), n);  // memcmp compares unsigned bytes
    if (c != 0) return c < 0 ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Counts by subtracting first items, so rows must be in item order. On false `count` is left as it
// was.
bool geoRowItemCount(const Tables& t, int row, int itemCount, int& count) {
  const std::string& code = t.geoRow(row).code;
  const int first = t.geoRow(row).firstItem;
  // The last row has no successor to subtract from. Starting at item 480, it has 20 items if those
  // without address begin at 500, or 21 if there are none and the edition ends with item 500.
  if (row == t.geoEntryCount()) {
    // Items without an address, stored after the last location, are not its items.
    count = t.firstNonAddressItem > 0 ? t.firstNonAddressItem - first : itemCount - first + 1;
    return true;
  }
  if (isStateCode(code)) {
    // A state's own SCF rows stand between it and the next state or the first country.
    for (int j = row + 1; j <= t.geoEntryCount(); ++j) {
      const std::string& next = t.geoRow(j).code;
      if (isStateCode(next) || isCountryCode(next)) {
        count = t.geoRow(j).firstItem - first;
        return true;
      }
    }
    return false;
  }
  if (isScfCode(code) || isCountryCode(code)) {
    // The last row was dealt with above, so row + 1 exists.
    count = t.geoRow(row + 1).firstItem - first;
    return true;
  }
  return false;
}

}  // namespace kvmr
