#include "console/terminal_modes.hpp"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace kvmr {

namespace {

constexpr int kDefaultEscDelayMs = 25;

int positiveNumber(const char* text) {
  if (!text || !*text) return 0;
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  return (*end == '\0' && n > 0 && n < 10000) ? static_cast<int>(n) : 0;
}

}  // namespace

// Ctrl-S and Ctrl-Q reach us as keys (and are ignored) rather than stopping and starting the
// output: a stray Ctrl-S would freeze the screen, and while a write waits for the terminal to
// start again no signal can be served, so not even SIGTERM would end us. Cbreak, not raw: the
// terminal's interrupt, quit and suspend keys (Ctrl-C, Ctrl-\, Ctrl-Z) keep working. The
// output goes out as written: an update places the cursor by address and never counts on a
// newline's carriage return, and the kernel then copies it without looking at every byte.
termios programModes(termios modes) {
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

// Sets the terminal's settings even when the shell has already taken the terminal over: when
// we run under a wrapper (make run, a script), the shell sees the job stop as soon as the
// wrapper stops, and a stop signal for changing the settings from the background would then
// freeze us half restored.
void setModes(const termios& modes) {
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGTTOU, &ignore, &old);
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
  ::sigaction(SIGTTOU, &old, nullptr);
}

std::string enterSequence(const TerminalStrings& strings) {
  std::string out;
  appendCapability(strings, strings.smcup, out);
  appendCapability(strings, strings.pasteOn, out);
  appendCapability(strings, strings.mouseOn, out);
  appendCapability(strings, strings.cursorShape, out);
  return out;
}

namespace {

// What every leaving switches off, in the reverse order of entering.
void appendModesOff(const TerminalStrings& strings, std::string& out) {
  appendCapability(strings, strings.cursorReset, out);
  appendCapability(strings, strings.mouseOff, out);
  appendCapability(strings, strings.pasteOff, out);
}

}  // namespace

std::string leaveSequence(const TerminalStrings& strings, WindowSize size) {
  std::string out;
  appendCapability(strings, strings.sgr0, out);
  if (strings.colours > 0) appendCapability(strings, strings.op, out);
  if (strings.expand && !strings.cup.empty())
    appendCapability(strings, strings.expand(strings.cup, size.rows - 1, 0), out);
  appendCapability(strings, strings.el, out);
  appendModesOff(strings, out);
  appendCapability(strings, strings.cnorm, out);
  appendCapability(strings, strings.rmkx, out);
  appendCapability(strings, strings.rmcup, out);
  return out;
}

std::string faultLeaveSequence(const TerminalStrings& strings) {
  std::string out;
  appendCapability(strings, strings.sgr0, out);
  if (strings.colours > 0) appendCapability(strings, strings.op, out);
  appendModesOff(strings, out);
  appendCapability(strings, strings.cnorm, out);
  appendCapability(strings, strings.rmkx, out);
  appendCapability(strings, strings.rmcup, out);
  return out;
}

// The terminal's own answer first: LINES and COLUMNS in the environment are often left over
// from another window.
WindowSize terminalSize(int entryRows, int entryCols) {
  for (int fd : {STDOUT_FILENO, STDIN_FILENO}) {
    struct winsize size {};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
      return {size.ws_row, size.ws_col};
  }
  WindowSize s;
  if (const int r = positiveNumber(std::getenv("LINES")); r > 0)
    s.rows = r;
  else if (entryRows > 0)
    s.rows = entryRows;
  if (const int c = positiveNumber(std::getenv("COLUMNS")); c > 0)
    s.cols = c;
  else if (entryCols > 0)
    s.cols = entryCols;
  return s;
}

std::vector<std::string> standInTerminals(std::string_view term) {
  const auto startsWith = [&](std::string_view start) {
    return term.substr(0, start.size()) == start;
  };
  const bool manyColours = term.find("256color") != std::string_view::npos ||
                           term.find("direct") != std::string_view::npos;
  if (startsWith("tmux"))
    return manyColours
               ? std::vector<std::string>{"tmux-256color", "screen-256color", "tmux", "screen"}
               : std::vector<std::string>{"tmux", "screen"};
  if (startsWith("screen"))
    return manyColours ? std::vector<std::string>{"screen-256color", "screen"}
                       : std::vector<std::string>{"screen"};
  if (startsWith("xterm-") || term.ends_with("-256color")) return {"xterm-256color", "xterm"};
  return {};
}

bool localeIsUtf8() {
  const char* codeset = ::nl_langinfo(CODESET);
  return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

int escDelayMs() {
  const char* value = std::getenv("ESCDELAY");
  if (!value || !*value) return kDefaultEscDelayMs;
  char* end = nullptr;
  const long ms = std::strtol(value, &end, 10);
  return (*end == '\0' && ms >= 0 && ms <= 10000) ? static_cast<int>(ms) : kDefaultEscDelayMs;
}

bool noColourWanted() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && *value != '\0';
}

std::string clipboardSequence(const TerminalStrings& strings, std::string_view text) {
  if (strings.copyStart.empty()) return "";
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out = strings.copyStart;
  for (size_t i = 0; i < text.size(); i += 3) {
    const auto byte = [&](size_t k) {
      return k < text.size() ? static_cast<unsigned>(static_cast<unsigned char>(text[k])) : 0u;
    };
    const unsigned group = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
    out += kDigits[(group >> 18) & 63];
    out += kDigits[(group >> 12) & 63];
    out += i + 1 < text.size() ? kDigits[(group >> 6) & 63] : '=';
    out += i + 2 < text.size() ? kDigits[group & 63] : '=';
  }
  return out + strings.copyEnd;
}

bool writeAll(int fd, const std::string& bytes) {
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n > 0) {
      data += n;
      left -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 100);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace kvmr
