#include "console/keys.hpp"
#include "run/program.hpp"
#include "run/waits.hpp"

namespace kvmr {

void readKey(Program& p) {
  p.console.waitForKey(p.screen);
  std::string key = p.console.readKeyNoWait();
  if (key == keys::kEsc) {
    // No loop acts on Esc; it only leads in a function key for terminals that keep one.
    p.console.waitForKey(p.screen);
    key = keyAfterEscape(p.console.readKeyNoWait());
  }
  key += p.console.readKeyNoWait();  // a key typed ahead joins it, and the pair matches nothing
  p.state.lastKey = key;
}

void readOneKey(Program& p) {
  p.console.waitForKey(p.screen);
  p.state.lastKey = p.console.readKeyNoWait();
  p.state.lastKey.clear();
}

void waitToContinue(Program& p) {
  p.screen.locate(23, 7);
  p.screen.print("Press any key to continue...");
  readOneKey(p);
}

void waitToReturn(Program& p) {
  p.screen.locate(24, 3);
  p.screen.nextZone();
  p.screen.print("Press any key to return to the previous screen...");
  readOneKey(p);
}

void beep(Program& p) { p.console.beep(p.screen); }

void pauseSeconds(Program& p, double seconds) { p.console.pause(p.screen, seconds); }

}  // namespace kvmr
