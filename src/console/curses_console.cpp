// The terminal console: shows the screen model through ncursesw and reads keys.
//
// Output goes through curses, which sends only the cells that changed. Input does not:
// the bytes are read from standard input here and decoded by KeyDecoder from the strings
// of the terminal's terminfo entry, so that the decoding can be tested without a terminal
// and what terminals send beyond their entries (cursor keys outside application mode,
// keys with modifiers) is handled in that one place.
//
// Signals are turned into bytes on a pipe that every wait watches, so that the terminal is
// put back and the screen repainted from ordinary code, never from inside a handler.
// The terminal's own interrupt, quit and suspend keys (Ctrl-C, Ctrl-\, Ctrl-Z) keep working:
// the terminal is in cbreak mode, not raw mode, and they arrive as SIGINT, SIGQUIT, SIGTSTP.
// Its flow control keys (Ctrl-S, Ctrl-Q) do not: see stopFlowControl().
#include "console/curses_console.hpp"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <deque>

#include "console/keys.hpp"
#include "screen/cp437.hpp"
#include "screen/printable.hpp"
#include "screen/screen.hpp"

// Last: curses defines macros such as clear() and erase() that would rewrite our headers.
#include <curses.h>
#include <term.h>

namespace kvmr {

namespace {

constexpr int kDefaultEscDelayMs = 25;
constexpr double kBeepSeconds = 0.44;
constexpr int kTerminatingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH};
constexpr const char* kTooSmall = "Please make the terminal at least 80 columns by 24 rows.";

int g_signalPipe[2] = {-1, -1};
struct sigaction g_oldActions[sizeof kHandledSignals / sizeof kHandledSignals[0]];

void onSignal(int signal) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
  errno = saved;
}

// A crash must not leave the terminal unusable either. The handler may only do what is
// safe there: put back the settings saved at start, leave the full-screen mode with bytes
// prepared in advance, then let the earlier handler (the default, or a sanitizer's) act.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_oldFatalActions[sizeof kFatalSignals / sizeof kFatalSignals[0]];
termios g_shellModes{};
bool g_haveShellModes = false;
char g_leaveScreen[256];
size_t g_leaveScreenLength = 0;

void onFatalSignal(int signal, siginfo_t* info, void*) {
  if (g_haveShellModes) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_shellModes);
  if (g_leaveScreenLength > 0) {
    [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, g_leaveScreen, g_leaveScreenLength);
  }
  size_t i = 0;
  for (int fatal : kFatalSignals) {
    if (fatal == signal) ::sigaction(signal, &g_oldFatalActions[i], nullptr);
    ++i;
  }
  // A fault happens again on return and so reaches the earlier handler; a signal that was
  // sent (kill, abort) is sent again.
  if (signal == SIGABRT || info == nullptr || info->si_code <= 0) ::raise(signal);
}

void installFatalHandlers() {
  g_haveShellModes = ::tcgetattr(STDIN_FILENO, &g_shellModes) == 0;
  struct sigaction action {};
  action.sa_sigaction = onFatalSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_NODEFER | SA_SIGINFO;
  size_t i = 0;
  for (int signal : kFatalSignals) ::sigaction(signal, &action, &g_oldFatalActions[i++]);
}

void removeFatalHandlers() {
  size_t i = 0;
  for (int signal : kFatalSignals) ::sigaction(signal, &g_oldFatalActions[i++], nullptr);
  g_leaveScreenLength = 0;
}

// Gives the terminal back even when the shell has already taken it over: when we run under
// a wrapper (make run, a script), the shell sees the job stop as soon as the wrapper stops,
// and a stop signal for writing from the background would then freeze us half restored.
void endCurses() {
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGTTOU, &ignore, &old);
  ::endwin();
  ::sigaction(SIGTTOU, &old, nullptr);
}

bool installSignalHandlers() {
  if (::pipe(g_signalPipe) != 0) return false;
  for (int fd : g_signalPipe) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  size_t i = 0;
  for (int signal : kHandledSignals) ::sigaction(signal, &action, &g_oldActions[i++]);
  return true;
}

void removeSignalHandlers() {
  if (g_signalPipe[0] < 0) return;
  size_t i = 0;
  for (int signal : kHandledSignals) ::sigaction(signal, &g_oldActions[i++], nullptr);
  for (int& fd : g_signalPipe) {
    ::close(fd);
    fd = -1;
  }
}

// Colours: the PC's numbering (1 blue, 4 red) to the terminal's (1 red, 4 blue).
short terminalColour(int pc) {
  static constexpr short kAnsi[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                     COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  return static_cast<short>(kAnsi[pc & 7] + ((pc & 8) ? 8 : 0));
}

std::string terminfoString(const char* capability) {
  const char* value = ::tigetstr(const_cast<char*>(capability));
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return "";
  return value;
}

bool localeIsUtf8() {
  const char* codeset = ::nl_langinfo(CODESET);
  return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

int escDelayMs() {
  // Honour ESCDELAY as curses does, for slow links where 25 ms splits a key's bytes.
  const char* value = std::getenv("ESCDELAY");
  if (!value || !*value) return kDefaultEscDelayMs;
  char* end = nullptr;
  const long ms = std::strtol(value, &end, 10);
  return (*end == '\0' && ms >= 0 && ms <= 10000) ? static_cast<int>(ms) : kDefaultEscDelayMs;
}

KeyStrings terminalKeyStrings() {
  KeyStrings strings;
  for (const auto& key : terminfoKeys()) {
    std::string value = terminfoString(key.capability);
    if (!value.empty()) strings.emplace_back(key.capability, std::move(value));
  }
  return strings;
}

SCREEN* g_screen = nullptr;

class CursesConsole : public Console {
 public:
  CursesConsole(bool utf8, int colours)
      : utf8_(utf8),
        colours_(colours),
        decoder_(terminalKeyStrings(), utf8),
        escDelayMs_(escDelayMs()) {
    for (int ch = 0; ch < 256; ++ch) {
      const char32_t u = cp437ToUnicode(static_cast<unsigned char>(ch));
      // A glyph the terminal would not show one column wide would shift the row after it.
      glyphs_[ch] = (utf8_ && ::wcwidth(static_cast<wchar_t>(u)) == 1)
                        ? static_cast<wchar_t>(u)
                        : static_cast<wchar_t>(asciiFallback(static_cast<unsigned char>(ch)));
    }
  }

  void present(const Screen& screen) override {
    serviceSignals();
    draw(screen);
  }

  void waitForKey(const Screen& screen) override {
    present(screen);
    gather(true);
  }

  std::string readKeyNoWait() override {
    if (keys_.empty()) gather(false);
    if (keys_.empty()) return "";
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
  }

  void beep(const Screen& screen) override {
    present(screen);
    ::beep();
    sleepFor(kBeepSeconds);
  }

  void pause(const Screen& screen, double seconds) override {
    present(screen);
    sleepFor(seconds);
  }

  LocalTime now() override {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  }

 private:
  bool tooSmall() const { return LINES < kRows - 1 || COLS < kColumns; }

  void setCell(int row, int column, const Cell& cell) {
    const int fg = cell.colour & 15;
    attr_t attributes = (cell.colour & 16) ? A_BLINK : A_NORMAL;
    short pair = 0;
    if (colours_ >= 16) {
      pair = fg == kNormalColour ? 0 : static_cast<short>(fg + 1);
    } else {
      if (colours_ >= 8 && (fg & 7) != kNormalColour) pair = static_cast<short>((fg & 7) + 1);
      if (fg & 8) attributes |= A_BOLD;
    }
    const wchar_t glyph[2] = {glyphs_[cell.ch], L'\0'};
    cchar_t cc;
    ::setcchar(&cc, glyph, attributes, pair, nullptr);
    mvwadd_wch(stdscr, row - 1, column - 1, &cc);
  }

  // Writes into curses' picture of the screen only the cells that differ from what was
  // shown; refresh() then sends only what changed on the terminal.
  void draw(const Screen& screen) {
    latest_ = screen;
    haveLatest_ = true;
    if (tooSmall()) {
      if (!showingTooSmall_) {
        ::werase(stdscr);
        mvwaddnstr(stdscr, 0, 0, kTooSmall, COLS);
        showingTooSmall_ = true;
        shownValid_ = false;
      }
      ::wrefresh(stdscr);
      return;
    }
    if (showingTooSmall_) {
      ::werase(stdscr);
      showingTooSmall_ = false;
    }
    const int rows = LINES < kRows ? LINES : kRows;  // 24 rows: the last row is only a frame edge
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= kColumns; ++c)
        if (!shownValid_ || !(shown_.at(r, c) == screen.at(r, c))) setCell(r, c, screen.at(r, c));
    shown_ = screen;
    shownValid_ = true;
    const int row = screen.row() > rows ? rows : screen.row();
    const int column = screen.column() > kColumns ? kColumns : screen.column();
    ::wmove(stdscr, row - 1, column - 1);
    ::wrefresh(stdscr);
  }

  // After a resize or a return from suspension the terminal's contents are unknown.
  void repaintAll() {
    shownValid_ = false;
    showingTooSmall_ = false;
    ::werase(stdscr);
    ::clearok(curscr, TRUE);
    if (haveLatest_) draw(latest_);
  }

  void resize() {
    struct winsize size {};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
      ::resize_term(size.ws_row, size.ws_col);
  }

  void suspend() {
    endCurses();
    struct sigaction standard {
    }, mine{};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(SIGTSTP, &standard, &mine);
    ::raise(SIGTSTP);  // stops here until the shell continues us
    ::sigaction(SIGTSTP, &mine, nullptr);
  }

  [[noreturn]] void terminate(int signal) {
    closeCursesConsole();
    std::exit(128 + signal);
  }

  void serviceSignals() {
    unsigned char signals[64];
    bool repaint = false;
    for (;;) {
      const ssize_t n = ::read(g_signalPipe[0], signals, sizeof signals);
      if (n <= 0) break;
      for (ssize_t i = 0; i < n; ++i) {
        const int signal = signals[i];
        for (int t : kTerminatingSignals)
          if (signal == t) terminate(signal);
        if (signal == SIGTSTP) suspend();
        if (signal == SIGWINCH) resize();
        repaint = true;  // resized, or continued after a stop
      }
    }
    if (repaint) repaintAll();
  }

  // Waits up to `timeoutMs` (-1: as long as it takes) for input, serving signals meanwhile.
  // Returns whether bytes were read.
  bool waitForInput(int timeoutMs) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_signalPipe[0], POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeoutMs);
    if (ready < 0) {
      if (errno == EINTR) return false;
      terminate(SIGHUP);
    }
    if (fds[1].revents & POLLIN) serviceSignals();
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[256];
      const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n > 0) {
        pending_.append(buffer, static_cast<size_t>(n));
        return true;
      }
      if (n == 0 || (errno != EINTR && errno != EAGAIN)) terminate(SIGHUP);  // terminal gone
    }
    return false;
  }

  void decodePending(bool atEnd) {
    DecodedKeys decoded = decoder_.decode(pending_, atEnd);
    pending_.erase(0, decoded.used);
    // Keys pressed while the screen cannot be shown are dropped: they would act unseen.
    if (tooSmall()) return;
    for (auto& key : decoded.keys) keys_.push_back(std::move(key));
  }

  void gather(bool block) {
    for (;;) {
      decodePending(false);
      if (!pending_.empty()) {
        // The start of a key sequence: its other bytes follow at once or not at all.
        if (!waitForInput(escDelayMs_)) decodePending(true);
        continue;
      }
      if (!keys_.empty()) return;
      if (!block) {
        if (!waitForInput(0)) return;
        continue;
      }
      waitForInput(-1);
    }
  }

  void sleepFor(double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(seconds));
    auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
    while (left > 0) {
      // Only the signal pipe: keys typed meanwhile wait in the terminal for the next read.
      pollfd fd{g_signalPipe[0], POLLIN, 0};
      if (::poll(&fd, 1, static_cast<int>(left)) == 0) return;  // the time is up
      serviceSignals();
      left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
    }
  }

  bool utf8_;
  int colours_;
  KeyDecoder decoder_;
  int escDelayMs_;
  wchar_t glyphs_[256];
  std::string pending_;           // bytes read but not yet decoded
  std::deque<std::string> keys_;  // decoded keys not yet read
  Screen shown_{};                // what the terminal shows, when shownValid_
  bool shownValid_ = false;
  Screen latest_{};  // the last screen asked for, to repaint from
  bool haveLatest_ = false;
  bool showingTooSmall_ = false;
};

// Ctrl-S and Ctrl-Q reach us as keys (and are ignored) rather than stopping and starting
// the output: a stray Ctrl-S would freeze the screen, and while a write waits for the
// terminal to start again no signal can be served, so not even SIGTERM would end us.
// Curses is told, so that the setting survives a suspension; endwin() puts it back.
void stopFlowControl() {
  termios modes{};
  if (::tcgetattr(STDIN_FILENO, &modes) != 0) return;
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  ::def_prog_mode();
}

// Checks the terminal without writing a byte to it: a terminal type curses cannot drive
// must not get half a screen's worth of escape sequences.
bool terminalUsable(const char* term, std::string& why) {
  const std::string shown = printable(term);
  int status = 0;
  if (::setupterm(const_cast<char*>(term), STDOUT_FILENO, &status) != OK) {
    if (status == 0)
      why = "kvmr: unknown terminal type '" + shown + "' (set TERM to your terminal)";
    else if (status == 1)
      why = "kvmr: terminal type '" + shown + "' is a hardcopy terminal";
    else
      why = "kvmr: the terminfo database cannot be found";
    return false;
  }
  const bool addressable = !terminfoString("cup").empty() && !terminfoString("clear").empty();
  ::del_curterm(cur_term);
  if (!addressable) {
    why = "kvmr: terminal type '" + shown + "' cannot position the cursor";
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<Console> openCursesConsole(std::string& why) {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    why = "kvmr: standard input and output must be a terminal";
    return nullptr;
  }
  const char* term = std::getenv("TERM");
  if (!term || !*term) {
    why = "kvmr: TERM is not set (set it to your terminal's type, e.g. xterm-256color)";
    return nullptr;
  }
  std::setlocale(LC_ALL, "");
  if (!terminalUsable(term, why)) return nullptr;
  if (!installSignalHandlers()) {
    why = "kvmr: cannot set up signal handling";
    return nullptr;
  }
  installFatalHandlers();
  g_screen = ::newterm(term, stdout, stdin);
  if (!g_screen) {
    removeFatalHandlers();
    removeSignalHandlers();
    why = std::string("kvmr: cannot open terminal type '") + term + "'";
    return nullptr;
  }
  ::set_term(g_screen);
  for (const char* capability : {"sgr0", "cnorm", "rmcup"}) {
    const std::string bytes = terminfoString(capability);
    if (g_leaveScreenLength + bytes.size() > sizeof g_leaveScreen) break;
    std::memcpy(g_leaveScreen + g_leaveScreenLength, bytes.data(), bytes.size());
    g_leaveScreenLength += bytes.size();
  }
  ::cbreak();
  ::noecho();
  ::nonl();
  stopFlowControl();
  ::intrflush(stdscr, FALSE);
  ::keypad(stdscr, FALSE);  // keys are decoded here, from terminfo
  ::typeahead(-1);          // finish every update even when keys are waiting
  int colours = 0;
  if (::has_colors() && ::start_color() == OK) {
    colours = (COLORS >= 16 && COLOR_PAIRS > 16) ? 16 : (COLOR_PAIRS > 8 ? 8 : 0);
    for (int fg = 0; fg < colours; ++fg)
      ::init_pair(static_cast<short>(fg + 1), terminalColour(fg), COLOR_BLACK);
    // Nearly everything is drawn in green on black. Making that the terminal's normal
    // colours lets curses reset its attributes after every update without costing the
    // next update a colour change.
    if (colours > 0) ::assume_default_colors(terminalColour(kNormalColour), COLOR_BLACK);
  }
  return std::make_unique<CursesConsole>(localeIsUtf8(), colours);
}

void closeCursesConsole() {
  if (!g_screen) return;
  endCurses();
  removeFatalHandlers();
  ::delscreen(g_screen);
  g_screen = nullptr;
  removeSignalHandlers();
}

}  // namespace kvmr
