// The terminal console: shows the screen model on the terminal and reads its keys.
//
// Output is written here from the strings of the terminal's terminfo entry rather than
// through the curses screen library: each update is built in one buffer and reaches the
// terminal in a single write(2), so a terminal (or a link) never shows half an update, and
// only the cells that differ from what the terminal shows are sent. Input is read from
// standard input here too and decoded by KeyDecoder from the same entry's key strings, so
// that the decoding can be tested without a terminal and what terminals send beyond their
// entries (cursor keys outside application mode, keys with modifiers) is handled in that
// one place.
//
// The size is asked of the terminal itself (the window-size ioctl): LINES and COLUMNS in
// the environment are often left over from another window. A window larger than 80x25
// shows the picture in its middle.
//
// Signals are turned into bytes on a pipe that every wait watches, so that the terminal is
// put back and the screen repainted from ordinary code, never from inside a handler; only
// faults, after which the program cannot go on, put the terminal back from the handler.
// The terminal's own interrupt, quit and suspend keys (Ctrl-C, Ctrl-\, Ctrl-Z) keep working:
// the terminal is in cbreak mode, not raw mode, and they arrive as SIGINT, SIGQUIT, SIGTSTP.
// Its flow control keys (Ctrl-S, Ctrl-Q) do not: see programModes().
#include "console/curses_console.hpp"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <deque>
#include <vector>

#include "console/keys.hpp"
#include "screen/screen.hpp"
#include "text/cp437.hpp"
#include "text/printable.hpp"
#include "text/wrap.hpp"

// Last: the terminfo header defines a macro for every capability name (lines, columns, bell,
// ...), which would rewrite our headers. Nothing below may use those names.
#include <curses.h>
#include <term.h>

namespace kvmr {

namespace {

constexpr int kDefaultEscDelayMs = 25;
constexpr double kBeepSeconds = 0.44;

// Every signal whose default action ends the process. The faults cannot wait for the next
// wait of the program; the others are served from it and end it with 128 + n.
constexpr int kFaultSignals[] = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT,   SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
    SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
};
// Served from the waits too, without ending the program.
constexpr int kOtherServedSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};

constexpr const char* kTooSmall = "Please make the terminal at least 80 columns by 24 rows.";
constexpr const char* kHowToEnd = "Ctrl-C ends the program.";

// --- Signals -------------------------------------------------------------------------------

int g_signalPipe[2] = {-1, -1};
// Set before the byte is written, so that a present() with nothing to serve spares a read.
volatile sig_atomic_t g_signalArrived = 0;

struct SavedAction {
  int signal;
  struct sigaction action;
};
std::vector<SavedAction> g_savedActions;  // what was there before us, put back at the end

void onSignal(int signal) {
  const int saved = errno;
  g_signalArrived = 1;
  const auto byte = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
  errno = saved;
}

// What a fault handler may use: the settings saved at start and the bytes that leave the
// full-screen mode, prepared in advance.
termios g_shellModes{};
bool g_haveShellModes = false;
char g_leaveScreen[256];
size_t g_leaveScreenLength = 0;

const struct sigaction* savedAction(int signal) {
  for (const auto& saved : g_savedActions)
    if (saved.signal == signal) return &saved.action;
  return nullptr;
}

void onFault(int signal, siginfo_t* info, void*) {
  if (g_haveShellModes) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_shellModes);
  if (g_leaveScreenLength > 0) {
    [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, g_leaveScreen, g_leaveScreenLength);
  }
  const struct sigaction* earlier = savedAction(signal);
  if (info != nullptr && info->si_code > 0 && signal != SIGABRT && earlier != nullptr) {
    // A real fault happens again on return and so reaches the earlier handler (the default,
    // or a sanitizer's, which reports it).
    ::sigaction(signal, earlier, nullptr);
    return;
  }
  // Sent by a process (kill, abort): that is no crash to report; end as the signal ends.
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(signal, &standard, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
}

void installHandler(int signal, const struct sigaction& action) {
  struct sigaction old {};
  ::sigaction(signal, nullptr, &old);
  // A signal ignored by whoever started us (nohup, a background job) stays ignored.
  if (old.sa_handler == SIG_IGN && signal != SIGTSTP && signal != SIGCONT && signal != SIGWINCH)
    return;
  ::sigaction(signal, &action, &old);
  g_savedActions.push_back({signal, old});
}

bool installSignalHandlers() {
  if (::pipe(g_signalPipe) != 0) return false;
  for (int fd : g_signalPipe) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  struct sigaction served {};
  served.sa_handler = onSignal;
  sigemptyset(&served.sa_mask);
  served.sa_flags = SA_RESTART;
  for (int signal : kEndingSignals) installHandler(signal, served);
  for (int signal : kOtherServedSignals) installHandler(signal, served);
  struct sigaction fault {};
  fault.sa_sigaction = onFault;
  sigemptyset(&fault.sa_mask);
  fault.sa_flags = SA_NODEFER | SA_SIGINFO;
  for (int signal : kFaultSignals) installHandler(signal, fault);
  return true;
}

void removeSignalHandlers() {
  g_leaveScreenLength = 0;
  for (const auto& saved : g_savedActions) ::sigaction(saved.signal, &saved.action, nullptr);
  g_savedActions.clear();
  for (int& fd : g_signalPipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

bool isEndingSignal(int signal) {
  return std::find(std::begin(kEndingSignals), std::end(kEndingSignals), signal) !=
         std::end(kEndingSignals);
}

// --- The terminal's settings and capabilities ------------------------------------------------

// Cbreak: keys arrive one at a time and unechoed, the terminal's signal keys still work,
// Enter arrives as itself. Ctrl-S and Ctrl-Q reach us as keys (and are ignored) rather than
// stopping and starting the output: a stray Ctrl-S would freeze the screen, and while a
// write waits for the terminal to start again no signal can be served, so not even SIGTERM
// would end us.
termios programModes(termios modes) {
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

// Sets the terminal's settings even when the shell has already taken the terminal over:
// when we run under a wrapper (make run, a script), the shell sees the job stop as soon as
// the wrapper stops, and a stop signal for changing the settings from the background would
// then freeze us half restored.
void setModes(const termios& modes) {
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGTTOU, &ignore, &old);
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
  ::sigaction(SIGTTOU, &old, nullptr);
}

std::string terminfoString(const char* capability) {
  const char* value = ::tigetstr(const_cast<char*>(capability));
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return "";
  return value;
}

bool terminfoFlag(const char* capability) { return ::tigetflag(const_cast<char*>(capability)) > 0; }

int terminfoNumber(const char* capability) { return ::tigetnum(const_cast<char*>(capability)); }

// The bytes of the update being built. tputs hands them over one at a time and knows no
// other place to put them.
std::string g_out;
const std::string kNothing;

int appendByte(int ch) {
  g_out.push_back(static_cast<char>(ch));
  return ch;
}

void put(const std::string& capability) {
  if (capability.empty()) return;
  // Only a string that asks for padding needs tputs; the rest go as they are.
  if (capability.find("$<") == std::string::npos)
    g_out += capability;
  else
    ::tputs(capability.c_str(), 1, appendByte);
}

// A capability with parameters, each result kept: working one out costs more than the rest
// of an update, and an update asks for the same few (cursor positions, colours) again and again.
class Parameterised {
 public:
  Parameterised() = default;
  explicit Parameterised(std::string capability) : capability_(std::move(capability)) {}
  bool empty() const { return capability_.empty(); }
  const std::string& operator()(int a, int b = 0) const {
    static const std::string kNone;
    if (capability_.empty() || a < 0 || b < 0 || a >= kLimit || b >= kLimit) return kNone;
    const auto i = static_cast<size_t>(a), j = static_cast<size_t>(b);
    if (i >= cache_.size()) cache_.resize(i + 1);
    if (j >= cache_[i].size()) cache_[i].resize(j + 1);
    std::string& value = cache_[i][j];
    if (value.empty()) {
      const char* text = ::tiparm(capability_.c_str(), a, b);
      value = text ? text : "";
    }
    return value;
  }

 private:
  static constexpr int kLimit = 10000;  // rows, columns and colours are all below it
  std::string capability_;
  mutable std::vector<std::vector<std::string>> cache_;  // by a, then b, as far as asked
};

struct Capabilities {
  Parameterised cup, hpa, vpa, ech, setaf, setab;
  std::string cub1, cr, el, clear, sgr0, bold, blink, op;
  std::string smcup, rmcup, rmkx, cnorm, bel, flash, rmam, smam;
  bool autoMargins = false;  // writing the last column moves the cursor on
  bool eatsNewline = false;  // ... but only with the next character
  int colours = 0;           // 16, 8 or 0 (none, or not wanted)
};

bool noColourWanted() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && *value != '\0';
}

Capabilities readCapabilities() {
  Capabilities c;
  c.cup = Parameterised(terminfoString("cup"));
  c.hpa = Parameterised(terminfoString("hpa"));
  c.vpa = Parameterised(terminfoString("vpa"));
  c.cub1 = terminfoString("cub1");
  c.cr = terminfoString("cr");
  c.ech = Parameterised(terminfoString("ech"));
  c.el = terminfoString("el");
  c.clear = terminfoString("clear");
  c.sgr0 = terminfoString("sgr0");
  c.bold = terminfoString("bold");
  c.blink = terminfoString("blink");
  c.setaf = Parameterised(terminfoString("setaf"));
  c.setab = Parameterised(terminfoString("setab"));
  c.op = terminfoString("op");
  c.smcup = terminfoString("smcup");
  c.rmcup = terminfoString("rmcup");
  c.rmkx = terminfoString("rmkx");
  c.cnorm = terminfoString("cnorm");
  c.bel = terminfoString("bel");
  c.flash = terminfoString("flash");
  c.rmam = terminfoString("rmam");
  c.smam = terminfoString("smam");
  c.autoMargins = terminfoFlag("am");
  c.eatsNewline = terminfoFlag("xenl");
  const int colours = terminfoNumber("colors");
  // The no-color.org convention: set and not empty, no colour at all. What the highlight
  // marks then shows through bold and blink alone.
  if (!noColourWanted() && !c.setaf.empty() && !c.setab.empty() && colours >= 8)
    c.colours = colours >= 16 ? 16 : 8;
  return c;
}

// Writes the update; false when the terminal is gone.
bool flushOutput() {
  const char* data = g_out.data();
  size_t left = g_out.size();
  bool ok = true;
  while (left > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, data, left);
    if (n > 0) {
      data += n;
      left -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd fd{STDOUT_FILENO, POLLOUT, 0};
      ::poll(&fd, 1, 100);
    } else {
      ok = false;
      break;
    }
  }
  g_out.clear();
  return ok;
}

struct Size {
  int rows = 24;
  int cols = 80;
};

int positiveNumber(const char* text) {
  if (!text || !*text) return 0;
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  return (*end == '\0' && n > 0 && n < 10000) ? static_cast<int>(n) : 0;
}

// The terminal's own answer first; the environment and the entry only where it has none
// (a serial line, say).
Size terminalSize() {
  for (int fd : {STDOUT_FILENO, STDIN_FILENO}) {
    struct winsize size {};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
      return {size.ws_row, size.ws_col};
  }
  Size s;
  if (const int r = positiveNumber(std::getenv("LINES")); r > 0)
    s.rows = r;
  else if (const int t = terminfoNumber("lines"); t > 0)
    s.rows = t;
  if (const int c = positiveNumber(std::getenv("COLUMNS")); c > 0)
    s.cols = c;
  else if (const int t = terminfoNumber("cols"); t > 0)
    s.cols = t;
  return s;
}

// Colours: the PC's numbering (1 blue, 4 red) to the terminal's (1 red, 4 blue).
int terminalColour(int pc) {
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[pc & 7] + ((pc & 8) ? 8 : 0);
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

bool g_open = false;
Capabilities g_caps;

// Enters the full-screen mode; the screen is repainted after it.
void enterTerminal() {
  setModes(programModes(g_shellModes));
  put(g_caps.smcup);
  flushOutput();
}

// Gives the terminal back as it was: the normal screen, the shell's settings.
void leaveTerminal(const Size& size) {
  put(g_caps.sgr0);
  if (g_caps.colours > 0) put(g_caps.op);
  put(g_caps.cup(size.rows - 1, 0));
  put(g_caps.el);
  put(g_caps.cnorm);
  put(g_caps.rmkx);
  put(g_caps.rmcup);
  flushOutput();
  setModes(g_shellModes);
}

// How a cell is shown: the terminal's colour (-1 for its own), bold, blink.
struct Look {
  int colour = -1;
  bool bold = false;
  bool blink = false;
  bool operator==(const Look&) const = default;
};

class CursesConsole : public Console {
 public:
  explicit CursesConsole(bool utf8)
      : decoder_(terminalKeyStrings(), utf8), escDelayMs_(escDelayMs()), size_(terminalSize()) {
    for (int ch = 0; ch < 256; ++ch) {
      const auto b = static_cast<unsigned char>(ch);
      const char32_t u = cp437ToUnicode(b);
      // A glyph the terminal would not show one column wide would shift the row after it.
      const std::string bytes = (utf8 && ::wcwidth(static_cast<wchar_t>(u)) == 1)
                                    ? cp437ToUtf8(b)
                                    : std::string(1, asciiFallback(b));
      Glyph& glyph = glyphs_[ch];
      glyph.size = static_cast<std::uint8_t>(std::min(bytes.size(), sizeof glyph.bytes));
      std::memcpy(glyph.bytes, bytes.data(), glyph.size);
    }
  }

  ~CursesConsole() override;
  CursesConsole(const CursesConsole&) = delete;
  CursesConsole& operator=(const CursesConsole&) = delete;

  Size size() const { return size_; }

  void present(const Screen& screen) override {
    serviceSignals();
    draw(screen);
    send();
  }

  void waitForKey(const Screen& screen) override {
    present(screen);
    gather(true);
  }

  bool waitForKeyFor(const Screen& screen, int milliseconds) override {
    present(screen);
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
      gather(false);
      if (!keys_.empty()) return true;
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
      if (wait <= 0) return false;
      waitForInput(static_cast<int>(wait));
    }
  }

  std::string readKeyNoWait() override {
    if (keys_.empty()) gather(false);
    if (keys_.empty()) return "";
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
  }

  void beep(const Screen& screen) override {
    serviceSignals();
    draw(screen);
    put(g_caps.bel.empty() ? g_caps.flash : g_caps.bel);  // in the same write as the screen
    send();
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
  bool tooSmall() const { return size_.rows < kRows - 1 || size_.cols < kColumns; }
  int top() const { return size_.rows > kRows ? (size_.rows - kRows) / 2 : 0; }
  int left() const { return size_.cols > kColumns ? (size_.cols - kColumns) / 2 : 0; }

  void send() {
    drained_ = false;
    if (!g_out.empty() && !flushOutput()) terminate(SIGHUP);  // the terminal is gone
  }

  Look lookOf(int colour) const {
    const int fg = colour & 15;
    Look look;
    look.blink = (colour & 16) != 0;
    if (g_caps.colours >= 16) {
      look.colour = terminalColour(fg);
    } else {
      if (g_caps.colours >= 8) look.colour = terminalColour(fg & 7);
      look.bold = (fg & 8) != 0;
    }
    return look;
  }

  // From whatever the terminal was left in to plain text on black.
  void resetLook() {
    put(g_caps.sgr0);
    look_ = Look{};
    lookColour_ = -1;
    if (g_caps.colours > 0) put(g_caps.setab(0));
  }

  void setLook(const Look& want) {
    if (look_ == want) return;
    // Bold and blink can only be switched off all together, colours with them.
    if ((look_.bold && !want.bold) || (look_.blink && !want.blink)) resetLook();
    if (want.bold && !look_.bold) put(g_caps.bold);
    if (want.blink && !look_.blink) put(g_caps.blink);
    if (want.colour != look_.colour && want.colour >= 0) put(g_caps.setaf(want.colour));
    look_ = want;
    lookColour_ = -1;
  }

  // Moves the cursor to a terminal position (0-based) the shortest way the entry offers.
  void moveTo(int row, int column) {
    if (cursorKnown_ && row == cursorRow_ && column == cursorColumn_) return;
    const std::string* best = &g_caps.cup(row, column);
    auto consider = [&best](const std::string& way) {
      if (!way.empty() && way.size() < best->size()) best = &way;
    };
    const int back = cursorColumn_ - column;
    const bool backspaces =
        cursorKnown_ && row == cursorRow_ && back > 0 && back <= 4 && !g_caps.cub1.empty();
    if (cursorKnown_ && row == cursorRow_) {
      consider(g_caps.hpa(column));
      if (column == 0) consider(g_caps.cr);
    }
    if (cursorKnown_ && column == cursorColumn_) consider(g_caps.vpa(row));
    if (backspaces && g_caps.cub1.size() * static_cast<size_t>(back) < best->size()) {
      for (int i = 0; i < back; ++i) put(g_caps.cub1);
    } else {
      put(*best);
    }
    cursorRow_ = row;
    cursorColumn_ = column;
    cursorKnown_ = true;
  }

  void lookFor(const Cell& cell) {
    if (cell.colour == lookColour_) return;  // most cells share their left one's
    setLook(lookOf(cell.colour));
    lookColour_ = cell.colour;
  }

  // The terminal's bottom right cell, which scrolls a terminal with automatic margins
  // unless they are switched off around it.
  void writeCorner(const Cell& cell) {
    const bool scrolls = g_caps.autoMargins && !g_caps.eatsNewline;
    // At the right edge where the cursor stands afterwards differs from terminal to terminal.
    cursorKnown_ = false;
    if (scrolls && g_caps.rmam.empty()) return;  // the one cell such a terminal cannot be given
    lookFor(cell);
    if (scrolls) put(g_caps.rmam);
    const Glyph& glyph = glyphs_[cell.ch];
    g_out.append(glyph.bytes, glyph.size);
    if (scrolls) put(g_caps.smam);
  }

  // Cells `first` to `end - 1` of row r, from where the cursor stands: the glyphs of a run
  // gathered in one buffer, a look set only where a cell's colour differs from its left one's.
  void writeCells(const Screen& screen, int r, int first, int end, int row) {
    const bool corner = row == size_.rows - 1 && left() + end - 2 == size_.cols - 1;
    const int stop = corner ? end - 1 : end;
    char buffer[kColumns * sizeof(Glyph::bytes)];
    char* to = buffer;
    for (int c = first; c < stop; ++c) {
      const Cell& cell = screen.at(r, c);
      if (cell.colour != lookColour_) {
        g_out.append(buffer, static_cast<size_t>(to - buffer));
        to = buffer;
        lookFor(cell);
      }
      const Glyph& glyph = glyphs_[cell.ch];
      std::memcpy(to, glyph.bytes, sizeof glyph.bytes);
      to += glyph.size;
    }
    g_out.append(buffer, static_cast<size_t>(to - buffer));
    cursorColumn_ += stop - first;
    // At the right edge where the cursor stands now differs from terminal to terminal.
    if (cursorColumn_ >= size_.cols) cursorKnown_ = false;
    if (corner) writeCorner(screen.at(r, end - 1));
  }

  static bool looksSame(const Cell& a, const Cell& b) {
    return a.ch == b.ch && (a.colour == b.colour || a.ch == ' ');
  }

  // Cells first to last of a row, written over; long runs of blanks are erased instead.
  // Returns the last column the terminal now shows as the screen has it.
  int writeRun(const Screen& screen, int r, int first, int last) {
    const int row = top() + r - 1;
    int lastInk = kColumns;  // the row's last cell that is not blank
    while (lastInk >= 1 && screen.at(r, lastInk).ch == ' ') --lastInk;
    moveTo(row, left() + first - 1);
    int c = first;
    while (c <= last) {
      if (c > lastInk && !g_caps.el.empty() && last - c + 1 >= static_cast<int>(g_caps.el.size())) {
        // Erased cells take the background, which is always black (resetLook).
        put(g_caps.el);  // to the terminal's edge, which is blank beside the picture anyway
        return kColumns;
      }
      int blanks = 0;
      while (c + blanks <= last && screen.at(r, c + blanks).ch == ' ') ++blanks;
      const std::string& erase = blanks > 8 ? g_caps.ech(blanks) : kNothing;
      if (!erase.empty() && static_cast<int>(erase.size()) + 6 < blanks) {
        put(erase);
        c += blanks;
        if (c <= last) moveTo(row, left() + c - 1);
        continue;
      }
      // The blanks not worth erasing, then the cells up to the next blank.
      int end = c + blanks;
      while (end <= last && screen.at(r, end).ch != ' ') ++end;
      writeCells(screen, r, c, end, row);
      c = end;
    }
    return last;
  }

  // Builds the update that makes the terminal show `screen`: only the cells that differ
  // from what it shows, then the cursor.
  void draw(const Screen& screen) {
    latest_ = screen;
    haveLatest_ = true;
    if (tooSmall()) {
      if (!showingTooSmall_) drawTooSmall();
      return;
    }
    if (!shownValid_) {
      resetLook();
      put(g_caps.clear);
      cursorRow_ = cursorColumn_ = 0;
      cursorKnown_ = true;
      shown_ = blankScreen();
      shownValid_ = true;
      showingTooSmall_ = false;
    }
    constexpr int kGap = 3;  // unchanged cells between two changes cost less sent again
    const int rows = std::min(size_.rows, kRows);  // 24 rows: the last is only a frame edge
    for (int r = 1; r <= rows; ++r) {
      if (std::memcmp(&shown_.at(r, 1), &screen.at(r, 1), sizeof(Cell) * kColumns) == 0) continue;
      int c = 1;
      while (c <= kColumns) {
        if (looksSame(shown_.at(r, c), screen.at(r, c))) {
          ++c;
          continue;
        }
        int last = c;
        for (int k = c + 1; k <= kColumns && k - last <= kGap + 1; ++k)
          if (!looksSame(shown_.at(r, k), screen.at(r, k))) last = k;
        c = writeRun(screen, r, c, last) + 1;
      }
    }
    shown_ = screen;
    const int row = std::min(screen.row(), rows), column = std::min(screen.column(), kColumns);
    moveTo(top() + row - 1, left() + column - 1);
  }

  static Screen blankScreen() {
    Screen blank;
    blank.setColour(kNormalColour);
    blank.clear();
    return blank;
  }

  // Keys are not taken meanwhile (see decodePending), so the notice says how to leave.
  void drawTooSmall() {
    resetLook();
    put(g_caps.clear);
    cursorKnown_ = false;
    const std::string seen = "It has " + std::to_string(size_.cols) + " columns and " +
                             std::to_string(size_.rows) + " rows now.";
    std::vector<std::string> wrapped;
    for (const std::string& paragraph : {std::string(kTooSmall), seen, std::string(kHowToEnd)})
      for (auto& line : wrapWords(paragraph, static_cast<size_t>(size_.cols)).wrappedLines)
        wrapped.push_back(std::move(line));
    for (int i = 0; i < static_cast<int>(wrapped.size()) && i < size_.rows; ++i) {
      std::string line = wrapped[static_cast<size_t>(i)];
      // Not the last cell of the last row, where some terminals scroll.
      if (i == size_.rows - 1 && static_cast<int>(line.size()) >= size_.cols)
        line.resize(static_cast<size_t>(size_.cols - 1));
      put(g_caps.cup(i, 0));
      g_out += line;
    }
    showingTooSmall_ = true;
    shownValid_ = false;
  }

  // After a resize or a return from suspension the terminal's contents are unknown.
  void repaintAll() {
    shownValid_ = false;
    showingTooSmall_ = false;
    cursorKnown_ = false;
    if (haveLatest_) draw(latest_);
    send();
  }

  void suspend() {
    leaveTerminal(size_);
    struct sigaction standard {
    }, mine{};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(SIGTSTP, &standard, &mine);
    ::raise(SIGTSTP);  // stops here until the shell continues us
    ::sigaction(SIGTSTP, &mine, nullptr);
    enterTerminal();
  }

  [[noreturn]] void terminate(int signal) {
    closeCursesConsole();
    std::exit(128 + signal);
  }

  // `pipeReady`: a wait saw bytes on the pipe (whose flag may have been taken already).
  void serviceSignals(bool pipeReady = false) {
    if (!pipeReady && !g_signalArrived) return;
    g_signalArrived = 0;
    unsigned char signals[64];
    bool repaint = false;
    for (;;) {
      const ssize_t n = ::read(g_signalPipe[0], signals, sizeof signals);
      if (n <= 0) break;
      for (ssize_t i = 0; i < n; ++i) {
        const int signal = signals[i];
        if (isEndingSignal(signal)) terminate(signal);
        if (signal == SIGTSTP) suspend();
        // Stopped and continued from outside, the shell may have changed the settings.
        if (signal == SIGCONT) setModes(programModes(g_shellModes));
        if (signal == SIGWINCH) size_ = terminalSize();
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
    if (fds[1].revents & POLLIN) serviceSignals(true);
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[256];
      const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n > 0) {
        pending_.append(buffer, static_cast<size_t>(n));
        drained_ = n < static_cast<ssize_t>(sizeof buffer);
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
        // Right after a read that took all there was, asking again would only cost a call.
        if (drained_ || !waitForInput(0)) return;
        continue;
      }
      waitForInput(-1);
    }
  }

  void sleepFor(double seconds) {
    drained_ = false;  // keys may come meanwhile
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(seconds));
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
    while (wait > 0) {
      // Only the signal pipe: keys typed meanwhile wait in the terminal for the next read.
      pollfd fd{g_signalPipe[0], POLLIN, 0};
      if (::poll(&fd, 1, static_cast<int>(wait)) == 0) return;  // the time is up
      serviceSignals(true);
      wait = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
    }
  }

  KeyDecoder decoder_;
  int escDelayMs_;
  Size size_;
  // The bytes each code page 437 byte is sent as: at most three in UTF-8, kept inline so a
  // run of cells is copied without a string per cell.
  struct Glyph {
    char bytes[4] = {};
    std::uint8_t size = 0;
  };
  Glyph glyphs_[256];
  std::string pending_;           // bytes read but not yet decoded
  std::deque<std::string> keys_;  // decoded keys not yet read
  // The last read took all the terminal had, and nothing has been shown or waited for since.
  bool drained_ = false;
  Screen shown_{};  // what the terminal shows, when shownValid_
  bool shownValid_ = false;
  Screen latest_{};  // the last screen asked for, to repaint from
  bool haveLatest_ = false;
  bool showingTooSmall_ = false;
  // The terminal's attributes. Every paint of an unknown terminal starts with resetLook, so
  // they are known wherever a cell is written.
  Look look_{};
  int lookColour_ = -1;                   // the screen colour look_ was set for by lookFor, or -1
  int cursorRow_ = 0, cursorColumn_ = 0;  // 0-based, on the terminal, when cursorKnown_
  bool cursorKnown_ = false;
};

CursesConsole* g_console = nullptr;

CursesConsole::~CursesConsole() {
  if (g_console == this) g_console = nullptr;
}

// Checks the terminal without writing a byte to it: a terminal type that cannot be driven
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
  if (terminfoString("cup").empty() || terminfoString("clear").empty()) {
    ::del_curterm(cur_term);
    why = "kvmr: terminal type '" + shown + "' cannot position the cursor";
    return false;
  }
  return true;
}

void prepareFaultLeave() {
  g_leaveScreenLength = 0;
  std::string bytes = g_caps.sgr0 + (g_caps.colours > 0 ? g_caps.op : "") + g_caps.cnorm +
                      g_caps.rmkx + g_caps.rmcup;
  if (bytes.size() > sizeof g_leaveScreen) return;
  std::memcpy(g_leaveScreen, bytes.data(), bytes.size());
  g_leaveScreenLength = bytes.size();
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
  g_haveShellModes = ::tcgetattr(STDIN_FILENO, &g_shellModes) == 0;
  if (!g_haveShellModes) {
    ::del_curterm(cur_term);
    why = "kvmr: cannot read the terminal's settings";
    return nullptr;
  }
  g_caps = readCapabilities();
  if (!installSignalHandlers()) {
    ::del_curterm(cur_term);
    why = "kvmr: cannot set up signal handling";
    return nullptr;
  }
  prepareFaultLeave();
  g_open = true;
  enterTerminal();
  auto console = std::make_unique<CursesConsole>(localeIsUtf8());
  g_console = console.get();
  return console;
}

void closeCursesConsole() {
  if (!g_open) return;
  g_open = false;
  leaveTerminal(g_console ? g_console->size() : terminalSize());
  g_console = nullptr;
  removeSignalHandlers();
  ::del_curterm(cur_term);
}

}  // namespace kvmr
