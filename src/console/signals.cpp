#include "console/signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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

void onSignal(int signal) {
  const int saved = errno;
  g_arrived = 1;
  const auto byte = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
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
  for (const auto& saved : g_savedActions) ::sigaction(saved.signal, &saved.action, nullptr);
  g_savedActions.clear();
  for (int& fd : g_pipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

int pipe() { return g_pipe[0]; }

bool arrived() { return g_arrived != 0; }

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
