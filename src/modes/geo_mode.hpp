#pragma once
// GEO mode: the items by US state, SCF (three-digit ZIP prefix) and country.

#include <optional>
#include <string>

namespace kvmr {

struct Program;

void runGeoMode(Program& p);
void drawGeoLegend(Program& p);
// Makes `row` the current GEO row and shows it, its count and its first item.
void showGeoEntry(Program& p, int row);
bool findGeo(Program& p, const std::string& geoSearchText);
// The current GEO row made the shared one; the main screen's GEO box shows it.
void selectGeoEntry(Program& p);
// The number of items at the current GEO row, when the row has one.
std::optional<int> geoItemCount(const Program& p);

}  // namespace kvmr
