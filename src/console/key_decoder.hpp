#pragma once
// Turning the bytes a terminal sends into the program's keys. No curses here: the
// terminal console hands in the key strings of its terminfo entry, tests hand in the same
// strings from infocmp, and both get the same decoder.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/key.hpp"

namespace kvmr {

// The terminfo capabilities the decoder asks for, each with the key it gives.
struct TerminfoKey {
  const char* capability;  // "kf1", "kcuu1", ...
  Key key;
};
const std::vector<TerminfoKey>& terminfoKeys();

// A capability name and the string the terminal's entry gives it.
using KeyStrings = std::vector<std::pair<std::string, std::string>>;

struct DecodedKeys {
  // In the order typed; never no key. Besides the program's keys, the console's own: Ctrl-L,
  // the marks around a paste, mouse reports. A typed character the code page has not got (a
  // letter of Cyrillic, Greek, Arabic, ...) is a key of kBeyond: the console hands it on only
  // to a line being typed, which spells it in Latin letters; everywhere else it is no key.
  std::vector<Key> keys;
  size_t used = 0;  // bytes consumed; what is left starts an unfinished key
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
    Key key;
    size_t order = 0;  // where it came among them
  };
  // Decodes one key (or nothing) at the front; 0 used means wait for more bytes.
  size_t decodeOne(std::string_view bytes, bool atEnd, std::vector<Key>& out) const;
  size_t decodeEscape(std::string_view bytes, bool atEnd, std::vector<Key>& out) const;
  // The first sequence in order that is not less than these bytes.
  std::vector<Sequence>::const_iterator firstNotBefore(std::string_view bytes) const;
  // The sequence of exactly these bytes, or null.
  const Sequence* find(std::string_view bytes) const;
  size_t decodeMouse(std::string_view bytes, bool atEnd, std::vector<Key>& out) const;
  size_t decodeMultibyte(std::string_view bytes, bool atEnd, std::vector<Key>& out) const;

  std::vector<Sequence> sequences_;  // in the order of their bytes
  size_t longest_ = 0;               // the bytes of the longest
  bool utf8_;
};

}  // namespace kvmr
