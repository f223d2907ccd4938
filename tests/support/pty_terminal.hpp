#pragma once
// The real browser in a pseudo-terminal, its output parsed by libvterm: what a user's
// terminal would show, and everything it was asked to do besides (bells, title changes,
// sequences it does not know). No curses here: the terminal is the one under test.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kvmr::test {

struct PtyOptions {
  std::vector<std::string> args;  // after the program's path
  // Changes to the environment the child inherits: "NAME=value" sets, "NAME" removes.
  std::vector<std::string> env;
  int rows = 25;
  int columns = 80;
  bool stdinNull = false;   // standard input from /dev/null instead of the terminal
  bool stderrPipe = false;  // standard error collected apart (stderrText) instead of shown
  bool fakeDate = true;     // the clock pinned at `date`, with libfaketime
  std::string date = "1993-01-01 10:00:00";  // before the first age notice's threshold
  std::string term = "xterm-256color";
  std::string locale = "C.UTF-8";  // LC_ALL; LANG and every other LC_ are removed
  std::string directory;           // the child's working folder; empty: the parent's
  // The output is handed to the terminal emulator only when the screen or the events are
  // asked for, so that reading it costs no more than the read: a timed wait asks for them
  // only once the program has gone quiet.
  bool deferScreen = false;
  // The user and group the child runs as (a parent that may change them: root); -1 keeps
  // the parent's. Changed in the child itself, so what it preloads is that user's own.
  int uid = -1;
  int gid = -1;
};

// Whether the clock can be pinned here (libfaketime is installed): tests that need a date
// skip without it, saying so.
bool fakeTimeAvailable();

// What the terminal was asked to do besides showing text.
struct TerminalEvents {
  int bells = 0;
  int titleChanges = 0;      // window title or icon name
  int unknownSequences = 0;  // escapes, CSIs, OSCs, DCSs and controls libvterm does not know
  std::vector<std::string> unknown;  // a few of them, for the failure message
  bool altScreen = false;            // the full-screen mode is on
  bool cursorVisible = true;
  int cursorShape = 1;      // libvterm's: 1 block, 2 underline, 3 bar
  bool cursorBlink = true;  // as libvterm starts
  int mouse = 0;            // libvterm's mouse mode: 0 none, 1 clicks, 2 drags, 3 all motion
};

class PtyTerminal {
 public:
  PtyTerminal(const std::string& program, const PtyOptions& options);
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  void send(std::string_view bytes);
  // Keys by name, encoded as the terminal sends them in its present modes (application
  // cursor keys and the like), all in one write: "F1".."F12", "Enter", "Escape", "Space",
  // "BSpace", "Tab", "Up", "Down", "Left", "Right", "Home", "End", "PageUp", "PageDown",
  // "IC", "DC", "C-x" for a control character, and any single character as itself.
  // Throws std::invalid_argument on a name it does not know.
  void sendKeys(const std::vector<std::string>& names);
  // Feeds output to the terminal until `done` holds or `seconds` pass; returns `done`'s value.
  bool waitUntil(const std::function<bool()>& done, double seconds = 10);
  bool waitForText(std::string_view utf8, double seconds = 10);
  // Reads output until none has come for `quietSeconds`.
  void settle(double quietSeconds = 0.3);
  // Reads output until `fd` can be read or `seconds` pass; returns whether it can be read.
  bool waitReadable(int fd, double seconds);

  // Row 1..rows as UTF-8, an empty cell as a blank.
  std::string row(int row) const;
  std::string screenText() const;  // all rows, each ending in '\n'
  char32_t cell(int row, int column) const;
  bool cellBlinks(int row, int column) const;
  bool cellBold(int row, int column) const;
  // The palette index of a cell's foreground, -1 for the terminal's default colour.
  int cellForeground(int row, int column) const;
  int cellBackground(int row, int column) const;  // the same for the background
  int cursorRow() const;                          // 1-based
  int cursorColumn() const;                       // 1-based
  const TerminalEvents& events() const {
    catchUp();
    return events_;
  }
  const std::string& output() const { return output_; }  // every byte the child wrote
  // When the last of those bytes was read: the end of an update, for timing one.
  std::chrono::steady_clock::time_point lastOutputAt() const { return lastOutputAt_; }

  // The terminal's settings as `stty -g` would print them: now, and before the child ran.
  std::string settings() const;
  const std::string& initialSettings() const { return initialSettings_; }
  void resize(int rows, int columns);
  void signal(int signal);
  // Closes the terminal's side, as when a terminal window is closed.
  void hangUp();
  // Waits for the child's end, reading its output meanwhile: its exit status, 128 + n after
  // signal n, -1 if it is still running after `seconds`.
  int waitExit(double seconds = 10);
  bool running() { return waitExit(0) < 0; }
  const std::string& stderrText() const { return stderr_; }
  pid_t pid() const { return pid_; }

 private:
  void startEmulator(const PtyOptions& options);
  bool pump(int timeoutMs, int alsoFd = -1);
  void feed(std::string_view bytes) const;
  void catchUp() const;  // feeds what the emulator has yet to see
  struct Vt;
  std::unique_ptr<Vt> vt_;
  int master_ = -1;
  int slave_ = -1;  // held open so the terminal outlives the child and can be asked after
  int stderrRead_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  std::string output_;
  std::chrono::steady_clock::time_point lastOutputAt_{};
  std::string stderr_;
  std::string initialSettings_;
  bool deferScreen_ = false;
  // The emulator's state, brought up to date from output_ by catchUp(), also from a const
  // accessor.
  mutable size_t fed_ = 0;     // bytes of output_ the emulator has seen
  mutable std::string unfed_;  // the start of a control sequence that feed() has yet to see whole
  mutable char lastPrinted_ = ' ';  // the ASCII character a repeat (CSI n b) repeats, or 0
  mutable TerminalEvents events_;
};

// Path of the browser under test.
std::string browserPath();

}  // namespace kvmr::test
