// The browser's terminal input on arbitrary bytes: keys, escape sequences, SGR and X10 mouse
// reports, bracketed pastes and bursts of all of them, as a terminal (or a program posing as
// one) may send them.
//
// Input: byte 0 holds flags (bit 0: characters arrive as UTF-8; bit 1: a line is being typed,
// so pastes and characters beyond the code page type; bit 2: keys are dropped, as while the
// window is too small), byte 1 seeds where the bytes are cut into the reads that bring them;
// the rest is what the terminal sends.
//
// What must hold: the decoder uses every byte once it is told the input has ended, gives no
// empty key, and gives the same keys whether the bytes come at once or in pieces; every
// mouse key reads back as a report; the keys the input hands on are never the decoder's own
// marks (a paste's start or end, a paste not yet typed, a character beyond the code page where
// nothing is typed), and nothing at all while keys are dropped.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.hpp"
#include "console/key_decoder.hpp"
#include "console/key_input.hpp"
#include "fuzz_bodies.hpp"
#include "text/cp437.hpp"

namespace kvmr::fuzz {

namespace {

// The keys of an xterm-like entry, as its terminfo entry gives them.
const KeyStrings& xtermStrings() {
  static const KeyStrings strings = {
      {"kf1", "\x1bOP"},   {"kf2", "\x1bOQ"},    {"kf3", "\x1bOR"},    {"kf4", "\x1bOS"},
      {"kf5", "\x1b[15~"}, {"kf6", "\x1b[17~"},  {"kf7", "\x1b[18~"},  {"kf8", "\x1b[19~"},
      {"kf9", "\x1b[20~"}, {"kf10", "\x1b[21~"}, {"kcuu1", "\x1bOA"},  {"kcud1", "\x1bOB"},
      {"kcub1", "\x1bOD"}, {"kcuf1", "\x1bOC"},  {"khome", "\x1bOH"},  {"kend", "\x1bOF"},
      {"kpp", "\x1b[5~"},  {"knp", "\x1b[6~"},   {"kich1", "\x1b[2~"}, {"kdch1", "\x1b[3~"},
      {"kent", "\x1bOM"},  {"kbs", "\x7f"},      {"kmous", "\x1b[M"},
  };
  return strings;
}

// The bytes cut into pieces at points drawn from `seed`, each decoded as it comes, the rest
// kept for the next, as a read at a time brings them.
std::vector<Key> decodedInPieces(const KeyDecoder& decoder, std::string_view bytes, unsigned seed) {
  std::vector<Key> keys;
  std::string pending;
  DecodedKeys d;
  size_t at = 0;
  while (at < bytes.size()) {
    seed = seed * 1103515245u + 12345u;
    const size_t piece = 1 + (seed >> 16) % 9;
    pending.append(bytes.substr(at, piece));
    at += std::min(piece, bytes.size() - at);
    decoder.decode(pending, false, d);
    require(d.used <= pending.size(), "a decode used more bytes than it was given");
    pending.erase(0, d.used);
    keys.insert(keys.end(), d.keys.begin(), d.keys.end());
  }
  decoder.decode(pending, true, d);
  require(d.used == pending.size(), "the input's end left bytes undecoded");
  keys.insert(keys.end(), d.keys.begin(), d.keys.end());
  return keys;
}

// The end of the terminal's bytes: the input calls the terminal gone, which ends the run.
struct TerminalGone {};

class Owner : public KeyInput::Owner {
 public:
  Owner(bool typing, bool drops) : typing_(typing), drops_(drops) {}
  void serveSignals() override {}
  [[noreturn]] void terminalGone() override { throw TerminalGone{}; }
  bool dropsKeys() const override { return drops_; }
  void repaint() override { ++repaints; }
  Key keyForMouse(const MouseReport& report) override {
    require(report.column >= 0 && report.row >= 0, "a mouse report off the screen's grid");
    return report.press && report.button == 0 ? Key::function(2) : Key{};
  }
  bool typing() const override { return typing_; }
  int repaints = 0;

 private:
  bool typing_, drops_;
};

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// The console's own keys, which it never hands on.
bool isMark(const Key& key) {
  switch (key.kind) {
    case KeyKind::kRepaint:
    case KeyKind::kPasteStart:
    case KeyKind::kPasteEnd:
    case KeyKind::kPaste:
    case KeyKind::kMouse:
      return true;
    default:
      return false;
  }
}

// The keys the input hands on for the terminal's bytes, read through a pipe as the terminal
// would bring them.
std::vector<Key> keysThroughInput(const KeyDecoder& decoder, std::string_view bytes, bool typing,
                                  bool drops) {
  int terminal[2], signalPipe[2];
  if (::pipe2(terminal, O_CLOEXEC) != 0) return {};
  Fd read(terminal[0]), write(terminal[1]);
  if (::pipe2(signalPipe, O_CLOEXEC) != 0) return {};
  Fd signalRead(signalPipe[0]), signalWrite(signalPipe[1]);
  // Small enough for the pipe to hold it all at once.
  for (size_t at = 0; at < bytes.size();) {
    const ssize_t n = ::write(write.get(), bytes.data() + at, bytes.size() - at);
    if (n <= 0) return {};
    at += static_cast<size_t>(n);
  }
  write.close();
  Owner owner(typing, drops);
  KeyInput input(decoder, 0, read.get(), signalRead.get(), owner);
  std::vector<Key> keys;
  try {
    for (;;) {
      input.gather(true);
      for (Key key = input.take(); key; key = input.take()) keys.push_back(key);
    }
  } catch (const TerminalGone&) {
  }
  return keys;
}

}  // namespace

int fuzzInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const bool utf8 = data[0] & 1, typing = data[0] & 2, drops = data[0] & 4;
  const unsigned seed = data[1];
  // A pipe holds 64 KiB at once; a burst longer than a few thousand bytes finds nothing new.
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2,
                               std::min<size_t>(size - 2, 8192));
  const KeyDecoder decoder(xtermStrings(), utf8);

  const DecodedKeys whole = decoder.decode(bytes, true);
  require(whole.used == bytes.size(), "the input's end left bytes undecoded");
  for (const Key& key : whole.keys) {
    require(static_cast<bool>(key), "an empty key");
    MouseReport report;
    if (key.kind == KeyKind::kMouse)
      require(mouseReport(key, report) && mouseKey(report) == key,
              "a mouse key that does not read back as its report");
    if (key.kind == KeyKind::kBeyond)
      require(key.code <= 0x10FFFF && unicodeToCp437(key.code) < 0,
              "a character beyond the code page that is none or is in it");
    require(keyOfText(keyText(key)) == key, "a key that does not read back from its text");
  }
  require(decodedInPieces(decoder, bytes, seed) == whole.keys,
          "the keys differ when the bytes come in pieces");

  for (const Key& key : keysThroughInput(decoder, bytes, typing, drops)) {
    require(!drops, "a key handed on while keys are dropped");
    require(static_cast<bool>(key), "an empty key handed on");
    require(!isMark(key),
            [&] { return "a mark handed on as a key: " + keyText(key).substr(2, 1); });
    require(key.kind != KeyKind::kBeyond || typing,
            "a character beyond the code page handed on where nothing is typed");
  }
  return 0;
}

}  // namespace kvmr::fuzz
