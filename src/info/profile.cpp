#include "info/profile.hpp"

#include "run/key_reading.hpp"
#include "run/program.hpp"

namespace kvmr {

namespace {

struct LocationCounts {
  int scfs = 0;
  int states = 0;
  int countries = 0;
};

// Counted afresh on every showing.
LocationCounts countLocations(const Tables& t) {
  LocationCounts c;
  for (int r = 1; r <= t.geoEntryCount(); ++r) {
    const std::string& code = t.geoRow(r).code;
    if (isScfCode(code)) ++c.scfs;
    if (isStateCode(code)) ++c.states;
    if (isCountryCode(code)) ++c.countries;
  }
  return c;
}

}  // namespace

void showProfile(Program& p) {
  Screen& s = p.screen;
  const BrowseState& st = p.state;
  const Tables& t = p.store.tables;
  s.clear();
  const auto label = [&s](int row, std::string_view text) {
    s.locate(row, 5);
    s.print(text);
  };
  const auto numberRow = [&](int row, std::string_view text, long value) {
    label(row, text);
    s.printNumber(value);
    s.endLine();
  };
  label(2, "Name of database: ");
  s.print(st.databaseName);
  s.endLine();
  label(3, "Date created: ");
  s.print(st.creationDateText);
  s.endLine();
  numberRow(4, "Number of records:", st.itemCount);
  numberRow(5, "Number of keywords:", t.keywordCount());
  numberRow(6, "Number of GEO's:", t.geoEntryCount());
  const LocationCounts c = countLocations(t);
  numberRow(7, "Number of SCF's:", c.scfs);
  numberRow(8, "Number of states:", c.states);
  numberRow(9, "Number of countries:", c.countries);
  // The carried tables and the database files come from separate places; a first item
  // without an address that lies outside the database would give a negative count, so it
  // is read as naming none.
  int k = t.firstNonAddressItem;
  if (k < 1 || k > st.itemCount + 1) k = 0;
  numberRow(10, "Records with an address:", k == 0 ? st.itemCount : k - 1);
  numberRow(11, "Records with no address:", k == 0 ? 0 : st.itemCount - k + 1);
  s.locate(23, 3);
  s.print("Press any key to return to the previous screen...");
  readOneKey(p);
}

}  // namespace kvmr
