/*
 * Turns bytes read from a descriptor into a queue of keys. waitForInput appends what it reads to
 * pending_, decodePending moves the decoded keys from there to keys_, and gather alternates the
 * two until a key is queued or, when not blocking, no more input is waiting. The signal descriptor
 * is polled alongside, so the owner can serve signals in the middle of a wait.
 */
#include "console/input.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace kvmr {

KeyInput::KeyInput(const KeyDecoder& decoder, int escDelayMs, int fd, int signalFd, Owner& owner)
    : decoder_(decoder), escDelayMs_(escDelayMs), fd_(fd), signalFd_(signalFd), owner_(owner) {}

bool KeyInput::waitForInput(int timeoutMs) {
  pollfd fds[2] = {{fd_, POLLIN, 0}, {signalFd_, POLLIN, 0}};
  const int ready = ::poll(fds, 2, timeoutMs);
  if (ready < 0) {
    if (errno == EINTR) return false;
    owner_.terminalGone();
  }
  if (fds[1].revents & POLLIN) owner_.serveSignals();
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    char buffer[256];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n > 0) {
      pending_.append(buffer, static_cast<size_t>(n));
      // A full 256 bytes may have left more behind, so only a shorter read lets gather(false) skip
      // its next poll.
      drained_ = n < static_cast<ssize_t>(sizeof buffer);
      return true;
    }
    if (n == 0 || (errno != EINTR && errno != EAGAIN)) owner_.terminalGone();
  }
  return false;
}

void KeyInput::decodePending(bool atEnd) {
  DecodedKeys decoded = decoder_.decode(pending_, atEnd);
  pending_.erase(0, decoded.used);
  // The bytes are already erased, so keys the owner drops are lost, and a blocking gather goes on
  // waiting.
  if (owner_.dropsKeys()) return;
  for (auto& key : decoded.keys) keys_.push_back(std::move(key));
}

void KeyInput::gather(bool block) {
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

std::string KeyInput::take() {
  if (keys_.empty()) gather(false);
  if (keys_.empty()) return "";
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

}  // namespace kvmr
