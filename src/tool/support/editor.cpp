// Starting the user's editor as git and crontab do: through the shell for the command, with
// the file as "$1".

#include "tool/support/editor.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "tool/support/failure.hpp"

namespace kvmr::tool {

std::string chosenEditor() {
  for (const char* name : {"VISUAL", "EDITOR"})
    if (const char* value = std::getenv(name); value && *value) return value;
  return "vi";
}

namespace {

// Ignores a signal while it lives, as system() does for the program it waits for.
class IgnoredSignal {
 public:
  explicit IgnoredSignal(int signal) : signal_(signal) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(signal_, &ignore, &saved_);
  }
  ~IgnoredSignal() { sigaction(signal_, &saved_, nullptr); }
  IgnoredSignal(const IgnoredSignal&) = delete;
  IgnoredSignal& operator=(const IgnoredSignal&) = delete;

 private:
  int signal_;
  struct sigaction saved_ {};
};

}  // namespace

int runEditor(const std::string& editor, const std::string& path) {
  // "$@" is the path as it is: no blank, quote or $( ) in it is ever read by the shell.
  const std::string command = editor + " \"$@\"";
  const IgnoredSignal interrupt(SIGINT), quit(SIGQUIT);
  const pid_t child = fork();
  if (child < 0) throw Failure(std::string("cannot start the editor: ") + std::strerror(errno));
  if (child == 0) {
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    execl("/bin/sh", "sh", "-c", command.c_str(), "sh", path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR)
      throw Failure(std::string("cannot wait for the editor: ") + std::strerror(errno));
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

}  // namespace kvmr::tool
