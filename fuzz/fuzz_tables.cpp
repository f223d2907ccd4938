// The carried-table loaders and the pair table on arbitrary bytes.
//
// Input: four 16-bit little-endian numbers give the keyword, geo and name-prefix row counts
// (each taken modulo one more than its capacity allows, so the first count past the
// capacity is reached too) and the item count (modulo 32,768); the rest is the carried
// block, and also the pair table's bytes.

#include <algorithm>
#include <string>
#include <string_view>

#include "fuzz_bodies.hpp"
#include "store/database.hpp"
#include "store/errors.hpp"
#include "store/tables.hpp"

namespace kvmr::fuzz {

namespace {

int number16(std::string_view input, size_t offset) {
  unsigned v = 0;
  for (size_t i = 0; i < 2; ++i)
    if (offset + i < input.size())
      v |= static_cast<unsigned>(static_cast<unsigned char>(input[offset + i])) << (8 * i);
  return static_cast<int>(v);
}

int sign(int v) { return (v > 0) - (v < 0); }

// Texts as the loaders may give them: never the end-of-block byte.
void checkText(const std::string& text, const char* what) {
  require(text.find('\x1a') == std::string::npos,
          [&] { return std::string(what) + " holds byte 26"; });
}

// Every sorted table relies on compareTexts being the unsigned byte order with a prefix
// first, and the searches on beginsWith.
void checkOrder(const std::string& a, const std::string& b) {
  require(compareTexts(a, b) == sign(a.compare(b)), "compareTexts is not the byte order");
  require(compareTexts(b, a) == -compareTexts(a, b), "compareTexts is not antisymmetric");
  require(sortsBefore(a, b) == (a.compare(b) < 0), "sortsBefore");
  require(beginsWith(a, b) == (a.rfind(b, 0) == 0), "beginsWith");
}

// The rows written back in the carried form, as the edition tool would write them.
std::string carriedForm(const Tables& t, bool withClosingGeoRow) {
  std::string out;
  for (const KeywordRow& r : t.keywords)
    out += "\"" + r.keyword + "\"," + std::to_string(r.firstItem) + "," + std::to_string(r.rest) +
           "\r";
  for (const GeoRow& r : t.geo) out += "\"" + r.code + "\"," + std::to_string(r.firstItem) + "\r";
  if (withClosingGeoRow) out += "\".\"," + std::to_string(t.firstNonAddressItem) + "\r";
  for (const NamePrefixRow& r : t.namePrefixes)
    out += "\"" + r.key + "\"," + std::to_string(r.position) + "\r";
  return out + '\x1a';
}

bool anyQuote(const Tables& t) {
  auto quoted = [](const std::string& s) { return s.find('"') != std::string::npos; };
  return std::any_of(t.keywords.begin(), t.keywords.end(),
                     [&](const KeywordRow& r) { return quoted(r.keyword); }) ||
         std::any_of(t.geo.begin(), t.geo.end(), [&](const GeoRow& r) { return quoted(r.code); }) ||
         std::any_of(t.namePrefixes.begin(), t.namePrefixes.end(),
                     [&](const NamePrefixRow& r) { return quoted(r.key); });
}

bool sameRows(const Tables& a, const Tables& b) {
  auto kw = [](const KeywordRow& x, const KeywordRow& y) {
    return x.keyword == y.keyword && x.firstItem == y.firstItem && x.rest == y.rest;
  };
  auto geo = [](const GeoRow& x, const GeoRow& y) {
    return x.code == y.code && x.firstItem == y.firstItem;
  };
  auto np = [](const NamePrefixRow& x, const NamePrefixRow& y) {
    return x.key == y.key && x.position == y.position;
  };
  return std::equal(a.keywords.begin(), a.keywords.end(), b.keywords.begin(), b.keywords.end(),
                    kw) &&
         std::equal(a.geo.begin(), a.geo.end(), b.geo.begin(), b.geo.end(), geo) &&
         std::equal(a.namePrefixes.begin(), a.namePrefixes.end(), b.namePrefixes.begin(),
                    b.namePrefixes.end(), np) &&
         a.firstNonAddressItem == b.firstNonAddressItem;
}

// Loads the three tables in opening order; returns the stage (1..3) that failed, 0 if none.
int load(Tables& t, std::string_view block, int kc, int gc, int nc, int itemCount, int& errorNumber,
         size_t& position) {
  CarriedReader in{block};
  int stage = 0;
  try {
    stage = 1;
    loadKeywordTable(t, in, kc);
    stage = 2;
    loadGeoTable(t, in, gc);
    stage = 3;
    loadNamePrefixTable(t, in, nc, itemCount);
    stage = 0;
  } catch (const RuntimeError& e) {
    errorNumber = e.number();
  }
  position = in.position;
  return stage;
}

void checkPairTable(std::string_view bytes) {
  PairTable pairs{};
  bool built = true;
  try {
    pairs = buildPairTable(bytes);
  } catch (const RuntimeError&) {
    built = false;
  }
  require(built == (bytes.size() >= 3 * kPairCount), "the pair table's length check");
  if (!built) return;
  // Entry i is the two characters after the code byte of triple i, found by number.
  for (size_t i = 0; i < kPairCount; ++i)
    require(pairs[i][0] == bytes[3 * i + 1] && pairs[i][1] == bytes[3 * i + 2],
            [&] { return "pair entry " + std::to_string(i + 1); });
}

}  // namespace

int fuzzTables(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const int kc = number16(input, 0) % (kKeywordCapacity + 2);
  const int gc = number16(input, 2) % (kGeoCapacity + 2);
  // The name-prefix loader keeps one row of its capacity free for the closing row.
  const int nc = number16(input, 4) % (kNamePrefixCapacity + 1);
  const int itemCount = number16(input, 6) % (kMaxItems + 1);
  const std::string_view block = input.substr(std::min<size_t>(8, input.size()));

  checkPairTable(block);

  Tables t;
  int errorNumber = 0;
  size_t position = 0;
  const int failed = load(t, block, kc, gc, nc, itemCount, errorNumber, position);
  require(position <= block.size(), "the reading position ran past the block");

  // Too many rows for a table is refused before anything is read.
  const bool tooMany[] = {kc > kKeywordCapacity, gc > kGeoCapacity, nc > kNamePrefixCapacity - 1};
  for (int stage = 1; stage <= 3; ++stage) {
    if (failed != 0 && stage > failed) break;
    if (tooMany[stage - 1])
      require(failed == stage && errorNumber == kSubscriptOutOfRange,
              "a row count past the capacity was accepted");
  }
  if (failed != 0) return 0;

  require(t.keywordCount() == kc, "keywordCount");
  for (const KeywordRow& r : t.keywords) {
    checkText(r.keyword, "a keyword");
    require(r.firstItem >= -32768 && r.firstItem <= 32767, "a keyword's first item");
    require(r.rest >= -16777216 && r.rest <= 16777216, "a keyword's rest");
  }
  const bool closingRow = t.geoEntryCount() == gc - 1;
  require(closingRow || t.geoEntryCount() == gc, "geoEntryCount");
  if (!closingRow)
    require(t.firstNonAddressItem == 0 && (gc == 0 || t.geo.back().code != "."),
            "a closing \".\" row was kept");
  for (const GeoRow& r : t.geo) {
    checkText(r.code, "a geo code");
    require(r.firstItem >= -32768 && r.firstItem <= 32767, "a geo row's first item");
  }
  require(t.namePrefixCount() == nc, "namePrefixCount");
  if (nc > 0)
    require(t.namePrefixes.back().position == itemCount,
            "the last name-prefix row does not hold itemCount");
  for (const NamePrefixRow& r : t.namePrefixes) checkText(r.key, "a name prefix");

  for (int i = 1; i < t.keywordCount(); ++i)
    checkOrder(t.keyword(i).keyword, t.keyword(i + 1).keyword);
  for (int i = 1; i < t.namePrefixCount(); ++i)
    checkOrder(t.namePrefix(i).key, t.namePrefix(i + 1).key);

  // Written back in the carried form and loaded again, the rows come out the same (a text
  // with a quote in it cannot be written back quoted, so those are left out).
  if (!anyQuote(t)) {
    Tables again;
    int againError = 0;
    size_t againPosition = 0;
    const std::string form = carriedForm(t, closingRow);
    require(load(again, form, kc, gc, nc, itemCount, againError, againPosition) == 0,
            "the rows written back do not load");
    require(sameRows(t, again), "the rows written back load differently");
  }
  return 0;
}

}  // namespace kvmr::fuzz
