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
void waitToContinue(Program& p);
void waitToReturn(Program& p);
void beep(Program& p);
void pauseSeconds(Program& p, double seconds);

}  // namespace kvmr
