/*
 * Checks that a blocking read for keys reports either typed bytes or a signal, and loses neither.
 * Each test gets a fresh pipe: bytes written to one end play the typing, and the read under test
 * takes them from the other. Signals are really sent, then collected with take() before reading
 * goes on.
 */
#include "console/signals.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

namespace kvmr {
namespace {

// The read that waits for a key without a poll, on a pipe standing in for the terminal.
class ReadOrSignal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::pipe(terminal_), 0);
    ASSERT_TRUE(signals::install());
    ASSERT_TRUE(signals::prepareRead(terminal_[0]));
  }
  void TearDown() override {
    signals::remove();
    // An end still at -1 was never opened or was closed by the test itself.
    for (int fd : terminal_)
      if (fd >= 0) ::close(fd);
  }

  void type(const std::string& bytes) {
    ASSERT_EQ(::write(terminal_[1], bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }
  // What one read gave: the bytes, or "<eintr>", "<end>".
  std::string read() {
    char buffer[256];
    const long n = signals::readOrSignal(buffer, sizeof buffer);
    if (n > 0) return std::string(buffer, static_cast<size_t>(n));
    if (n == 0) return "<end>";
    // errno counts only after a negative result, so the end is told apart first.
    return errno == EINTR ? "<eintr>" : "<error>";
  }

  int terminal_[2] = {-1, -1};
};

TEST_F(ReadOrSignal, GivesWhatWasTyped) {
  type("\x1bOR");
  EXPECT_EQ(read(), "\x1bOR");
  EXPECT_FALSE(signals::arrived());
}

TEST_F(ReadOrSignal, ASignalThatCameBeforeTheReadEndsItAtOnceAndKeepsTheKeys) {
  type("k");
  ::raise(SIGWINCH);
  // Both are ready here: the signal is reported first, and "k" stays in the pipe.
  EXPECT_EQ(read(), "<eintr>");
  EXPECT_EQ(signals::take(), std::vector<int>{SIGWINCH});
  EXPECT_EQ(read(), "k");
}

TEST_F(ReadOrSignal, ASignalWhileItWaitsEndsItAndTheTerminalIsReadAgainAfter) {
  const pthread_t reader = ::pthread_self();
  // Aimed at the reading thread, since a process-wide signal could land on the sender.
  std::thread sender([reader] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::pthread_kill(reader, SIGWINCH);
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(read(), "<eintr>");
  sender.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(signals::take(), std::vector<int>{SIGWINCH});
  type("after");
  EXPECT_EQ(read(), "after");
}

TEST_F(ReadOrSignal, ATerminalThatIsGoneReadsAsItsEnd) {
  ::close(terminal_[1]);
  // Keeps TearDown from closing the descriptor twice.
  terminal_[1] = -1;
  EXPECT_EQ(read(), "<end>");
}

}  // namespace
}  // namespace kvmr
