// Placeholders until the modes are built.
#include "modes/modes.hpp"
#include "shell/program.hpp"

namespace kvmr {

void runGeoMode(Program& p) { p.state.lastKey.clear(); }
void selectGeoEntry(Program&) {}
void drawGeoBox(Program&) {}

}  // namespace kvmr
