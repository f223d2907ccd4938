#pragma once
// Start-up, the main key loop, shutdown and the run-time error handler: the top of the
// program.

#include <string>

namespace kvmr {

struct Program;
class RuntimeError;

void setDateThresholds(Program& p);
void computeToday(Program& p);

// Start-up to the end of the main loop; returns on F10 after the shutdown steps.
void runProgram(Program& p);
void mainLoop(Program& p);
void shutdown(Program& p);
// Prints the error's time and numbers as the program always has; the caller ends the run.
void handleRuntimeError(Program& p, const RuntimeError& error);
// The one line in words that goes to stderr once the terminal is restored.
std::string describeRuntimeError(const RuntimeError& error);

}  // namespace kvmr
