/*
 * Runs a program on a pseudo-terminal of its own and keeps a libvterm screen of what it draws, so
 * that tests can press keys and look at cells. The constructor prepares environment and arguments,
 * opens the terminal, forks and then sets up the emulator. Output moves only when something calls
 * pump, directly or through the waiting methods: it is appended to output_, and catchUp passes the
 * part not yet parsed through feed to libvterm. The screen readers call catchUp first, so they see
 * everything pumped so far. Keys go the other way: libvterm encodes them and send writes them to
 * the program.
 */
#include "support/pty_terminal.hpp"

#include <fcntl.h>
#include <glob.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>

#include "text/cp437.hpp"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace kvmr::test {

namespace {

// Returns an empty string when no pattern matches. The path is copied out before globfree releases
// the list it came from.
std::string fakeTimeLibrary() {
  glob_t found{};
  std::string path;
  for (const char* pattern :
       {"/usr/lib/*/faketime/libfaketime.so.1", "/usr/lib/faketime/libfaketime.so.1"}) {
    if (::glob(pattern, 0, nullptr, &found) == 0 && found.gl_pathc > 0) path = found.gl_pathv[0];
    ::globfree(&found);
    if (!path.empty()) break;
  }
  return path;
}

// Keeps notes of unknown sequences readable in a test's message: an escape byte comes out as \x1b.
std::string printable(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

using Clock = std::chrono::steady_clock;

// Where the terminal's answers and encoded keys go.
struct OutputSink {
  // This points at the terminal's own descriptor variable rather than holding a copy, so after
  // hangUp a write sees -1 and fails instead of reaching a descriptor number that has been reused.
  int* master = nullptr;
  // While keys are encoded, what the terminal would send is gathered here, to go in one write.
  std::string* keyed = nullptr;
};

}  // namespace

// libvterm keeps pointers to the callback tables and to the sink, so they live here beside the
// emulator and must last as long as it does.
struct PtyTerminal::Vt {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  VTermScreenCallbacks callbacks{};
  VTermParserCallbacks fallbacks{};
  OutputSink sink;
};

namespace {

int onBell(void* user) {
  ++static_cast<TerminalEvents*>(user)->bells;
  return 1;
}

// Titles are counted, whatever their text, while the other properties keep the last value set.
// Returning 1 tells libvterm that the property was handled.
int onTermProp(VTermProp prop, VTermValue* value, void* user) {
  auto* events = static_cast<TerminalEvents*>(user);
  if (prop == VTERM_PROP_TITLE || prop == VTERM_PROP_ICONNAME) ++events->titleChanges;
  if (prop == VTERM_PROP_ALTSCREEN) events->altScreen = value->boolean;
  if (prop == VTERM_PROP_CURSORVISIBLE) events->cursorVisible = value->boolean;
  if (prop == VTERM_PROP_CURSORSHAPE) events->cursorShape = value->number;
  if (prop == VTERM_PROP_CURSORBLINK) events->cursorBlink = value->boolean;
  if (prop == VTERM_PROP_MOUSE) events->mouse = value->number;
  return 1;
}

// The count goes on without limit, but the list stops at 20 texts, so a program that floods the
// terminal can't flood the notes.
void noteUnknown(void* user, std::string what) {
  auto* events = static_cast<TerminalEvents*>(user);
  ++events->unknownSequences;
  if (events->unknown.size() < 20) events->unknown.push_back(std::move(what));
}

int onUnknownControl(unsigned char control, void* user) {
  noteUnknown(user, "control " + std::to_string(control));
  return 1;
}

int onUnknownEscape(const char* bytes, size_t length, void* user) {
  noteUnknown(user, "ESC " + printable(std::string_view(bytes, length)));
  return 1;
}

// Rebuilds the sequence as text: leader "?", arguments 1 and 5 and command "x" give "CSI ?1;5x". A
// missing argument leaves its place empty between the semicolons, and CSI_ARG strips the flag bit
// that libvterm stores with the number.
int onUnknownCsi(const char* leader, const long args[], int argcount, const char* intermed,
                 char command, void* user) {
  std::string text = "CSI ";
  if (leader) text += leader;
  for (int i = 0; i < argcount; ++i) {
    if (i > 0) text += ';';
    if (!CSI_ARG_IS_MISSING(args[i])) text += std::to_string(CSI_ARG(args[i]));
  }
  if (intermed) text += intermed;
  text += command;
  noteUnknown(user, text);
  return 1;
}

int onUnknownOsc(const char* command, size_t length, void* user) {
  noteUnknown(user, "OSC " + printable(std::string_view(command, length)));
  return 1;
}

int onUnknownDcs(const char* command, size_t length, void* user) {
  noteUnknown(user, "DCS " + printable(std::string_view(command, length)));
  return 1;
}

// What the terminal answers (to a status request, say) goes back to the program.
void onOutput(const char* bytes, size_t length, void* user) {
  auto* sink = static_cast<OutputSink*>(user);
  if (sink->keyed) {
    sink->keyed->append(bytes, length);
    return;
  }
  const int fd = *sink->master;
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

// Tries the named keys first, then function keys, control keys and at last a single character.
// Returns false for a name that fits none of them, with nothing encoded.
bool keyByName(VTerm* vt, const std::string& name) {
  static const std::map<std::string, VTermKey> kKeys = {{"Enter", VTERM_KEY_ENTER},
                                                        {"Tab", VTERM_KEY_TAB},
                                                        {"BSpace", VTERM_KEY_BACKSPACE},
                                                        {"Escape", VTERM_KEY_ESCAPE},
                                                        {"Up", VTERM_KEY_UP},
                                                        {"Down", VTERM_KEY_DOWN},
                                                        {"Left", VTERM_KEY_LEFT},
                                                        {"Right", VTERM_KEY_RIGHT},
                                                        {"IC", VTERM_KEY_INS},
                                                        {"DC", VTERM_KEY_DEL},
                                                        {"Home", VTERM_KEY_HOME},
                                                        {"End", VTERM_KEY_END},
                                                        {"PageUp", VTERM_KEY_PAGEUP},
                                                        {"PageDown", VTERM_KEY_PAGEDOWN}};
  if (const auto it = kKeys.find(name); it != kKeys.end()) {
    vterm_keyboard_key(vt, it->second, VTERM_MOD_NONE);
    return true;
  }
  if (name == "Space") {
    vterm_keyboard_unichar(vt, ' ', VTERM_MOD_NONE);
    return true;
  }
  // At least two characters are asked for, so "F" alone falls through and is typed as a letter.
  // "F12" is a key, while "F13" is refused.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F' &&
      name.find_first_not_of("0123456789", 1) == std::string::npos) {
    const int n = std::atoi(name.c_str() + 1);
    if (n < 1 || n > 12) return false;
    vterm_keyboard_key(vt, static_cast<VTermKey>(VTERM_KEY_FUNCTION(n)), VTERM_MOD_NONE);
    return true;
  }
  if (name.size() == 3 && name.rfind("C-", 0) == 0) {
    vterm_keyboard_unichar(vt, static_cast<unsigned char>(name[2]), VTERM_MOD_CTRL);
    return true;
  }
  // One character, in UTF-8.
  const auto lead = static_cast<unsigned char>(name.empty() ? 0 : name[0]);
  // The lead byte tells how long the character must be. A continuation byte in first place gives
  // 0, which matches no name, and a longer unknown word such as "Foo" fails because its lead byte
  // promises a single byte.
  const size_t length = lead < 0x80    ? 1
                        : lead >= 0xF0 ? 4
                        : lead >= 0xE0 ? 3
                        : lead >= 0xC0 ? 2
                                       : 0;
  if (name.empty() || name.size() != length) return false;
  // The mask strips the length bits of the lead byte, and each further byte adds six bits. For
  // "é", bytes C3 A9, the mask is 7F >> 2 = 1F, which leaves 3; 3 << 6 with 29 added is E9.
  uint32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(name[i]) & 0x3F);
  vterm_keyboard_unichar(vt, c, VTERM_MOD_NONE);
  return true;
}

}  // namespace

bool fakeTimeAvailable() { return !fakeTimeLibrary().empty(); }

std::string browserPath() { return KVMR_BROWSER; }

namespace {

// The environment the program starts with: the test's own, but for what the terminal is, which
// comes from the test alone, and the options' changes.
std::vector<std::string> childEnvironment(const PtyOptions& options) {
  // A map lets a later setting replace an earlier one, so the order below decides: inherited
  // values first, then the terminal's, then the clock's, and the options' own changes last.
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // The first "=" separates name and value; any further ones belong to the value.
    const size_t eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  // What the terminal is comes from the test alone.
  for (const char* name : {"LINES", "COLUMNS", "TERMINFO", "TMUX", "STY", "ESCDELAY"})
    env.erase(name);
  // LANGUAGE goes too, since it begins with LANG, so that LC_ALL alone sets the locale.
  for (const auto& prefix : {"LC_", "LANG"})
    for (auto it = env.begin(); it != env.end();)
      it = it->first.rfind(prefix, 0) == 0 ? env.erase(it) : std::next(it);
  env["TERM"] = options.term;
  env["LC_ALL"] = options.locale;
  if (options.fakeDate) {
    const std::string library = fakeTimeLibrary();
    if (library.empty()) throw std::runtime_error("libfaketime not found (make deps installs it)");
    env["LD_PRELOAD"] = library;
    // With "@" the clock starts at the given date and runs on from there. The monotonic clock is
    // left real, so that the program's timeouts keep their length.
    env["FAKETIME"] = "@" + options.date;
    env["FAKETIME_DONT_FAKE_MONOTONIC"] = "1";
    // A sanitizer runtime wants to be loaded first; the preloaded clock is harmless.
    env["ASAN_OPTIONS"] = env["ASAN_OPTIONS"] + ":verify_asan_link_order=0";
  }
  // "NAME=value" sets a variable and a bare "NAME" removes it; "NAME=" sets it to an empty value.
  for (const auto& change : options.env) {
    const size_t eq = change.find('=');
    if (eq == std::string::npos)
      env.erase(change);
    else
      env[change.substr(0, eq)] = change.substr(eq + 1);
  }
  std::vector<std::string> envText;
  for (const auto& [name, value] : env) envText.push_back(name + "=" + value);
  return envText;
}

// The child's side of the fork, to the program's start: it never returns.
[[noreturn]] void startChild(const PtyOptions& options, int master, int slave, const int errPipe[2],
                             char* const* argv, char* const* envp) {
  // As a terminal window starts a program: no signal ignored or blocked, whatever the test
  // runner had; and a signal that dumps core leaves no file behind.
  for (int signal = 1; signal < NSIG; ++signal) ::signal(signal, SIG_DFL);
  // An ignored signal and a blocked one both survive execve, which is why the mask is emptied in
  // addition to the handlers being reset.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  ::close(master);
  // login_tty makes the child a session leader with this terminal as its controlling one, and as
  // its standard input, output and error. The redirections below must come after it, or it would
  // undo them. Every failed step of the preparation ends with status 126.
  if (::login_tty(slave) != 0) _exit(126);
  // The groups have to go before the user: once setuid has given up root, they could no longer be
  // changed. A negative id leaves the child's own in place.
  if (options.gid >= 0 && (::setgroups(0, nullptr) != 0 || ::setgid(options.gid) != 0)) _exit(126);
  if (options.uid >= 0 && ::setuid(options.uid) != 0) _exit(126);
  // Entered after the change of user, so the new user must have access to the folder.
  if (!options.directory.empty() && ::chdir(options.directory.c_str()) != 0) _exit(126);
  // The terminal stays the controlling one, so the program can still reach it through /dev/tty.
  if (options.stdinNull) {
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, STDIN_FILENO);
  }
  // The pipe's own descriptors are closed after the copy, so that standard error alone holds the
  // write end open and the reader sees the end of the stream when its last holder is gone.
  if (options.stderrPipe) {
    ::dup2(errPipe[1], STDERR_FILENO);
    ::close(errPipe[0]);
    ::close(errPipe[1]);
  }
  ::execve(argv[0], argv, envp);
  // Reached only when execve fails. _exit skips the exit handlers and buffered output copied from
  // the test process, which would otherwise run or appear twice.
  _exit(127);
}

}  // namespace

PtyTerminal::PtyTerminal(const std::string& program, const PtyOptions& options)
    : vt_(std::make_unique<Vt>()), deferScreen_(options.deferScreen) {
  // The pointer lists refer to the strings' own storage, so envText and argText are complete
  // before any pointer is taken and stay unchanged until the fork. execve needs a null pointer at
  // the end of each list.
  std::vector<std::string> envText = childEnvironment(options);
  std::vector<char*> envp;
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argText{program};
  argText.insert(argText.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (auto& a : argText) argv.push_back(a.data());
  argv.push_back(nullptr);

  int errPipe[2] = {-1, -1};
  if (options.stderrPipe && ::pipe(errPipe) != 0) throw std::runtime_error("pipe failed");

  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  // forkpty in two steps, so that the settings are noted before the child can change them.
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
    throw std::runtime_error("openpty failed");
  // Taken before the fork, so a test can compare it with settings() later to see whether the
  // program put the terminal back.
  initialSettings_ = settings();
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) startChild(options, master_, slave_, errPipe, argv.data(), envp.data());
  // The parent gives up the write end, as the read end would never report the end of the stream
  // while a copy was open here. Reading is made non-blocking because pump reads until nothing is
  // left.
  if (options.stderrPipe) {
    ::close(errPipe[1]);
    stderrRead_ = errPipe[0];
    ::fcntl(stderrRead_, F_SETFL, ::fcntl(stderrRead_, F_GETFL) | O_NONBLOCK);
  }
  // The parent keeps the terminal's side open: its settings can be asked after the child's
  // end, and what the child wrote last can still be read.
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);

  // Must be done before the first pump, which may feed output to the emulator at once. Output
  // written meanwhile waits in the terminal.
  startEmulator(options);
}

void PtyTerminal::startEmulator(const PtyOptions& options) {
  vt_->vt = vterm_new(options.rows, options.columns);
  vterm_set_utf8(vt_->vt, 1);
  vt_->sink.master = &master_;
  vterm_output_set_callback(vt_->vt, onOutput, &vt_->sink);
  vt_->screen = vterm_obtain_screen(vt_->vt);
  // Without this libvterm keeps no alternate screen, and a program that switches to one would draw
  // over the normal screen.
  vterm_screen_enable_altscreen(vt_->screen, 1);
  vt_->callbacks.bell = onBell;
  vt_->callbacks.settermprop = onTermProp;
  vterm_screen_set_callbacks(vt_->screen, &vt_->callbacks, &events_);
  vt_->fallbacks.control = onUnknownControl;
  vt_->fallbacks.escape = onUnknownEscape;
  vt_->fallbacks.csi = onUnknownCsi;
  vt_->fallbacks.osc = onUnknownOsc;
  vt_->fallbacks.dcs = onUnknownDcs;
  vterm_screen_set_unrecognised_fallbacks(vt_->screen, &vt_->fallbacks, &events_);
  // The reset comes last, so that the cursor properties it sets at the start already reach events_
  // through the callbacks.
  vterm_screen_reset(vt_->screen, 1);
}

PtyTerminal::~PtyTerminal() {
  // A negative status_ means that the child has not been waited for, so it is killed and collected
  // here and leaves no zombie. After waitExit has collected it, its number may belong to another
  // process and is left alone.
  if (pid_ > 0 && status_ < 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  for (int fd : {master_, slave_, stderrRead_})
    if (fd >= 0) ::close(fd);
  if (vt_->vt) vterm_free(vt_->vt);
}

// Waits up to timeoutMs, then takes in everything the program has written. Returns true only when
// bytes came; alsoFd merely ends the wait early and is neither read nor counted.
bool PtyTerminal::pump(int timeoutMs, int alsoFd) {
  // A closed stream is left out by poll() as a negative descriptor.
  pollfd fds[3] = {{master_, POLLIN, 0}, {stderrRead_, POLLIN, 0}, {alsoFd, POLLIN, 0}};
  const nfds_t count = 3;
  if (::poll(fds, count, timeoutMs) <= 0) return false;
  bool got = false;
  char buffer[4096];
  if (master_ >= 0 && (fds[0].revents & POLLIN)) {
    for (;;) {
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      lastOutputAt_ = Clock::now();
      output_.append(buffer, static_cast<size_t>(n));
      // With a deferred screen the bytes are just stored, and parsing waits until a reader or
      // sendKeys asks for it.
      if (!deferScreen_) catchUp();
      got = true;
    }
  }
  // A pipe whose writers are gone may report only POLLHUP. It has to be read even so, to find its
  // end.
  if (stderrRead_ >= 0 && (fds[1].revents & (POLLIN | POLLHUP))) {
    for (;;) {
      const ssize_t n = ::read(stderrRead_, buffer, sizeof buffer);
      if (n <= 0) {
        // Zero is the end of the stream: closing it and setting -1 takes it out of later polls,
        // which would otherwise return at once each time. A negative result just means that
        // nothing more is there now.
        if (n == 0) {
          ::close(stderrRead_);
          stderrRead_ = -1;
        }
        break;
      }
      stderr_.append(buffer, static_cast<size_t>(n));
      got = true;
    }
  }
  return got;
}

// libvterm 0.1.4 leaves the cursor beyond the last column after a repeat (CSI n b) that
// reaches it, so the next character wraps and scrolls where xterm and tmux write it in the
// last column. Curses repeats ASCII characters that way, so the repeats are written out
// here before libvterm sees them.
void PtyTerminal::feed(std::string_view bytes) const {
  // A sequence can be cut in two by the end of a read, so what was held back last time goes in
  // front. For example, "-" followed by CSI 9 b becomes ten dashes in all.
  std::string in = unfed_ + std::string(bytes);
  unfed_.clear();
  std::string out;
  size_t i = 0;
  while (i < in.size()) {
    const auto b = static_cast<unsigned char>(in[i]);
    if (b != 0x1b) {
      if (b >= 0x20 && b < 0x7f) lastPrinted_ = static_cast<char>(b);
      if (b >= 0x80) lastPrinted_ = '\0';  // a character of several bytes: libvterm's own
      out += in[i++];
      continue;
    }
    // A lone escape at the end can't be judged yet and waits for the next bytes.
    if (i + 1 == in.size()) {
      unfed_ = in.substr(i);
      break;
    }
    if (in[i + 1] != '[') {
      out += in[i++];
      continue;
    }
    size_t j = i + 2;
    // Parameter and intermediate bytes lie between 0x20 and 0x3f, so the first byte outside that
    // range is the one that names the command.
    while (j < in.size() && static_cast<unsigned char>(in[j]) >= 0x20 &&
           static_cast<unsigned char>(in[j]) <= 0x3f)
      ++j;
    if (j == in.size()) {
      unfed_ = in.substr(i);
      break;
    }
    const std::string parameters = in.substr(i + 2, j - i - 2);
    // Only a repeat with a plain number, or none, is written out. After a character of several
    // bytes there is no single byte to repeat, and the sequence goes to libvterm as it came.
    if (in[j] == 'b' && lastPrinted_ != '\0' &&
        parameters.find_first_not_of("0123456789") == std::string::npos) {
      const int count = parameters.empty() ? 1 : std::atoi(parameters.c_str());
      out.append(static_cast<size_t>(count), lastPrinted_);
    } else {
      out.append(in, i, j + 1 - i);
    }
    i = j + 1;
  }
  vterm_input_write(vt_->vt, out.data(), out.size());
}

// fed_ counts the bytes of output_ already parsed, so each byte is fed once and in order, however
// many readers call this.
void PtyTerminal::catchUp() const {
  if (fed_ == output_.size()) return;
  feed(std::string_view(output_).substr(fed_));
  fed_ = output_.size();
}

void PtyTerminal::sendKeys(const std::vector<std::string>& names) {
  catchUp();  // the keys' encoding follows the modes the output has set
  std::string bytes;
  // While this is set, onOutput gathers the bytes instead of writing them. It must be cleared on
  // both ways out, since it points at a local string. All names are encoded before anything is
  // sent, so an unknown name throws without any key having reached the program.
  vt_->sink.keyed = &bytes;
  for (const auto& name : names) {
    if (!keyByName(vt_->vt, name)) {
      vt_->sink.keyed = nullptr;
      throw std::invalid_argument("no key named '" + name + "'");
    }
  }
  vt_->sink.keyed = nullptr;
  send(bytes);
}

void PtyTerminal::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n < 0) {
      // The terminal's input is full. Pumping takes in output meanwhile, so a program that is
      // itself stuck writing can go on and read its keys.
      if (errno == EAGAIN || errno == EINTR) {
        pump(10);
        continue;
      }
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

bool PtyTerminal::waitUntil(const std::function<bool()>& done, double seconds) {
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(seconds));
  for (;;) {
    // Asked before the clock is looked at, so the condition is tested at least once, even with 0
    // seconds, and again after the last pump.
    if (done()) return true;
    if (Clock::now() >= end) return false;
    pump(20);
  }
}

// The rows are joined by line breaks, so a text that wraps from one row to the next is not found.
bool PtyTerminal::waitForText(std::string_view text, double seconds) {
  return waitUntil([&] { return screenText().find(text) != std::string::npos; }, seconds);
}

// Returns after a whole quiet interval without output; each arrival starts the interval again, so
// a program that never stops writing keeps it here.
void PtyTerminal::settle(double quietSeconds) {
  const int ms = static_cast<int>(quietSeconds * 1000);
  while (pump(ms)) {
  }
}

// The program's output is pumped during the wait, so that it can't get stuck on a full terminal
// before it does what fd is waiting for.
bool PtyTerminal::waitReadable(int fd, double seconds) {
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(seconds));
  for (;;) {
    pollfd probe{fd, POLLIN, 0};
    if (::poll(&probe, 1, 0) > 0) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) return false;
    // With both streams closed there is nothing to pump, and a single poll covers the time left.
    if (master_ < 0 && stderrRead_ < 0) {
      pollfd only{fd, POLLIN, 0};
      return ::poll(&only, 1, static_cast<int>(left.count())) > 0;
    }
    pump(static_cast<int>(std::min<long>(left.count(), 1000)), fd);
  }
}

char32_t PtyTerminal::cell(int row, int column) const {
  catchUp();
  VTermScreenCell c{};
  vterm_screen_get_cell(vt_->screen, VTermPos{row - 1, column - 1}, &c);
  // Rows and columns count from 1 here and from 0 in libvterm. A cell never written has no
  // character and reads as a blank.
  return c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
}

bool PtyTerminal::cellBlinks(int row, int column) const {
  catchUp();
  VTermScreenCell c{};
  vterm_screen_get_cell(vt_->screen, VTermPos{row - 1, column - 1}, &c);
  return c.attrs.blink;
}

bool PtyTerminal::cellBold(int row, int column) const {
  catchUp();
  VTermScreenCell c{};
  vterm_screen_get_cell(vt_->screen, VTermPos{row - 1, column - 1}, &c);
  return c.attrs.bold;
}

int PtyTerminal::cellForeground(int row, int column) const {
  catchUp();
  VTermScreenCell c{};
  vterm_screen_get_cell(vt_->screen, VTermPos{row - 1, column - 1}, &c);
  // Both the default colour and a direct RGB colour give -1; any other result is a palette index.
  if (VTERM_COLOR_IS_DEFAULT_FG(&c.fg) || !VTERM_COLOR_IS_INDEXED(&c.fg)) return -1;
  return c.fg.indexed.idx;
}

int PtyTerminal::cellBackground(int row, int column) const {
  catchUp();
  VTermScreenCell c{};
  vterm_screen_get_cell(vt_->screen, VTermPos{row - 1, column - 1}, &c);
  if (VTERM_COLOR_IS_DEFAULT_BG(&c.bg) || !VTERM_COLOR_IS_INDEXED(&c.bg)) return -1;
  return c.bg.indexed.idx;
}

// The width is the emulator's present one, so it follows resize. Blanks at the end are kept, and
// the text can have more bytes than columns, as it is UTF-8.
std::string PtyTerminal::row(int row) const {
  catchUp();
  int rows = 0, columns = 0;
  vterm_get_size(vt_->vt, &rows, &columns);
  std::string out;
  for (int c = 1; c <= columns; ++c) out += utf8Encode(cell(row, c));
  return out;
}

std::string PtyTerminal::screenText() const {
  catchUp();
  int rows = 0, columns = 0;
  vterm_get_size(vt_->vt, &rows, &columns);
  std::string out;
  for (int r = 1; r <= rows; ++r) out += row(r) + "\n";
  return out;
}

int PtyTerminal::cursorRow() const {
  catchUp();
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_->vt), &pos);
  return pos.row + 1;
}

int PtyTerminal::cursorColumn() const {
  catchUp();
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_->vt), &pos);
  return pos.col + 1;
}

std::string PtyTerminal::settings() const {
  termios t{};
  // After hangUp there is no terminal left to ask. The child's end alone doesn't matter, since the
  // parent holds this side open.
  if (slave_ < 0 || ::tcgetattr(slave_, &t) != 0) return "unknown";
  char text[64];
  std::snprintf(text, sizeof text, "%x:%x:%x:%x", t.c_iflag, t.c_oflag, t.c_cflag, t.c_lflag);
  std::string out = text;
  for (cc_t c : t.c_cc) {
    std::snprintf(text, sizeof text, ":%x", c);
    out += text;
  }
  return out;
}

void PtyTerminal::resize(int rows, int columns) {
  // The emulator changes size first, so that whatever the program redraws on the signal meets a
  // screen of the new size.
  vterm_set_size(vt_->vt, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ::ioctl(master_, TIOCSWINSZ, &size);  // the kernel tells the program with SIGWINCH
}

void PtyTerminal::signal(int signal) {
  // Once the child has been collected its number may be reused, so no signal is sent any more.
  if (status_ < 0) ::kill(pid_, signal);
}

// Closing the master is what hangs up the program's terminal. The -1 values keep poll and the
// destructor away from the closed descriptors, while the output and the screen taken in so far can
// still be read.
void PtyTerminal::hangUp() {
  if (slave_ >= 0) ::close(slave_);
  slave_ = -1;
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

int PtyTerminal::waitExit(double seconds) {
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(seconds));
  while (status_ < 0) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // An exit gives its own status, and a signal gives 128 plus its number: signal 9 becomes
      // 137. The value is kept, so a later call returns it without waiting again.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      settle(0.05);  // what it wrote last
      break;
    }
    // -1 means that the child is still running, and the call can be repeated.
    if (Clock::now() >= end) return -1;
    // Pumping while waiting keeps the program from blocking on a full terminal and so never
    // ending. With nothing open it just sleeps 20 ms between checks.
    if (master_ >= 0 || stderrRead_ >= 0)
      pump(20);
    else
      ::usleep(20000);
  }
  return status_;
}

}  // namespace kvmr::test
