#pragma once
// The key idioms every loop shares: reading a key, the tables that map a key to what it
// does, the keys that stand for function keys, the waits for any key; and the beep and pause.

#include <cstdint>
#include <span>
#include <string_view>

#include "console/key.hpp"

namespace kvmr {

struct Program;

// Waits for a key and reads it. An Esc and a digit within a second after it are one function
// key. A function key takes with it a key typed ahead after it, and the two are a joined key,
// which no table holds: both keystrokes are ignored. Any other key counts by itself however
// many came in one go: the next one is left for the next read.
Key readKey(Program& p);
// Waits for a key and reads exactly one, which only ends the wait.
void readOneKey(Program& p);

// What a key's action says the loop does next.
enum class Next : std::uint8_t { kStay, kLeave };

// One key of a loop's table: what it does and the words of its legend line (for a function
// key; typed keys have none).
struct KeyAction {
  Key key;
  Next (*act)(Program& p);
  std::string_view legend{};
};
// Runs the action the key has in the table; a key the table does not hold does nothing.
Next actOnKey(Program& p, std::span<const KeyAction> table, const Key& key);
// An action that does `run` and stays in the loop.
template <void (*run)(Program&)>
Next stay(Program& p) {
  run(p);
  return Next::kStay;
}
Next leave(Program& p);

// Keys of today's terminals that stand for function keys: in the modes Home, Down, Up, End,
// PgDn, PgUp, the wheel and q for F2, F3, F4, F5, F7, F8, F3, F4 and F10; in the menus (the
// main menu, the help menu) q alone, where the arrows would open modes.
enum class AliasScope : std::uint8_t { kModes, kMenus };
Key functionKeyFor(const Key& key, AliasScope scope);

// The lines under the picture that name the keys beyond the legend, where the window has room.
inline constexpr const char* kMainKeysLine = "q quit  Esc+digit = F-key  Ctrl-L redraw";
inline constexpr const char* kModeKeysLine = "y copy  q back  Esc+digit = F-key";
inline constexpr const char* kItemModeKeysLine =
    "/ find  n again  y copy  q back  Esc+digit = F-key";
inline constexpr const char* kHelpMenuKeysLine = "q back  Esc+digit = F-key";
inline constexpr const char* kPromptKeysLine = "Enter find  Esc clear  Backspace erase";
void waitToContinue(Program& p);
void waitToReturn(Program& p);
void beep(Program& p);
void pauseSeconds(Program& p, double seconds);

}  // namespace kvmr
