// Placeholders until the help and information pages are built.
#include "info/info.hpp"
#include "shell/program.hpp"

namespace kvmr {

// Emptying lastKey keeps the promise in info.hpp that the menu returns without a pending key.
// These bodies define the same functions as the help, ordering and profile sources, so a program
// can link one set or the other, not both.
void runHelpMenu(Program& p) { p.state.lastKey.clear(); }
void showItemHelp(Program& p) { p.state.lastKey.clear(); }
void showItemKeysHelp(Program& p) { p.state.lastKey.clear(); }
void showNameHelp(Program& p) { p.state.lastKey.clear(); }
void showKeywordHelp(Program& p) { p.state.lastKey.clear(); }
void showGeoHelp(Program& p) { p.state.lastKey.clear(); }
void showAuthorPage(Program& p) { p.state.lastKey.clear(); }
void showProfile(Program& p) { p.state.lastKey.clear(); }
void showOrderingPage(Program& p) { p.state.lastKey.clear(); }
void showOtherDatabasesPage(Program& p) { p.state.lastKey.clear(); }
void showYourDatabasePage(Program& p) { p.state.lastKey.clear(); }

}  // namespace kvmr
