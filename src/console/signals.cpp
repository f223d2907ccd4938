#include "console/signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

namespace kvmr::signals {

namespace {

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

int g_pipe[2] = {-1, -1};
// Set before the byte is written, so that a present() with nothing to serve spares a read.
volatile sig_atomic_t g_arrived = 0;

struct SavedAction {
  int signal;
  struct sigaction action;
};
std::vector<SavedAction> g_savedActions;  // what was there before us, put back at the end

// The read that waits for a key without a poll reads a copy of the terminal's descriptor. A
// signal that comes between the look at g_arrived and the read, or while the read waits, puts
// an empty pipe's end in the copy's place: the read (restarted or not) then ends at once, with
// whatever it had read already kept, and the copy is pointed at the terminal again.
int g_terminalFd = -1;
int g_readFd = -1;
int g_emptyFd = -1;  // the reading end of a pipe whose writing end is closed
volatile sig_atomic_t g_reading = 0;
volatile sig_atomic_t g_diverted = 0;

void onSignal(int signal) {
  const int saved = errno;
  g_arrived = 1;
  const auto byte = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
  if (g_reading && !g_diverted) {
    g_diverted = 1;
    ::dup3(g_emptyFd, g_readFd, O_CLOEXEC);
  }
  errno = saved;
}

// What a fault handler may use: the settings saved at start and the bytes that leave the
// full-screen mode, prepared in advance.
termios g_shellModes{};
bool g_haveShellModes = false;
char g_leaveScreen[512];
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

}  // namespace

bool install() {
  if (::pipe(g_pipe) != 0) return false;
  for (int fd : g_pipe) {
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

void remove() {
  g_leaveScreenLength = 0;
  for (int* fd : {&g_readFd, &g_emptyFd}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  g_terminalFd = -1;
  for (const auto& saved : g_savedActions) ::sigaction(saved.signal, &saved.action, nullptr);
  g_savedActions.clear();
  for (int& fd : g_pipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

int pipe() { return g_pipe[0]; }

bool arrived() { return g_arrived != 0; }

bool prepareRead(int fd) {
  if (g_readFd >= 0) return true;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  ::close(ends[1]);
  g_emptyFd = ends[0];
  g_readFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (g_readFd < 0) {
    ::close(g_emptyFd);
    g_emptyFd = -1;
    return false;
  }
  g_terminalFd = fd;
  return true;
}

long readOrSignal(void* buffer, unsigned long size) {
  g_reading = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  long n = -1;
  int error = EINTR;
  if (!g_arrived) {
    n = ::read(g_readFd, buffer, size);
    error = errno;
  }
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_reading = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (g_diverted) {
    ::dup3(g_terminalFd, g_readFd, O_CLOEXEC);
    g_diverted = 0;
    if (n == 0) n = -1, error = EINTR;  // the empty pipe's end, not the terminal's
  }
  errno = error;
  return n;
}

std::vector<int> take() {
  g_arrived = 0;
  std::vector<int> taken;
  unsigned char bytes[64];
  for (;;) {
    const ssize_t n = ::read(g_pipe[0], bytes, sizeof bytes);
    if (n <= 0) break;
    taken.insert(taken.end(), bytes, bytes + n);
  }
  return taken;
}

bool isEnding(int signal) {
  return std::find(std::begin(kEndingSignals), std::end(kEndingSignals), signal) !=
         std::end(kEndingSignals);
}

void prepareFaultLeave(const termios* shellModes, const std::string& leaveBytes) {
  g_leaveScreenLength = 0;
  g_haveShellModes = shellModes != nullptr;
  if (shellModes) g_shellModes = *shellModes;
  if (leaveBytes.size() > sizeof g_leaveScreen) return;
  std::memcpy(g_leaveScreen, leaveBytes.data(), leaveBytes.size());
  g_leaveScreenLength = leaveBytes.size();
}

}  // namespace kvmr::signals
