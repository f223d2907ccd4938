// GEO mode: the items by US state, SCF (three-digit ZIP prefix) and country.
#include "modes/geo_mode.hpp"

#include <optional>

#include "info/help_pages.hpp"
#include "modes/boxes.hpp"
#include "modes/find_prompt.hpp"
#include "modes/mode_support.hpp"
#include "run/program.hpp"
#include "screen/primitives.hpp"
#include "store/tables.hpp"

namespace kvmr {

namespace {

bool isThreeDigits(const std::string& text) {
  if (text.size() != 3) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

int firstItemOfCurrentRow(const Program& p) {
  const int row = p.state.geoIndex;
  if (row < 1 || row > p.store.tables.geoEntryCount()) return 0;  // readItem makes that item 1
  return p.store.tables.geoRow(row).firstItem;
}

// The first row after `from` whose code passes `wanted`, or 0.
template <typename Test>
int nextRowAfter(const Tables& t, int from, Test wanted) {
  for (int j = from + 1; j <= t.geoEntryCount(); ++j)
    if (wanted(t.geoRow(j).code)) return j;
  return 0;
}

// The number of items at row i, or false when the row gets no count.
bool itemsAtRow(const Program& p, int i, int& count) {
  return geoRowItemCount(p.store.tables, i, p.state.itemCount, count);
}

void findGeoFromPrompt(Program& p, int row) {
  const std::string text = readFindTextOverBox(p, kFindGeo, kLayout.geoBoxRow);
  if (!text.empty() && findGeo(p, text)) return;
  showGeoEntry(p, row);
}

int geoCountOf(const Program& p) { return p.store.tables.geoEntryCount(); }

// GEO mode jumps where the others skip. Both guards are strict: from the last row but one
// the next state is not looked for, the next country is.
bool twoRowsFollow(int cursor, int count) { return cursor + 1 < count; }
bool aRowFollows(int cursor, int count) { return cursor + 1 <= count; }
int nextState(const Program& p, int cursor, int) {
  return nextRowAfter(p.store.tables, cursor, isStateCode);
}
int nextCountry(const Program& p, int cursor, int) {
  return nextRowAfter(p.store.tables, cursor, isCountryCode);
}

// The GEO row stays: only the ITEM box changes.
void showFirstNonAddressItem(Program& p, int) {
  showItemNumber(p, p.store.tables.firstNonAddressItem);
}

const Move kGeoMoves[] = {
    withLegend(kFirstMove, "First Geo"),         withLegend(kNextMove, "Next Geo"),
    withLegend(kPreviousMove, "Previous Geo"),   withLegend(kLastMove, "Last Geo"),
    {7, twoRowsFollow, nextState, "Next State"}, {8, aRowFollows, nextCountry, "Next Country"}};
const ModeAction kGeoActions[] = {
    {Key::function(6), stayFrom<findGeoFromPrompt>, "Find Geo"},
    {Key::function(9), stayFrom<showFirstNonAddressItem>, "First Non-Address Item"}};
const ModeKeys kGeoKeys{kLayout.geoBoxRow,
                        showGeoHelp,
                        &BrowseState::geoIndex,
                        geoCountOf,
                        showGeoEntry,
                        kGeoMoves,
                        kGeoActions,
                        8};

}  // namespace

void drawGeoLegend(Program& p) { drawModeLegend(p, kGeoKeys); }

void selectGeoEntry(Program& p) {
  BrowseState& s = p.state;
  if (s.geoIndex < 1 || s.geoIndex > p.store.tables.geoEntryCount()) s.geoIndex = 1;
  if (p.store.tables.geoEntryCount() < 1) {  // no locations: an empty box
    s.geoBoxText.clear();
    return;
  }
  const GeoRow& row = p.store.tables.geoRow(s.geoIndex);
  s.geoBoxText = row.code;
  s.currentItem = row.firstItem;
}

std::optional<int> geoItemCount(const Program& p) {
  const int i = p.state.geoIndex;
  int count = 0;
  if (i >= 1 && i <= p.store.tables.geoEntryCount() && itemsAtRow(p, i, count)) return count;
  return std::nullopt;
}

void showGeoEntry(Program& p, int row) {
  p.state.geoIndex = row;
  selectGeoEntry(p);
  drawGeoBox(p.screen, p.state.geoBoxText, geoItemCount(p));
  showItemNumber(p, p.state.currentItem);
}

bool findGeo(Program& p, const std::string& geoSearchText) {
  const Tables& t = p.store.tables;
  for (int i = 1; i <= t.geoEntryCount(); ++i) {
    if (t.geoRow(i).code == geoSearchText) {
      showGeoEntry(p, i);
      return true;
    }
  }
  // Three digits that name no SCF of the table: the nearest SCF below them. State and
  // country rows stand between the SCFs and take no part.
  if (!isThreeDigits(geoSearchText)) return false;
  int nearest = 0;
  for (int i = 1; i <= t.geoEntryCount(); ++i) {
    const std::string& code = t.geoRow(i).code;
    if (isScfCode(code) && sortsBefore(code, geoSearchText)) nearest = i;
  }
  if (nearest == 0) return false;
  showGeoEntry(p, nearest);
  return true;
}

void runGeoMode(Program& p) {
  drawGeoLegend(p);
  // The GEO box already shows the current row.
  showItemNumber(p, firstItemOfCurrentRow(p));
  runModeKeys(p, kGeoKeys);
}

}  // namespace kvmr
