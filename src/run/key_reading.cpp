#include "run/key_reading.hpp"

#include "run/program.hpp"

namespace kvmr {

namespace {

// How long an Esc waits for the key it leads in. Longer, and an Esc pressed by mistake
// would turn a digit typed much later into a function key.
constexpr int kEscPrefixMs = 1000;

// Waits for a key and reads it. No loop acts on Esc: it only leads in a function key for
// terminals that keep one, so an Esc and the key typed within a second after it are read
// as one key (keyAfterEscape). Later, the Esc is forgotten and is the key read.
Key readLedKey(Program& p) {
  p.console.waitForKey(p.screen);
  const Key key = p.console.readKeyNoWait();
  if (key == kEscKey && p.console.waitForKeyFor(p.screen, kEscPrefixMs))
    return keyAfterEscape(p.console.readKeyNoWait());
  return key;
}

}  // namespace

Key readKey(Program& p) {
  const Key key = readLedKey(p);
  if (key.kind != KeyKind::kFunction) return key;
  const Key ahead = p.console.readKeyNoWait();
  return ahead ? Key::joined(key, ahead) : key;
}

// The wheel is no key to press: turned at "Press any key", it leaves the page as it is.
void readOneKey(Program& p) {
  p.console.setKeysLine("");  // any key does: nothing to name
  Key key;
  do key = readLedKey(p);
  while (key == kWheelUpKey || key == kWheelDownKey);
}

Next actOnKey(Program& p, std::span<const KeyAction> table, const Key& key) {
  for (const KeyAction& action : table)
    if (action.key == key) return action.act(p);
  return Next::kStay;
}

Next leave(Program&) { return Next::kLeave; }

Key functionKeyFor(const Key& key, AliasScope scope) {
  struct Alias {
    Key key;
    int functionKey;
  };
  static constexpr Alias kAliases[] = {{Key::character('q'), 10},
                                       {kHomeKey, 2},
                                       {kDownKey, 3},
                                       {kUpKey, 4},
                                       {kEndKey, 5},
                                       {kPgDnKey, 7},
                                       {kPgUpKey, 8},
                                       {kWheelDownKey, 3},
                                       {kWheelUpKey, 4}};
  // q, first, is the menus' only one.
  const size_t count = scope == AliasScope::kMenus ? 1 : std::size(kAliases);
  for (size_t i = 0; i < count; ++i)
    if (kAliases[i].key == key) return Key::function(kAliases[i].functionKey);
  return key;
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
