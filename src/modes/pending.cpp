// Placeholders until the modes and the item layout are built.
#include "modes/modes.hpp"
#include "shell/program.hpp"
#include "store/layout.hpp"

namespace kvmr {

void runItemMode(Program& p) { p.state.lastKey.clear(); }
void runNameMode(Program& p) { p.state.lastKey.clear(); }
void runKeywordMode(Program& p) { p.state.lastKey.clear(); }
void runGeoMode(Program& p) { p.state.lastKey.clear(); }
void buildKeywordItems(Program&) {}
void selectGeoEntry(Program&) {}
void drawGeoBox(Program&) {}
void showFindPrompt(Program&, int) {}
std::string readFindText(Program&, int, int) { return ""; }
void showItem(Program&) {}
void splitLines(Program&, std::string_view, std::string_view) {}
void showNameBox(Program&) {}
void showKeywordBox(Program&) {}

}  // namespace kvmr
