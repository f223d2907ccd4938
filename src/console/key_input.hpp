#pragma once
// The terminal's bytes read and turned into keys: a read takes what the terminal has, the
// decoder makes keys of it, and the start of a sequence waits a moment (ESCDELAY) for the
// rest of it. Signals that arrive meanwhile are handed to the console's own service.

#include <deque>
#include <string>

#include "console/key_decoder.hpp"

namespace kvmr {

class KeyInput {
 public:
  // What the input needs of the console around it.
  class Owner {
   public:
    virtual ~Owner() = default;
    // Bytes are waiting on the signal pipe.
    virtual void serveSignals() = 0;
    // The terminal is gone or cannot be read.
    [[noreturn]] virtual void terminalGone() = 0;
    // Keys are dropped now: they would act on a screen nobody sees.
    virtual bool dropsKeys() const = 0;
    // Ctrl-L: the whole screen shown again.
    virtual void repaint() = 0;
    // The key a mouse report stands for, or no key.
    virtual Key keyForMouse(const MouseReport& report) = 0;
    // A line of text is being typed: a paste then types its text.
    virtual bool typing() const = 0;
  };

  KeyInput(const KeyDecoder& decoder, int escDelayMs, int fd, int signalFd, Owner& owner);

  // Waits up to `timeoutMs` (-1: as long as it takes) for input, serving signals meanwhile.
  // Returns whether bytes were read.
  bool waitForInput(int timeoutMs);
  // Decodes what was read into keys: until there is a key when `block`, otherwise only what
  // is there already.
  void gather(bool block);

  bool haveKey() const { return !keys_.empty(); }
  // The next key, or no key when none is decoded.
  Key take();
  // Something was shown or waited for: the terminal may have more to read.
  void mayHaveMore() { drained_ = false; }
  // A wait with no end reads the terminal through signals::readOrSignal, without a poll.
  void useWakingRead() { wakingRead_ = true; }

 private:
  void decodePending(bool atEnd);
  // Takes what a read gave; false when it gave nothing.
  bool took(const char* buffer, long n);
  void take(const Key& key);
  // A paste at the front of the keys is typed where a line is being typed, dropped elsewhere.
  void resolvePastes();

  KeyDecoder decoder_;
  int escDelayMs_;
  int fd_;
  int signalFd_;
  Owner& owner_;
  std::string pending_;   // bytes read but not yet decoded
  DecodedKeys decoded_;   // room for the keys of one decode, used again
  std::deque<Key> keys_;  // decoded keys not yet read; a kPaste stands for the first of pastes_
  std::deque<std::vector<Key>> pastes_;  // pastes among the keys, each its characters
  bool inPaste_ = false;                 // between the terminal's marks around a paste
  std::vector<Key> pasted_;              // that paste's characters so far, Enter for a line end
  // The last read took all the terminal had, and nothing has been shown or waited for since.
  bool drained_ = false;
  bool wakingRead_ = false;
};

}  // namespace kvmr
