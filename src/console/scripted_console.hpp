#pragma once
// A console for tests: keys come from a script, the clock is set, beeps and pauses are
// counted and every presented screen can be kept.

#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "screen/screen.hpp"

namespace kvmr {

// Thrown when a test's program asks for a key the script does not have.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("key script exhausted") {}
};

class ScriptedConsole : public Console {
 public:
  // Keys are given as their texts (keyOfText). Each press arrives by itself: the program has
  // read the previous ones before it comes.
  void press(const std::string& key) { batches_.push_back({{keyOfText(key)}, 0}); }
  // A press that comes `milliseconds` after the program begins to wait for it.
  void pressAfter(int milliseconds, const std::string& key) {
    batches_.push_back({{keyOfText(key)}, milliseconds});
  }
  void press(std::initializer_list<std::string> keys) {
    for (const auto& k : keys) press(k);
  }
  // Keys that are all waiting at once, as when typed ahead.
  void typeAhead(const std::vector<std::string>& keys) {
    Batch batch{{}, 0};
    for (const auto& k : keys) batch.keys.push_back(keyOfText(k));
    batches_.push_back(std::move(batch));
  }
  void type(const std::string& text) {
    for (char c : text) press(std::string(1, c));
  }

  void present(const Screen& screen) override;
  void waitForKey(const Screen& screen) override;
  bool waitForKeyFor(const Screen& screen, int milliseconds) override;
  Key readKeyNoWait() override;
  void beep(const Screen& screen) override;
  void pause(const Screen& screen, double seconds) override;
  LocalTime now() override { return clock; }
  void copyText(const std::string& utf8) override { copies.push_back(utf8); }
  void setKeysLine(std::string_view text) override { keysLine = text; }

  LocalTime clock{};
  long long elapsedMs = 0;  // the time the program spent waiting for keys
  int beeps = 0;
  std::vector<double> pauses;
  bool keepScreens = false;
  std::vector<std::string> screens;  // toText() of each presentation when keepScreens
  Screen lastPresented;
  std::vector<std::string> copies;  // what was put on the clipboard, in order
  std::string keysLine;
  std::vector<std::string> events;  // "beep", "pause", "wait" in the order they happened

  size_t keysLeft() const;

 private:
  struct Batch {
    std::vector<Key> keys;
    int delayMs;  // from the start of the wait that receives it
  };
  void deliver();
  std::deque<Batch> batches_;
  std::deque<Key> waiting_;
};

}  // namespace kvmr
