/*
 * Plays a key script to the program: a wait moves the front batch into the waiting keys, and reads
 * take them from there one by one. Waits, beeps and pauses present their screen first, then log an
 * event. Time is added up, not slept.
 */
#include "console/scripted_console.hpp"

namespace kvmr {

void ScriptedConsole::present(const Screen& screen) {
  lastPresented = screen;
  if (keepScreens) screens.push_back(screen.toText());
}

void ScriptedConsole::waitForKey(const Screen& screen) {
  present(screen);
  events.push_back("wait");
  if (!waiting_.empty()) return;
  if (batches_.empty()) throw ScriptExhausted();
  deliver();
}

bool ScriptedConsole::waitForKeyFor(const Screen& screen, int milliseconds) {
  present(screen);
  events.push_back("wait");
  if (!waiting_.empty()) return true;
  // Without more keys in the script the time just passes: what follows is the test's own.
  if (batches_.empty() || batches_.front().delayMs > milliseconds) {
    // A key due in 500 ms survives a 200 ms wait with 300 left, so a following 300 ms wait
    // delivers it.
    if (!batches_.empty()) batches_.front().delayMs -= milliseconds;
    elapsedMs += milliseconds;
    return false;
  }
  deliver();
  return true;
}

// Callers check that batches_ is not empty.
void ScriptedConsole::deliver() {
  Batch& batch = batches_.front();
  elapsedMs += batch.delayMs;
  for (auto& key : batch.keys) waiting_.push_back(key);
  batches_.pop_front();
}

Key ScriptedConsole::readKeyNoWait() {
  if (waiting_.empty()) return {};
  const Key key = waiting_.front();
  waiting_.pop_front();
  return key;
}

void ScriptedConsole::beep(const Screen& screen) {
  present(screen);
  ++beeps;
  events.push_back("beep");
}

// The seconds are not added to elapsedMs.
void ScriptedConsole::pause(const Screen& screen, double seconds) {
  present(screen);
  pauses.push_back(seconds);
  events.push_back("pause");
}

size_t ScriptedConsole::keysLeft() const {
  size_t n = waiting_.size();
  for (const auto& b : batches_) n += b.keys.size();
  return n;
}

}  // namespace kvmr
