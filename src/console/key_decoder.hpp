#pragma once
// Turning the bytes a terminal sends into the program's key texts. No curses here: the
// terminal console hands in the key strings of its terminfo entry, tests hand in the same
// strings from infocmp, and both get the same decoder.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kvmr {

// The terminfo capabilities the decoder asks for, each with the key text it gives.
struct TerminfoKey {
  const char* capability;  // "kf1", "kcuu1", ...
  std::string keyText;
};
const std::vector<TerminfoKey>& terminfoKeys();

// A capability name and the string the terminal's entry gives it.
using KeyStrings = std::vector<std::pair<std::string, std::string>>;

struct DecodedKeys {
  std::vector<std::string> keys;  // in the order typed; never an empty text
  size_t used = 0;                // bytes consumed; what is left starts an unfinished key
};

class KeyDecoder {
 public:
  // `strings`: the terminal's own key strings (capabilities not in terminfoKeys() are
  // ignored). `utf8`: whether typed characters arrive as UTF-8 or as one byte each.
  KeyDecoder(const KeyStrings& strings, bool utf8);

  // Decodes the keys at the front of `bytes`. When the bytes stop inside a sequence and
  // more may follow (`atEnd` false), the rest is left unused for the next call; with
  // `atEnd` true everything is used, a lone Esc giving Esc.
  DecodedKeys decode(std::string_view bytes, bool atEnd) const;
  // The same into `into`, whose room is used again: a key is decoded on every press.
  void decode(std::string_view bytes, bool atEnd, DecodedKeys& into) const;

 private:
  struct Sequence {
    std::string bytes;
    std::string keyText;
    size_t order = 0;  // where it came among them
  };
  // Decodes one key (or nothing) at the front; 0 used means wait for more bytes.
  size_t decodeOne(std::string_view bytes, bool atEnd, std::vector<std::string>& out) const;
  size_t decodeEscape(std::string_view bytes, bool atEnd, std::vector<std::string>& out) const;
  // The first sequence in order that is not less than these bytes.
  std::vector<Sequence>::const_iterator firstNotBefore(std::string_view bytes) const;
  // The sequence of exactly these bytes, or null.
  const Sequence* find(std::string_view bytes) const;
  size_t decodeMouse(std::string_view bytes, bool atEnd, std::vector<std::string>& out) const;
  size_t decodeMultibyte(std::string_view bytes, bool atEnd, std::vector<std::string>& out) const;

  std::vector<Sequence> sequences_;  // in the order of their bytes
  size_t longest_ = 0;               // the bytes of the longest
  bool utf8_;
};

// What the decoder gives beside the program's keys: for the console alone, never handed on.
inline const std::string kRepaintKey = "\x0c";  // Ctrl-L
inline const std::string kPasteStart("\0\xff[", 3);
inline const std::string kPasteEnd("\0\xff]", 3);
// A typed character the code page has not got (a letter of Cyrillic, Greek, Arabic, ...):
// this mark, then its UTF-8. The console hands it on only to a line being typed, which
// spells it in Latin letters; everywhere else it is no key, as it always was.
inline const std::string kTypedCharacter("\0\xffU", 3);
inline bool isTypedCharacter(std::string_view key) { return key.starts_with(kTypedCharacter); }

// A mouse report (SGR or the older X10 form), as the decoder gives it: a key text that starts
// with kMouseKey, read back with mouseReport.
inline const std::string kMouseKey("\0\xffM", 3);
struct MouseReport {
  int button = 0;  // 0 to 2 the buttons, 64 and 65 the wheel; with 4, 8, 16 for Shift, Alt, Ctrl
  int column = 0;  // 1-based, on the terminal
  int row = 0;
  bool press = true;  // false for a release
  bool operator==(const MouseReport&) const = default;
};
std::string mouseKey(const MouseReport& report);
// The report a key text holds; false when it holds none.
bool mouseReport(std::string_view key, MouseReport& report);

// Many terminals keep F1 and F10 for themselves. In the key loops an Esc is therefore a
// prefix: the key typed after it decides. A digit gives a function key (Esc 1 is F1,
// Esc 0 is F10); any other key counts as itself, so a stray Esc never swallows one.
std::string keyAfterEscape(const std::string& next);

}  // namespace kvmr
