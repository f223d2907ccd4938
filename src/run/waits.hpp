#pragma once
// The key idioms every loop shares, and the beep and pause.

namespace kvmr {

struct Program;

// Wait for a key, read it, then read once more without waiting and join the two.
void readKey(Program& p);
// Wait for a key and read exactly one into lastKey (then empty it).
void readOneKey(Program& p);
void waitToContinue(Program& p);
void waitToReturn(Program& p);
void beep(Program& p);
void pauseSeconds(Program& p, double seconds);

}  // namespace kvmr
