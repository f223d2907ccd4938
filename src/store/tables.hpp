#pragma once
// The built-in index tables and the pair table, loaded once from the carried edition.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "store/carried_edition.hpp"

namespace kvmr {

inline constexpr int kKeywordCapacity = 1699;
inline constexpr int kGeoCapacity = 900;
inline constexpr int kNamePrefixCapacity = 500;  // the closing row included
inline constexpr int kPairCount = 132;
inline constexpr int kFirstPairCode = 123;

struct KeywordRow {
  std::string keyword;
  int firstItem = 0;
  int rest = 0;  // 0 none, -m one more item m, r > 0 a .KP group from record r
};

struct GeoRow {
  std::string code;  // 2 chars a state, 3 an SCF, more a country
  int firstItem = 0;
};

// A location code's kind is its length; a code of one character or none is none of the three.
inline bool isStateCode(std::string_view code) { return code.size() == 2; }
inline bool isScfCode(std::string_view code) { return code.size() == 3; }
inline bool isCountryCode(std::string_view code) { return code.size() > 3; }

struct NamePrefixRow {
  std::string key;
  int position = 0;
};

// Rows are 1-based as everywhere in the program: row i is element i - 1.
struct Tables {
  std::vector<KeywordRow> keywords;
  std::vector<GeoRow> geo;
  std::vector<NamePrefixRow> namePrefixes;
  int firstNonAddressItem = 0;

  int keywordCount() const { return static_cast<int>(keywords.size()); }
  int geoEntryCount() const { return static_cast<int>(geo.size()); }
  int namePrefixCount() const { return static_cast<int>(namePrefixes.size()); }
  const KeywordRow& keyword(int row) const { return keywords.at(static_cast<size_t>(row - 1)); }
  const GeoRow& geoRow(int row) const { return geo.at(static_cast<size_t>(row - 1)); }
  const NamePrefixRow& namePrefix(int row) const {
    return namePrefixes.at(static_cast<size_t>(row - 1));
  }
};

// The number of items filed at geo row `row` (1..geoEntryCount), from the row's first item:
// a state's run to the next state or the first country (its SCF rows are skipped), an SCF's
// and a country's to the next row, the last row's to the last item, or to the first item
// without an address when the table names one. False for a row that gets no count: a state
// that no state or country follows, a code of one character or none.
bool geoRowItemCount(const Tables& tables, int row, int itemCount, int& count);

// Entry i (1..132) expands code byte 122 + i.
using PairTable = std::array<std::array<char, 2>, kPairCount>;

// The shared reading position over the carried block.
struct CarriedReader {
  std::string_view block;
  size_t position = 0;
  std::string readText();  // a quoted text, then the comma after it
  long readNumber();       // a decimal number, then its comma or line end
};

// Each loader reads its rows from where the previous one stopped.
void loadKeywordTable(Tables& tables, CarriedReader& in, int count);
void loadGeoTable(Tables& tables, CarriedReader& in, int count);
void loadNamePrefixTable(Tables& tables, CarriedReader& in, int count, int itemCount);
// The three loaders in their fixed order over one reading position of the carried block.
void loadTables(Tables& tables, const CarriedEdition& edition, int itemCount);
PairTable buildPairTable(std::string_view pairBytes);

// The unsigned byte order every sorted table relies on.
int compareTexts(std::string_view a, std::string_view b);
inline bool sortsBefore(std::string_view a, std::string_view b) { return compareTexts(a, b) < 0; }
inline bool beginsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace kvmr
