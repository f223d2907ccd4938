#pragma once
// A key as the program reads it: decoded once, by the console, into a value that says what it
// is. The key loops look it up in their tables; nothing compares bytes after the decoder.

#include <cstdint>
#include <string>
#include <string_view>

namespace kvmr {

enum class KeyKind : std::uint8_t {
  kNone,       // no key
  kFunction,   // F1..F10: the code is the number
  kExtended,   // another key with a PC scan code (Home, Up, PgDn, Del, ...): the code is the scan
  kCharacter,  // a code page byte, Enter ('\r'), Backspace ('\b'), Tab and Esc among them
  kBeyond,     // a typed character the code page has not got: the code is its code point
  kJoined,     // a function key and the key typed ahead with it, which no table holds
  // The console's own, never handed on to the program.
  kRepaint,     // Ctrl-L
  kPasteStart,  // the terminal's marks around a paste
  kPasteEnd,
  kPaste,  // a whole paste waiting to be typed or dropped
  kMouse,  // a mouse report
};

// PC scan codes of the keys beyond the function keys; the wheel has none and gets its own.
namespace scan {
inline constexpr std::uint32_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79,
                               kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
inline constexpr std::uint32_t kWheelUp = 0xF0, kWheelDown = 0xF1;
}  // namespace scan

struct Key {
  KeyKind kind = KeyKind::kNone;
  KeyKind aheadKind = KeyKind::kNone;  // kJoined: the kind of the key typed ahead
  std::uint16_t detail = 0;            // kMouse: the button, with kMousePress for a press
  std::uint32_t code = 0;              // as its kind says; kMouse: the column
  std::uint32_t ahead = 0;             // kJoined: the code of the key typed ahead; kMouse: the row

  static constexpr std::uint16_t kMousePress = 0x8000;

  static constexpr Key function(int n) {
    return {KeyKind::kFunction, KeyKind::kNone, 0, static_cast<std::uint32_t>(n), 0};
  }
  static constexpr Key extended(std::uint32_t scanCode) {
    return {KeyKind::kExtended, KeyKind::kNone, 0, scanCode, 0};
  }
  static constexpr Key character(char c) {
    return {KeyKind::kCharacter, KeyKind::kNone, 0, static_cast<unsigned char>(c), 0};
  }
  static constexpr Key beyond(char32_t u) { return {KeyKind::kBeyond, KeyKind::kNone, 0, u, 0}; }
  static constexpr Key of(KeyKind kind) { return {kind, KeyKind::kNone, 0, 0, 0}; }
  // A function key with the key that was waiting after it.
  static constexpr Key joined(Key functionKey, Key ahead) {
    return {KeyKind::kJoined, ahead.kind, 0, functionKey.code, ahead.code};
  }

  constexpr explicit operator bool() const { return kind != KeyKind::kNone; }
  constexpr bool operator==(const Key&) const = default;
  constexpr bool isFunction(int n) const {
    return kind == KeyKind::kFunction && code == static_cast<std::uint32_t>(n);
  }
  constexpr bool is(char c) const {
    return kind == KeyKind::kCharacter && code == static_cast<unsigned char>(c);
  }
};

inline constexpr Key kHomeKey = Key::extended(scan::kHome), kUpKey = Key::extended(scan::kUp),
                     kPgUpKey = Key::extended(scan::kPgUp), kLeftKey = Key::extended(scan::kLeft),
                     kRightKey = Key::extended(scan::kRight), kEndKey = Key::extended(scan::kEnd),
                     kDownKey = Key::extended(scan::kDown), kPgDnKey = Key::extended(scan::kPgDn),
                     kInsKey = Key::extended(scan::kIns), kDelKey = Key::extended(scan::kDel);
inline constexpr Key kWheelUpKey = Key::extended(scan::kWheelUp),
                     kWheelDownKey = Key::extended(scan::kWheelDown);
inline constexpr Key kEnterKey = Key::character('\r'), kBackspaceKey = Key::character('\b'),
                     kTabKey = Key::character('\t'), kEscKey = Key::character('\x1b');

// A mouse report (SGR or the older X10 form), as the decoder gives it in a key of kMouse.
struct MouseReport {
  int button = 0;  // 0 to 2 the buttons, 64 and 65 the wheel; with 4, 8, 16 for Shift, Alt, Ctrl
  int column = 0;  // 1-based, on the terminal
  int row = 0;
  bool press = true;  // false for a release
  bool operator==(const MouseReport&) const = default;
};
Key mouseKey(const MouseReport& report);
// The report a key holds; false when it is no mouse key.
bool mouseReport(const Key& key, MouseReport& report);

// The key texts scripts and tests are written in: one byte for a character, a zero byte and
// the scan code for an extended key (F1..F10 are 59..68), for the console's own keys a zero
// byte, 0xFF and a letter, then what they hold. A joined key is its two keys' texts.
std::string keyText(const Key& key);
Key keyOfText(std::string_view text);
inline const std::string kRepaintKey = "\x0c";  // Ctrl-L
inline const std::string kPasteStart("\0\xff[", 3);
inline const std::string kPasteEnd("\0\xff]", 3);
inline const std::string kPasteKey("\0\xffP", 3);
inline const std::string kTypedCharacter("\0\xffU", 3);  // then the character's UTF-8
inline const std::string kMouseKey("\0\xffM", 3);        // then "button;column;row" and M or m

// The texts of the keys scripts and tests press most.
namespace keys {
inline std::string extended(std::uint32_t code) {
  return std::string(1, '\0') + static_cast<char>(code);
}
inline std::string F(int n) { return extended(58 + n); }  // F1..F10 = 59..68
inline const std::string kHome = extended(scan::kHome);
inline const std::string kUp = extended(scan::kUp);
inline const std::string kPgUp = extended(scan::kPgUp);
inline const std::string kLeft = extended(scan::kLeft);
inline const std::string kRight = extended(scan::kRight);
inline const std::string kEnd = extended(scan::kEnd);
inline const std::string kDown = extended(scan::kDown);
inline const std::string kPgDn = extended(scan::kPgDn);
inline const std::string kIns = extended(scan::kIns);
inline const std::string kDel = extended(scan::kDel);
inline const std::string kEnter = "\r";
inline const std::string kBackspace = "\b";
inline const std::string kEsc = "\x1b";
// No PC key: the mouse wheel turned up or down a notch.
inline const std::string kWheelUp = extended(scan::kWheelUp);
inline const std::string kWheelDown = extended(scan::kWheelDown);
}  // namespace keys

// Many terminals keep F1 and F10 for themselves. In the key loops an Esc is therefore a
// prefix: the key typed after it decides. A digit gives a function key (Esc 1 is F1,
// Esc 0 is F10); any other key counts as itself, so a stray Esc never swallows one.
Key keyAfterEscape(const Key& next);

}  // namespace kvmr
