/*
 * Converts keys between the Key value and their byte texts, and packs mouse reports into a Key's
 * fields. keyText and keyOfText work in opposite directions, both calling themselves for the
 * second half of a joined key and using mouseReport and mouseKey for the mouse. A text of no
 * recognised form becomes the empty Key.
 */
#include "console/key.hpp"

#include <algorithm>
#include <charconv>

#include "text/cp437.hpp"

namespace kvmr {

namespace {

constexpr std::string_view kMarkStart("\0\xff", 2);  // the console's own keys' texts begin so
constexpr std::uint32_t kFirstFunctionScan = 59, kLastFunctionScan = 68;

// A report's numbers are clamped to what the key holds: larger ones are off every screen.
std::uint32_t clamped(int n, int most) {
  return static_cast<std::uint32_t>(std::clamp(n, 0, most));
}

// Moves `at` just past the number it read. Where there is none, or it overflows an int, the result
// is 0 and `at` stays put.
int numberAt(std::string_view text, size_t& at) {
  int n = 0;
  const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), n);
  if (error != std::errc()) return 0;
  at = static_cast<size_t>(end - text.data());
  return n;
}

}  // namespace

Key mouseKey(const MouseReport& report) {
  Key key = Key::of(KeyKind::kMouse);
  // The button is capped at 0x7FFF to keep it out of the press bit, 0x8000: a press of button 64
  // is stored as 0x8040.
  key.detail = static_cast<std::uint16_t>(clamped(report.button, Key::kMousePress - 1) |
                                          (report.press ? Key::kMousePress : 0));
  key.code = clamped(report.column, 1 << 30);
  key.ahead = clamped(report.row, 1 << 30);
  return key;
}

// `report` is left untouched when the result is false.
bool mouseReport(const Key& key, MouseReport& report) {
  if (key.kind != KeyKind::kMouse) return false;
  report = {key.detail & (Key::kMousePress - 1), static_cast<int>(key.code),
            static_cast<int>(key.ahead), (key.detail & Key::kMousePress) != 0};
  return true;
}

std::string keyText(const Key& key) {
  switch (key.kind) {
    case KeyKind::kNone:
      return "";
    case KeyKind::kFunction:
      return std::string(1, '\0') + static_cast<char>(kFirstFunctionScan - 1 + key.code);
    case KeyKind::kExtended:
      return std::string(1, '\0') + static_cast<char>(key.code);
    case KeyKind::kCharacter:
      return std::string(1, static_cast<char>(key.code));
    case KeyKind::kBeyond:
      return kTypedCharacter + utf8Encode(key.code);
    case KeyKind::kJoined:
      // F3 with an 'a' typed ahead becomes a zero byte, 61 (58 + 3) and 'a'.
      return keyText(Key::function(static_cast<int>(key.code))) +
             keyText({key.aheadKind, KeyKind::kNone, 0, key.ahead, 0});
    case KeyKind::kRepaint:
      return kRepaintKey;
    case KeyKind::kPasteStart:
      return kPasteStart;
    case KeyKind::kPasteEnd:
      return kPasteEnd;
    case KeyKind::kPaste:
      return kPasteKey;
    case KeyKind::kMouse: {
      MouseReport r;
      mouseReport(key, r);
      return kMouseKey + std::to_string(r.button) + ";" + std::to_string(r.column) + ";" +
             std::to_string(r.row) + (r.press ? "M" : "m");
    }
  }
  return "";
}

Key keyOfText(std::string_view text) {
  if (text.empty()) return {};
  if (text.size() == 1)
    return text == kRepaintKey ? Key::of(KeyKind::kRepaint) : Key::character(text[0]);
  // A zero byte and 0xFF with nothing after them are too short for a mark and are read as a scan
  // code below.
  if (text.starts_with(kMarkStart) && text.size() >= 3) {
    const std::string_view rest = text.substr(3);
    const std::string_view markText = text.substr(0, 3);
    if (markText == kPasteStart) return Key::of(KeyKind::kPasteStart);
    if (markText == kPasteEnd) return Key::of(KeyKind::kPasteEnd);
    if (markText == kPasteKey) return Key::of(KeyKind::kPaste);
    if (markText == kTypedCharacter) return Key::beyond(decodeUtf8(rest).code);
    if (markText == kMouseKey) {
      size_t at = 0;
      MouseReport r;
      r.button = numberAt(rest, at);
      // The increment steps over the semicolon: in "0;12;5M" the column is read from index 2 and
      // the row from index 5.
      r.column = numberAt(rest, ++at);
      r.row = numberAt(rest, ++at);
      r.press = !rest.empty() && rest.back() == 'M';
      return mouseKey(r);
    }
    return {};
  }
  if (text[0] != '\0') return {};
  const auto scanCode = static_cast<unsigned char>(text[1]);
  const Key first = scanCode >= kFirstFunctionScan && scanCode <= kLastFunctionScan
                        ? Key::function(static_cast<int>(scanCode - kFirstFunctionScan + 1))
                        : Key::extended(scanCode);
  if (text.size() == 2) return first;
  const Key ahead = keyOfText(text.substr(2));
  // Only a function key may have another key behind it. After any other scan code, or when the
  // rest is no key, the whole text counts as none.
  return first.kind == KeyKind::kFunction && ahead ? Key::joined(first, ahead) : Key{};
}

Key keyAfterEscape(const Key& next) {
  // The code is the character itself, so '7' less '0' gives F7, while '0' has to be mapped to 10
  // by hand. An empty key comes back empty.
  if (next.kind == KeyKind::kCharacter && next.code >= '0' && next.code <= '9')
    return Key::function(next.code == '0' ? 10 : static_cast<int>(next.code - '0'));
  return next;
}

}  // namespace kvmr
