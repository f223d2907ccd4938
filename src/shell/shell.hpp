#pragma once
// Start-up, the main key loop, shutdown, the run-time error handler and the key idioms
// every loop shares.

#include <string>

namespace kvmr {

struct Program;
class RuntimeError;

// Wait for a key, read it, then read once more without waiting and join the two.
void readKey(Program& p);
// Wait for a key and read exactly one into lastKey (then empty it).
void readOneKey(Program& p);
void waitToContinue(Program& p);
void waitToReturn(Program& p);
void beep(Program& p);
void pauseSeconds(Program& p, double seconds);

void printTitleBlock(Program& p);
void setDateThresholds(Program& p);
void computeToday(Program& p);
void showTitleScreen(Program& p);
void drawMainLegend(Program& p);
void drawMainScreen(Program& p);

// Start-up to the end of the main loop; returns on F10 after the shutdown steps.
void runProgram(Program& p);
void mainLoop(Program& p);
void shutdown(Program& p);
// Prints the error's time and numbers as the program always has; the caller ends the run.
void handleRuntimeError(Program& p, const RuntimeError& error);
// The one line in words that goes to stderr once the terminal is restored.
std::string describeRuntimeError(const RuntimeError& error);

}  // namespace kvmr
