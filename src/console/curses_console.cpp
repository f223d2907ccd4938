// The terminal console: shows the screen model on the terminal and reads its keys.
//
// Output is written from the strings of the terminal's terminfo entry rather than through
// the curses screen library: the renderer builds each update in one buffer and it reaches the
// terminal in a single write(2), so a terminal (or a link) never shows half an update, and
// only the cells that differ from what the terminal shows are sent. Input is read from
// standard input too and decoded by KeyDecoder from the same entry's key strings, so that the
// decoding can be tested without a terminal and what terminals send beyond their entries
// (cursor keys outside application mode, keys with modifiers) is handled in that one place.
//
// This is the one unit that speaks to the terminfo library: it reads the entry and hands its
// strings to the renderer, the modes and the decoder, none of which know curses.
//
// The size is asked of the terminal itself (the window-size ioctl). A window larger than
// 80x25 shows the picture in its middle.
#include "console/curses_console.hpp"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "console/key_decoder.hpp"
#include "console/key_input.hpp"
#include "console/legend_click.hpp"
#include "console/renderer.hpp"
#include "console/signals.hpp"
#include "console/terminal_modes.hpp"
#include "screen/screen.hpp"
#include "text/printable.hpp"

// Last: the terminfo header defines a macro for every capability name (lines, columns, bell,
// ...), which would rewrite our headers. Nothing below may use those names.
#include <curses.h>
#include <term.h>

namespace kvmr {

namespace {

constexpr double kBeepSeconds = 0.44;

std::string terminfoString(const char* capability) {
  const char* value = ::tigetstr(const_cast<char*>(capability));
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return "";
  return value;
}

bool terminfoFlag(const char* capability) { return ::tigetflag(const_cast<char*>(capability)) > 0; }

int terminfoNumber(const char* capability) { return ::tigetnum(const_cast<char*>(capability)); }

std::string expandCapability(const std::string& capability, int a, int b) {
  const char* text = ::tiparm(capability.c_str(), a, b);
  return text ? text : "";
}

// tputs hands the bytes over one at a time and knows no other place to put them.
std::string* g_padded = nullptr;

int appendByte(int ch) {
  g_padded->push_back(static_cast<char>(ch));
  return ch;
}

void appendPadded(const std::string& capability, std::string& out) {
  g_padded = &out;
  ::tputs(capability.c_str(), 1, appendByte);
  g_padded = nullptr;
}

// The DEC private modes of xterm and the terminals that follow it: pastes marked, clicks
// reported (presses and releases, no motion) in the SGR form.
constexpr const char* kPasteOn = "\x1b[?2004h";
constexpr const char* kPasteOff = "\x1b[?2004l";
constexpr const char* kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1000l";
constexpr int kBlinkingUnderline = 3;  // the cursor shape a DOS screen showed

// The console's set-up and its end run once each: marked cold, they are compiled for size
// (the browser's code is resident whole) and set apart from the code that answers a key.
[[gnu::cold]] TerminalStrings readStrings(const ConsoleOptions& options) {
  TerminalStrings s;
  s.cup = terminfoString("cup");
  s.hpa = terminfoString("hpa");
  s.vpa = terminfoString("vpa");
  s.cub1 = terminfoString("cub1");
  s.cr = terminfoString("cr");
  s.ech = terminfoString("ech");
  s.el = terminfoString("el");
  s.clear = terminfoString("clear");
  s.sgr0 = terminfoString("sgr0");
  s.bold = terminfoString("bold");
  s.blink = terminfoString("blink");
  s.setaf = terminfoString("setaf");
  s.setab = terminfoString("setab");
  s.op = terminfoString("op");
  s.smcup = terminfoString("smcup");
  s.rmcup = terminfoString("rmcup");
  s.rmkx = terminfoString("rmkx");
  s.cnorm = terminfoString("cnorm");
  s.bel = terminfoString("bel");
  s.flash = terminfoString("flash");
  s.rmam = terminfoString("rmam");
  s.smam = terminfoString("smam");
  s.autoMargins = terminfoFlag("am");
  s.eatsNewline = terminfoFlag("xenl");
  s.backColourErase = terminfoFlag("bce");
  const int colours = terminfoNumber("colors");
  // What the highlight marks without colour shows through bold and blink alone.
  if (!noColourWanted() && !s.setaf.empty() && !s.setab.empty() && colours >= 8)
    s.colours = colours >= 16 ? 16 : 8;
  s.expand = expandCapability;
  s.padded = appendPadded;
  // An entry with a mouse (kmous) and an alternate screen (smcup) follows xterm in its private
  // modes (the Linux console has the one but not the other); the entry's own strings for pastes
  // come first where it has them.
  const bool xtermLike = !terminfoString("kmous").empty() && !s.smcup.empty();
  s.pasteOn = terminfoString("BE");
  s.pasteOff = terminfoString("BD");
  if (xtermLike && (s.pasteOn.empty() || s.pasteOff.empty())) {
    s.pasteOn = kPasteOn;
    s.pasteOff = kPasteOff;
  }
  if (xtermLike && options.mouse) {
    s.mouseOn = kMouseOn;
    s.mouseOff = kMouseOff;
  }
  // The clipboard where the entry says the terminal takes it (Ms) or it follows xterm; GNU
  // screen passes it on to the terminal it runs in only wrapped in its own pass-through.
  if (!terminfoString("Ms").empty() || xtermLike) {
    const char* term = std::getenv("TERM");
    const bool screen =
        term && std::string_view(term).substr(0, 6) == "screen" && !std::getenv("TMUX");
    s.copyStart = screen ? "\x1bP\x1b]52;c;" : "\x1b]52;c;";
    s.copyEnd = screen ? "\x07\x1b\\" : "\x1b\\";
  }
  const std::string shape = terminfoString("Ss");
  const std::string reset = terminfoString("Se");
  if (!shape.empty() && !reset.empty()) {
    s.cursorShape = expandCapability(shape, kBlinkingUnderline, 0);
    s.cursorReset = reset;
  }
  return s;
}

WindowSize windowSize() { return terminalSize(terminfoNumber("lines"), terminfoNumber("cols")); }

[[gnu::cold]] KeyStrings terminalKeyStrings() {
  KeyStrings strings;
  for (const auto& key : terminfoKeys()) {
    std::string value = terminfoString(key.capability);
    if (!value.empty()) strings.emplace_back(key.capability, std::move(value));
  }
  return strings;
}

bool g_open = false;
TerminalStrings g_strings;
termios g_shellModes{};

// Enters the full-screen mode; the screen is repainted after it.
void enterTerminal() {
  setModes(programModes(g_shellModes));
  writeAll(STDOUT_FILENO, enterSequence(g_strings));
}

// Gives the terminal back as it was: the normal screen, the shell's settings.
void leaveTerminal(const WindowSize& size) {
  writeAll(STDOUT_FILENO, leaveSequence(g_strings, size));
  setModes(g_shellModes);
}

class CursesConsole : public Console, private KeyInput::Owner {
 public:
  explicit CursesConsole(bool utf8)
      : renderer_(g_strings, utf8, windowSize()),
        input_(KeyDecoder(terminalKeyStrings(), utf8), escDelayMs(), STDIN_FILENO, signals::pipe(),
               *this) {
    if (signals::prepareRead(STDIN_FILENO)) input_.useWakingRead();
  }

  ~CursesConsole() override;
  CursesConsole(const CursesConsole&) = delete;
  CursesConsole& operator=(const CursesConsole&) = delete;

  WindowSize size() const { return renderer_.size(); }

  void present(const Screen& screen) override {
    serviceSignals();
    renderer_.draw(screen);
    send();
  }

  void waitForKey(const Screen& screen) override {
    present(screen);
    input_.gather(true);
  }

  bool waitForKeyFor(const Screen& screen, int milliseconds) override {
    present(screen);
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
      input_.gather(false);
      if (input_.haveKey()) return true;
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
      if (wait <= 0) return false;
      input_.waitForInput(static_cast<int>(wait));
    }
  }

  Key readKeyNoWait() override { return input_.take(); }

  void beep(const Screen& screen) override {
    serviceSignals();
    renderer_.draw(screen);
    // In the same write as the screen.
    renderer_.append(g_strings.bel.empty() ? g_strings.flash : g_strings.bel);
    send();
    sleepFor(kBeepSeconds);
  }

  void pause(const Screen& screen, double seconds) override {
    present(screen);
    sleepFor(seconds);
  }

  void setTyping(bool typing) override { typing_ = typing; }
  void setKeysLine(std::string_view text) override { renderer_.setKeysLine(text); }

  // In a write of its own: the screen is as it was.
  void copyText(const std::string& utf8) override {
    const std::string bytes = clipboardSequence(g_strings, utf8);
    if (!bytes.empty() && !writeAll(STDOUT_FILENO, bytes)) terminate(SIGHUP);
  }

  LocalTime now() override {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  }

 private:
  void send() {
    input_.mayHaveMore();
    std::string& out = renderer_.output();
    if (out.empty()) return;
    const bool sent = writeAll(STDOUT_FILENO, out);
    out.clear();
    if (!sent) terminate(SIGHUP);  // the terminal is gone
  }

  void suspend() {
    leaveTerminal(size());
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

  // KeyInput::Owner
  void serveSignals() override { serviceSignals(true); }
  [[noreturn]] void terminalGone() override { terminate(SIGHUP); }
  bool dropsKeys() const override { return renderer_.tooSmall(); }
  void repaint() override {
    renderer_.repaint();
    send();
  }
  bool typing() const override { return typing_; }

  // The wheel is Up and Down; a click on a legend line is that line's function key.
  Key keyForMouse(const MouseReport& report) override {
    if (!report.press) return {};
    const int button = report.button & ~(4 | 8 | 16);  // with Shift, Alt or Ctrl as well
    if (button == 64) return kWheelUpKey;
    if (button == 65) return kWheelDownKey;
    const Screen* shown = renderer_.latest();
    if (button != 0 || !shown) return {};
    return legendKeyAt(*shown, report.row - renderer_.pictureTop(),
                       report.column - renderer_.pictureLeft());
  }

  // `pipeReady`: a wait saw bytes on the pipe (whose flag may have been taken already).
  void serviceSignals(bool pipeReady = false) {
    if (!pipeReady && !signals::arrived()) return;
    bool repaint = false;
    for (const int signal : signals::take()) {
      if (signals::isEnding(signal)) terminate(signal);
      if (signal == SIGTSTP) suspend();
      // Stopped and continued from outside, the shell may have changed the settings.
      if (signal == SIGCONT) setModes(programModes(g_shellModes));
      if (signal == SIGWINCH) renderer_.resize(windowSize());
      repaint = true;  // resized, or continued after a stop
    }
    if (repaint) {
      renderer_.repaint();
      send();
    }
  }

  void sleepFor(double seconds) {
    input_.mayHaveMore();  // keys may come meanwhile
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(seconds));
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
    while (wait > 0) {
      // Only the signal pipe: keys typed meanwhile wait in the terminal for the next read.
      pollfd fd{signals::pipe(), POLLIN, 0};
      if (::poll(&fd, 1, static_cast<int>(wait)) == 0) return;  // the time is up
      serviceSignals(true);
      wait = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
    }
  }

  Renderer renderer_;
  KeyInput input_;
  bool typing_ = false;
};

CursesConsole* g_console = nullptr;
std::string g_standInNote;  // said on stderr once the terminal is given back

// Once, at the end: the renderer's and the key reader's tables go with it.
[[gnu::cold]] CursesConsole::~CursesConsole() {
  if (g_console == this) g_console = nullptr;
}

// Checks the terminal without writing a byte to it: a terminal type that cannot be driven
// must not get half a screen's worth of escape sequences.
[[gnu::cold]] bool terminalUsable(const char* term, std::string& why) {
  const std::string shown = printable(term);
  int status = 0;
  int result = ::setupterm(const_cast<char*>(term), STDOUT_FILENO, &status);
  if (result != OK && status == 0) {
    // No entry of its own (a new terminal's name, not yet in this terminfo): the nearest of its
    // family, told at the end.
    for (const std::string& other : standInTerminals(term)) {
      if (::setupterm(const_cast<char*>(other.c_str()), STDOUT_FILENO, &status) != OK) continue;
      result = OK;
      g_standInNote = "kvmr: terminal type '" + shown + "' has no terminfo entry here; '" + other +
                      "' was used in its place";
      break;
    }
  }
  if (result != OK) {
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

}  // namespace

[[gnu::cold]] std::unique_ptr<Console> openCursesConsole(std::string& why,
                                                         const ConsoleOptions& options) {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    why = "kvmr: standard input and output must be a terminal";
    return nullptr;
  }
  const char* term = std::getenv("TERM");
  if (!term || !*term) {
    why = "kvmr: TERM is not set (set it to your terminal's type, e.g. xterm-256color)";
    return nullptr;
  }
  // The character type alone (the terminal's encoding, the widths of characters): nothing
  // here formats numbers or dates or collates, the system's error texts stay in English like
  // the rest of each message, and each other category would be one more file mapped.
  std::setlocale(LC_CTYPE, "");
  if (!terminalUsable(term, why)) return nullptr;
  if (::tcgetattr(STDIN_FILENO, &g_shellModes) != 0) {
    ::del_curterm(cur_term);
    why = "kvmr: cannot read the terminal's settings";
    return nullptr;
  }
  g_strings = readStrings(options);
  if (!signals::install()) {
    ::del_curterm(cur_term);
    why = "kvmr: cannot set up signal handling";
    return nullptr;
  }
  signals::prepareFaultLeave(&g_shellModes, faultLeaveSequence(g_strings));
  g_open = true;
  enterTerminal();
  auto console = std::make_unique<CursesConsole>(localeIsUtf8());
  g_console = console.get();
  return console;
}

[[gnu::cold]] void closeCursesConsole() {
  if (!g_open) return;
  g_open = false;
  leaveTerminal(g_console ? g_console->size() : windowSize());
  g_console = nullptr;
  signals::remove();
  ::del_curterm(cur_term);
  if (!g_standInNote.empty()) std::fprintf(stderr, "%s\n", g_standInNote.c_str());
  g_standInNote.clear();
}

}  // namespace kvmr
