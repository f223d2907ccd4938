#include "run/key_reading.hpp"

#include "console/key_decoder.hpp"
#include "run/program.hpp"

namespace kvmr {

namespace {

// How long an Esc waits for the key it leads in. Longer, and an Esc pressed by mistake
// would turn a digit typed much later into a function key.
constexpr int kEscPrefixMs = 1000;

// Waits for a key and reads it. No loop acts on Esc: it only leads in a function key for
// terminals that keep one, so an Esc and the key typed within a second after it are read
// as one key (keyAfterEscape). Later, the Esc is forgotten and is the key read.
std::string readLedKey(Program& p) {
  p.console.waitForKey(p.screen);
  std::string key = p.console.readKeyNoWait();
  if (key == keys::kEsc && p.console.waitForKeyFor(p.screen, kEscPrefixMs))
    key = keyAfterEscape(p.console.readKeyNoWait());
  return key;
}

// F1 to F10: a zero byte and a scan code from 59 to 68.
bool isFunctionKeyText(const std::string& key) {
  return key.size() == 2 && key[0] == '\0' && key >= keys::F(1) && key <= keys::F(10);
}

}  // namespace

// A function key takes a key typed ahead with it, and the pair then matches nothing. Any other
// key (an alias, q, a letter) counts by itself however many came in one go: the next one is
// left for the next read.
void readKey(Program& p) {
  std::string key = readLedKey(p);
  if (isFunctionKeyText(key)) key += p.console.readKeyNoWait();
  p.state.lastKey = key;
}

// The wheel is no key to press: turned at "Press any key", it leaves the page as it is.
void readOneKey(Program& p) {
  p.console.setKeysLine("");  // any key does: nothing to name
  do p.state.lastKey = readLedKey(p);
  while (p.state.lastKey == keys::kWheelUp || p.state.lastKey == keys::kWheelDown);
  p.state.lastKey.clear();
}

bool isFunctionKey(const Program& p, int n) { return p.state.lastKey == keys::F(n); }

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
