#pragma once
// The terminal: the only place that speaks curses.

#include <memory>

#include "console/console.hpp"

namespace kvmr {

// Opens the terminal; returns null (and says why in `why`) when stdin or stdout is not a
// terminal or TERM is unset or unknown.
struct ConsoleOptions {
  bool mouse = true;  // clicks and the wheel reported, where the terminal can
};
std::unique_ptr<Console> openCursesConsole(std::string& why, const ConsoleOptions& options = {});
// Gives the terminal back as it was; safe to call more than once.
void closeCursesConsole();

}  // namespace kvmr
