#pragma once
// The platform seam: the terminal the screen is shown on, its keys, its bell and the clock.
// The curses console is the real one; tests use the scripted console.

#include <string>
#include <string_view>

#include "console/key.hpp"

namespace kvmr {

class Screen;

struct LocalTime {
  int year = 1992;
  int month = 10;
  int day = 31;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

class Console {
 public:
  virtual ~Console() = default;
  // Shows the screen as it is now (only what changed needs to reach the terminal).
  virtual void present(const Screen& screen) = 0;
  // Presents the screen, then blocks until a key is waiting (without consuming it).
  virtual void waitForKey(const Screen& screen) = 0;
  // The same, but waits at most `milliseconds`; returns whether a key is waiting.
  virtual bool waitForKeyFor(const Screen& screen, int milliseconds) = 0;
  // One key without waiting: no key (false) when none is waiting.
  virtual Key readKeyNoWait() = 0;
  // The bell; returns about 0.44 s after it sounded.
  virtual void beep(const Screen& screen) = 0;
  virtual void pause(const Screen& screen, double seconds) = 0;
  virtual LocalTime now() = 0;
  // Whether a line of text is being typed (a find prompt): a paste then types its text up to
  // its first line end; anywhere else a paste is no key at all.
  virtual void setTyping(bool typing) { static_cast<void>(typing); }
  // The line that names the current screen's keys beyond the legend, shown under the 80x25
  // picture where the window has room for it ("" for none). ASCII only.
  virtual void setKeysLine(std::string_view text) { static_cast<void>(text); }
  // Puts a text (UTF-8) on the clipboard of the user's terminal, where it takes one.
  virtual void copyText(const std::string& utf8) { static_cast<void>(utf8); }
};

// Marks the typing of a line for as long as it lives.
class TypingLine {
 public:
  explicit TypingLine(Console& console) : console_(console) { console_.setTyping(true); }
  ~TypingLine() { console_.setTyping(false); }
  TypingLine(const TypingLine&) = delete;
  TypingLine& operator=(const TypingLine&) = delete;

 private:
  Console& console_;
};

}  // namespace kvmr
