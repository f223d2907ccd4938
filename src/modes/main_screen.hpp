#pragma once
// The main screen: its legend, and its frames with the four boxes as the modes fill them.

#include "run/key_reading.hpp"

namespace kvmr {

struct Program;

// What a key does in the main menu: F1 to F9 as the legend says, with q F10, which leaves
// the loop (the shutdown is the caller's). The table makes the legend.
Next actOnMainKey(Program& p, const Key& key);
void drawMainLegend(Program& p);
void drawMainScreen(Program& p);

}  // namespace kvmr
