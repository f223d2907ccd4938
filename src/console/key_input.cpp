#include "console/key_input.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "console/key_decoder.hpp"
#include "console/signals.hpp"

namespace kvmr {

namespace {

constexpr long kReadBytes = 256;  // the most one read takes

}  // namespace

KeyInput::KeyInput(const KeyDecoder& decoder, int escDelayMs, int fd, int signalFd, Owner& owner)
    : decoder_(decoder), escDelayMs_(escDelayMs), fd_(fd), signalFd_(signalFd), owner_(owner) {}

bool KeyInput::waitForInput(int timeoutMs) {
  // Waiting as long as it takes, a plain read does: one system call where a poll would
  // make two. A terminal left non-blocking by someone else is waited for with poll.
  if (timeoutMs < 0 && wakingRead_) {
    char buffer[kReadBytes];
    const long n = signals::readOrSignal(buffer, sizeof buffer);
    if (n >= 0 || errno != EAGAIN) {
      const bool got = took(buffer, n);
      if (signals::arrived()) owner_.serveSignals();
      return got;
    }
  }
  pollfd fds[2] = {{fd_, POLLIN, 0}, {signalFd_, POLLIN, 0}};
  const int ready = ::poll(fds, 2, timeoutMs);
  if (ready < 0) {
    if (errno == EINTR) return false;
    owner_.terminalGone();
  }
  // The keys first, decoded as things stood when they were typed: a key typed while the
  // window was too small stays dropped even when the signal of its growing came with it.
  bool got = false;
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    char buffer[kReadBytes];
    got = took(buffer, ::read(fd_, buffer, sizeof buffer));
  }
  if (fds[1].revents & POLLIN) owner_.serveSignals();
  return got;
}

bool KeyInput::took(const char* buffer, long n) {
  if (n > 0) {
    pending_.append(buffer, static_cast<size_t>(n));
    drained_ = n < kReadBytes;
    decodePending(false);
    return true;
  }
  if (n == 0 || (errno != EINTR && errno != EAGAIN)) owner_.terminalGone();
  return false;
}

namespace {

constexpr size_t kPasteLimit = 1 << 16;  // what a paste can type is far less: a line
constexpr int kPasteQuietMs = 1000;

// What a paste keeps: characters, Tabs and line ends; nothing in it is a key.
bool typesInPaste(const Key& key) {
  return (key.kind == KeyKind::kCharacter && (key.code >= 0x20 || key == kTabKey)) ||
         key.kind == KeyKind::kBeyond;
}

}  // namespace

void KeyInput::decodePending(bool atEnd) {
  decoder_.decode(pending_, atEnd, decoded_);
  pending_.erase(0, decoded_.used);
  for (const Key& key : decoded_.keys) take(key);
}

void KeyInput::take(const Key& key) {
  if (inPaste_) {
    if (key.kind == KeyKind::kPasteEnd) {
      inPaste_ = false;
      if (!owner_.dropsKeys()) {
        keys_.push_back(Key::of(KeyKind::kPaste));
        pastes_.push_back(std::move(pasted_));
      }
      pasted_.clear();
    } else if ((typesInPaste(key) || key == kEnterKey) && pasted_.size() < kPasteLimit) {
      pasted_.push_back(key);
    }
    return;
  }
  if (key.kind == KeyKind::kPasteStart) {
    inPaste_ = true;
  } else if (key.kind == KeyKind::kPasteEnd) {
    // The end of a paste whose start was lost: nothing.
  } else if (key.kind == KeyKind::kRepaint) {
    owner_.repaint();
  } else if (owner_.dropsKeys()) {
    // Keys pressed while the screen cannot be shown would act unseen.
  } else if (MouseReport report; mouseReport(key, report)) {
    if (const Key mapped = owner_.keyForMouse(report)) keys_.push_back(mapped);
  } else {
    keys_.push_back(key);
  }
}

void KeyInput::resolvePastes() {
  for (;;) {
    if (keys_.empty()) return;
    // A character beyond the code page counts only in a line being typed.
    if (keys_.front().kind == KeyKind::kBeyond && !owner_.typing()) {
      keys_.pop_front();
      continue;
    }
    if (keys_.front().kind != KeyKind::kPaste) return;
    keys_.pop_front();
    std::vector<Key> typed = std::move(pastes_.front());
    pastes_.pop_front();
    if (!owner_.typing()) continue;
    // Up to its first line end: what follows would otherwise act after the Enter.
    const auto end = std::find(typed.begin(), typed.end(), kEnterKey);
    keys_.insert(keys_.begin(), typed.begin(), end);
  }
}

void KeyInput::gather(bool block) {
  for (;;) {
    decodePending(false);
    if (!pending_.empty()) {
      // The start of a key sequence: its other bytes follow at once or not at all.
      if (!waitForInput(escDelayMs_)) decodePending(true);
      continue;
    }
    resolvePastes();
    if (!keys_.empty()) return;
    if (!block) {
      // Right after a read that took all there was, asking again would only cost a call.
      if (drained_ || !waitForInput(0)) return;
      continue;
    }
    // A paste comes in one go: one whose end mark has not come after a second of quiet
    // has lost it, and ends here, so that the keys after it count again.
    if (inPaste_) {
      if (!waitForInput(kPasteQuietMs)) take(Key::of(KeyKind::kPasteEnd));
      continue;
    }
    waitForInput(-1);
  }
}

Key KeyInput::take() {
  resolvePastes();
  if (keys_.empty()) gather(false);
  if (keys_.empty()) return {};
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

}  // namespace kvmr
