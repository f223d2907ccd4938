// kvmr-floor: the least a terminal program can cost, to put the timed figures beside.
//
//   kvmr-floor START_BYTES KEY_BYTES [START_WRITES [GAP_MICROSECONDS]]
//
// Starts, draws START_BYTES of screen in one write, then answers each key with KEY_BYTES in
// one write, until 'q'. It reads no file and keeps no state but a count, so its times are
// what the pseudo-terminal, the scheduler and the driver cost by themselves. With START_WRITES
// the start-up is drawn in that many writes, each after GAP_MICROSECONDS (default 500) of work
// on the processor, as a program that draws a screen before it opens its files.

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

namespace {

// Text that fills BYTES in all, in screens of at most 24 rows, so the terminal never scrolls,
// ending in `tail`. The letter changes with each call, so every answer changes the screen.
std::string drawing(long bytes, const std::string& head, const std::string& tail, char letter) {
  std::string out = head;
  long row = 0;
  while (static_cast<long>(out.size() + tail.size()) < bytes) {
    if (row % 24 == 0) out += "\x1b[H";
    std::string line(79, letter);
    line += "\r\n";
    const long room = bytes - static_cast<long>(out.size() + tail.size());
    out +=
        line.substr(0, static_cast<size_t>(std::min<long>(room, static_cast<long>(line.size()))));
    ++row;
  }
  return out + tail;
}

bool writeAll(const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, s.data() + done, s.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Keeps the processor busy for MICROSECONDS, as work between two screens does.
void work(long microseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
  while (std::chrono::steady_clock::now() < end) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 5) {
    const std::string usage =
        "usage: kvmr-floor START_BYTES KEY_BYTES [START_WRITES [GAP_MICROSECONDS]]\n";
    (void)!::write(STDERR_FILENO, usage.data(), usage.size());
    return 2;
  }
  const long startBytes = std::atol(argv[1]);
  const long keyBytes = std::atol(argv[2]);
  const long startWrites = argc > 3 ? std::max(1L, std::atol(argv[3])) : 1;
  const long gap = argc > 4 ? std::atol(argv[4]) : 500;
  termios saved{};
  const bool isTerminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (isTerminal) {
    termios raw = saved;
    ::cfmakeraw(&raw);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  int status = 0;
  const std::string start = drawing(startBytes, "\x1b[?1049h\x1b[2J", "\x1b[25;1HREADY", '.');
  // Pieces of the start-up, the last ending with READY; the text is the same however cut.
  const size_t piece = start.size() / static_cast<size_t>(startWrites);
  for (long i = 0; i < startWrites && status == 0; ++i) {
    if (i > 0) work(gap);
    const size_t from = static_cast<size_t>(i) * piece;
    const size_t to = i + 1 == startWrites ? start.size() : from + piece;
    if (!writeAll(start.substr(from, to - from))) status = 1;
  }
  char key[64];
  for (long count = 0; status == 0; ++count) {
    const ssize_t n = ::read(STDIN_FILENO, key, sizeof key);
    if (n <= 0 || key[0] == 'q') break;
    if (!writeAll(drawing(keyBytes, "", "", static_cast<char>('a' + count % 26)))) status = 1;
  }
  writeAll("\x1b[?1049l");
  if (isTerminal) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return status;
}
