#include "console/key_decoder.hpp"

#include <algorithm>

#include "text/cp437.hpp"

namespace kvmr {

namespace {

constexpr char kEscByte = '\x1b';

// What terminals send whatever their entry says: xterm's cursor keys in normal mode (we do
// not switch the keypad to application mode), the application-mode forms in case another
// program left it on, the VT220 and rxvt editing keys and the Linux console's F1..F5.
struct Common {
  const char* bytes;
  Key key;
};
const std::vector<Common>& commonSequences() {
  static const std::vector<Common> table = {
      {"\x1b[A", kUpKey},
      {"\x1bOA", kUpKey},
      {"\x1b[B", kDownKey},
      {"\x1bOB", kDownKey},
      {"\x1b[C", kRightKey},
      {"\x1bOC", kRightKey},
      {"\x1b[D", kLeftKey},
      {"\x1bOD", kLeftKey},
      {"\x1b[H", kHomeKey},
      {"\x1bOH", kHomeKey},
      {"\x1b[1~", kHomeKey},
      {"\x1b[7~", kHomeKey},
      {"\x1b[F", kEndKey},
      {"\x1bOF", kEndKey},
      {"\x1b[4~", kEndKey},
      {"\x1b[8~", kEndKey},
      {"\x1b[2~", kInsKey},
      {"\x1b[3~", kDelKey},
      {"\x1b[5~", kPgUpKey},
      {"\x1b[6~", kPgDnKey},
      {"\x1bOP", Key::function(1)},
      {"\x1bOQ", Key::function(2)},
      {"\x1bOR", Key::function(3)},
      {"\x1bOS", Key::function(4)},
      {"\x1b[11~", Key::function(1)},
      {"\x1b[12~", Key::function(2)},
      {"\x1b[13~", Key::function(3)},
      {"\x1b[14~", Key::function(4)},
      {"\x1b[15~", Key::function(5)},
      {"\x1b[[A", Key::function(1)},
      {"\x1b[[B", Key::function(2)},
      {"\x1b[[C", Key::function(3)},
      {"\x1b[[D", Key::function(4)},
      {"\x1b[[E", Key::function(5)},
      {"\x1b[17~", Key::function(6)},
      {"\x1b[18~", Key::function(7)},
      {"\x1b[19~", Key::function(8)},
      {"\x1b[20~", Key::function(9)},
      {"\x1b[21~", Key::function(10)},
      {"\x1bOM", kEnterKey},
      {"\x1bOp", Key::character('0')},
      {"\x1bOq", Key::character('1')},
      {"\x1bOr", Key::character('2')},
      {"\x1bOs", Key::character('3')},
      {"\x1bOt", Key::character('4')},
      {"\x1bOu", Key::character('5')},
      {"\x1bOv", Key::character('6')},
      {"\x1bOw", Key::character('7')},
      {"\x1bOx", Key::character('8')},
      {"\x1bOy", Key::character('9')},
      {"\x1bOn", Key::character('.')},
      {"\x1bOj", Key::character('*')},
      {"\x1bOk", Key::character('+')},
      {"\x1bOm", Key::character('-')},
      {"\x1bOo", Key::character('/')},
      {"\x1bOl", Key::character(',')},
      {"\x1b[200~", Key::of(KeyKind::kPasteStart)},
      {"\x1b[201~", Key::of(KeyKind::kPasteEnd)},
  };
  return table;
}

bool isParameter(unsigned char b) { return b >= 0x30 && b <= 0x3F; }
bool isIntermediate(unsigned char b) { return b >= 0x20 && b <= 0x2F; }
// rxvt ends its shifted keys in '$', which is an intermediate byte elsewhere.
bool isFinal(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || b == '$'; }

// The character a typed code point stands for, if code page 437 has it.
void pushCharacter(char32_t u, std::vector<Key>& out) {
  const int b = unicodeToCp437(u);
  if (b >= 0)
    out.push_back(Key::character(static_cast<char>(b)));
  else if (u >= 0xA0)  // C1 controls are no characters
    out.push_back(Key::beyond(u));
}

}  // namespace

const std::vector<TerminfoKey>& terminfoKeys() {
  static const std::vector<TerminfoKey> table = {
      {"kf1", Key::function(1)},   {"kf2", Key::function(2)}, {"kf3", Key::function(3)},
      {"kf4", Key::function(4)},   {"kf5", Key::function(5)}, {"kf6", Key::function(6)},
      {"kf7", Key::function(7)},   {"kf8", Key::function(8)}, {"kf9", Key::function(9)},
      {"kf10", Key::function(10)}, {"kcuu1", kUpKey},         {"kcud1", kDownKey},
      {"kcub1", kLeftKey},         {"kcuf1", kRightKey},      {"khome", kHomeKey},
      {"kend", kEndKey},           {"kpp", kPgUpKey},         {"knp", kPgDnKey},
      {"kich1", kInsKey},          {"kdch1", kDelKey},        {"kent", kEnterKey},
  };
  return table;
}

KeyDecoder::KeyDecoder(const KeyStrings& strings, bool utf8) : utf8_(utf8) {
  // Single bytes (kbs is ^? or ^H) are decoded by their own rules below.
  for (const auto& key : terminfoKeys()) {
    for (const auto& [name, bytes] : strings) {
      if (name == key.capability && bytes.size() > 1 && bytes[0] == kEscByte)
        sequences_.push_back({bytes, key.key});
    }
  }
  for (const auto& common : commonSequences()) sequences_.push_back({common.bytes, common.key});
  // In the order of their bytes, to be looked up by halves; where two give the same bytes,
  // the first (the terminal's own) is kept.
  for (size_t i = 0; i < sequences_.size(); ++i) sequences_[i].order = i;
  std::sort(sequences_.begin(), sequences_.end(), [](const Sequence& a, const Sequence& b) {
    return a.bytes != b.bytes ? a.bytes < b.bytes : a.order < b.order;
  });
  sequences_.erase(
      std::unique(sequences_.begin(), sequences_.end(),
                  [](const Sequence& a, const Sequence& b) { return a.bytes == b.bytes; }),
      sequences_.end());
  for (const auto& s : sequences_) longest_ = std::max(longest_, s.bytes.size());
}

std::vector<KeyDecoder::Sequence>::const_iterator KeyDecoder::firstNotBefore(
    std::string_view bytes) const {
  return std::lower_bound(
      sequences_.begin(), sequences_.end(), bytes,
      [](const Sequence& s, std::string_view b) { return std::string_view(s.bytes) < b; });
}

const KeyDecoder::Sequence* KeyDecoder::find(std::string_view bytes) const {
  const auto at = firstNotBefore(bytes);
  return at != sequences_.end() && at->bytes == bytes ? &*at : nullptr;
}

DecodedKeys KeyDecoder::decode(std::string_view bytes, bool atEnd) const {
  DecodedKeys result;
  decode(bytes, atEnd, result);
  return result;
}

void KeyDecoder::decode(std::string_view bytes, bool atEnd, DecodedKeys& result) const {
  result.keys.clear();
  result.used = 0;
  while (result.used < bytes.size()) {
    const size_t n = decodeOne(bytes.substr(result.used), atEnd, result.keys);
    if (n == 0) break;
    result.used += n;
  }
}

size_t KeyDecoder::decodeOne(std::string_view bytes, bool atEnd, std::vector<Key>& out) const {
  const auto b = static_cast<unsigned char>(bytes[0]);
  if (b == kEscByte) return decodeEscape(bytes, atEnd, out);
  if (b == '\r' || b == '\n') {
    out.push_back(kEnterKey);
  } else if (b == 0x7F || b == 0x08) {
    out.push_back(kBackspaceKey);
  } else if (b == '\t') {
    out.push_back(kTabKey);
  } else if (b == 0x0c) {
    out.push_back(Key::of(KeyKind::kRepaint));
  } else if (b < 0x20) {
    // Other control bytes are no key. A zero byte above all must never start a key text.
  } else if (b < 0x7F) {
    out.push_back(Key::character(static_cast<char>(b)));
  } else if (!utf8_) {
    pushCharacter(b, out);  // one byte a character: taken as Latin-1
  } else {
    return decodeMultibyte(bytes, atEnd, out);
  }
  return 1;
}

size_t KeyDecoder::decodeEscape(std::string_view bytes, bool atEnd, std::vector<Key>& out) const {
  // The longest known sequence the bytes begin with.
  for (size_t length = std::min(longest_, bytes.size()); length >= 2; --length) {
    if (const Sequence* best = find(bytes.substr(0, length))) {
      out.push_back(best->key);
      return length;
    }
  }
  // Whether a known sequence begins with all the bytes there are: the first in order that is
  // not less than them, and not they themselves.
  auto next = firstNotBefore(bytes);
  if (next != sequences_.end() && next->bytes == bytes) ++next;
  const bool longerMayFollow = next != sequences_.end() && next->bytes.size() > bytes.size() &&
                               next->bytes.compare(0, bytes.size(), bytes) == 0;
  if (longerMayFollow && !atEnd) return 0;
  if (bytes.size() == 1) {
    if (!atEnd) return 0;
    out.push_back(kEscKey);
    return 1;
  }
  if (bytes.size() >= 3 && bytes[1] == '[' && (bytes[2] == '<' || bytes[2] == 'M'))
    return decodeMouse(bytes, atEnd, out);
  const char introducer = bytes[1];
  if (introducer != '[' && introducer != 'O') {
    // Esc and then another key, typed quickly (or Alt and a key): both count.
    out.push_back(kEscKey);
    return 1;
  }
  // An unknown control sequence (a key with modifiers, say) is used up whole and gives no key,
  // so none of its bytes turns into typed characters.
  size_t i = 2;
  if (introducer == '[' && i < bytes.size() && bytes[i] == '[') ++i;  // Linux console
  while (i < bytes.size() && isParameter(static_cast<unsigned char>(bytes[i]))) ++i;
  while (i < bytes.size() && isIntermediate(static_cast<unsigned char>(bytes[i])) &&
         bytes[i] != '$')
    ++i;
  if (i == bytes.size()) return atEnd ? i : 0;
  return isFinal(static_cast<unsigned char>(bytes[i])) ? i + 1 : i;
}

// SGR reports, "Esc [ < button ; column ; row" and M for a press or m for a release; the
// older form "Esc [ M" and three bytes, each the number plus 32.
size_t KeyDecoder::decodeMouse(std::string_view bytes, bool atEnd, std::vector<Key>& out) const {
  MouseReport report;
  if (bytes[2] == 'M') {
    if (bytes.size() < 6) return atEnd ? bytes.size() : 0;
    report.button = static_cast<unsigned char>(bytes[3]) - 32;
    report.column = static_cast<unsigned char>(bytes[4]) - 32;
    report.row = static_cast<unsigned char>(bytes[5]) - 32;
    // A release in this form names no button.
    report.press = (report.button & 3) != 3 || (report.button & 64) != 0;
    if (report.column > 0 && report.row > 0) out.push_back(mouseKey(report));
    return 6;
  }
  int numbers[3] = {0, 0, 0};
  int n = 0;
  size_t i = 3;
  for (; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c >= '0' && c <= '9') {
      if (numbers[n] < 100000) numbers[n] = numbers[n] * 10 + (c - '0');
    } else if (c == ';' && n < 2) {
      ++n;
    } else {
      break;
    }
  }
  if (i == bytes.size()) return atEnd ? i : 0;
  if ((bytes[i] != 'M' && bytes[i] != 'm') || n != 2) {
    // Not a report after all: used up as an unknown sequence is, up to its final byte. A byte
    // that belongs in no sequence (a character, a control, another Esc) ends it and is read
    // as what it is, so that no key after a broken report is lost, however the bytes came.
    while (i < bytes.size() &&
           (isParameter(static_cast<unsigned char>(bytes[i])) ||
            (isIntermediate(static_cast<unsigned char>(bytes[i])) && bytes[i] != '$')))
      ++i;
    if (i == bytes.size()) return atEnd ? i : 0;
    return isFinal(static_cast<unsigned char>(bytes[i])) ? i + 1 : i;
  }
  report = {numbers[0], numbers[1], numbers[2], bytes[i] == 'M'};
  if (report.column > 0 && report.row > 0) out.push_back(mouseKey(report));
  return i + 1;
}

size_t KeyDecoder::decodeMultibyte(std::string_view bytes, bool atEnd,
                                   std::vector<Key>& out) const {
  const Utf8Character c = decodeUtf8(bytes);
  if (c.status == Utf8Character::kCutShort) return atEnd ? c.length : 0;
  if (c.status == Utf8Character::kWhole) pushCharacter(c.code, out);
  return c.length;  // a broken character is dropped
}

}  // namespace kvmr
