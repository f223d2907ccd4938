#pragma once
// The key idioms every loop shares: reading a key into lastKey, telling a function key, the
// waits for any key; and the beep and pause.

namespace kvmr {

struct Program;

// Wait for a key and read it; a function key is joined by a key typed ahead after it.
void readKey(Program& p);
// Wait for a key and read exactly one into lastKey (then empty it).
void readOneKey(Program& p);
// True when lastKey is function key n (1..10) pressed alone.
bool isFunctionKey(const Program& p, int n);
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
