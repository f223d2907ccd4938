#pragma once
// The main screen: its legend, and its frames with the four boxes as the modes fill them.

#include <span>

namespace kvmr {

struct Program;
struct KeyAction;

// The main loop's keys F1..F9 are its actions (F10 ends the loop, which is the caller's);
// they make its legend.
std::span<const KeyAction> mainKeyActions();
void drawMainLegend(Program& p);
void drawMainScreen(Program& p);

}  // namespace kvmr
