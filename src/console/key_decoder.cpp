#include "console/key_decoder.hpp"

#include <algorithm>

#include "console/console.hpp"
#include "text/cp437.hpp"

namespace kvmr {

namespace {

constexpr char kEscByte = '\x1b';

// What terminals send whatever their entry says: xterm's cursor keys in normal mode (we do
// not switch the keypad to application mode), the application-mode forms in case another
// program left it on, the VT220 and rxvt editing keys and the Linux console's F1..F5.
struct Common {
  const char* bytes;
  std::string keyText;
};
const std::vector<Common>& commonSequences() {
  static const std::vector<Common> table = {
      {"\x1b[A", keys::kUp},    {"\x1bOA", keys::kUp},    {"\x1b[B", keys::kDown},
      {"\x1bOB", keys::kDown},  {"\x1b[C", keys::kRight}, {"\x1bOC", keys::kRight},
      {"\x1b[D", keys::kLeft},  {"\x1bOD", keys::kLeft},  {"\x1b[H", keys::kHome},
      {"\x1bOH", keys::kHome},  {"\x1b[1~", keys::kHome}, {"\x1b[7~", keys::kHome},
      {"\x1b[F", keys::kEnd},   {"\x1bOF", keys::kEnd},   {"\x1b[4~", keys::kEnd},
      {"\x1b[8~", keys::kEnd},  {"\x1b[2~", keys::kIns},  {"\x1b[3~", keys::kDel},
      {"\x1b[5~", keys::kPgUp}, {"\x1b[6~", keys::kPgDn}, {"\x1bOP", keys::F(1)},
      {"\x1bOQ", keys::F(2)},   {"\x1bOR", keys::F(3)},   {"\x1bOS", keys::F(4)},
      {"\x1b[11~", keys::F(1)}, {"\x1b[12~", keys::F(2)}, {"\x1b[13~", keys::F(3)},
      {"\x1b[14~", keys::F(4)}, {"\x1b[15~", keys::F(5)}, {"\x1b[[A", keys::F(1)},
      {"\x1b[[B", keys::F(2)},  {"\x1b[[C", keys::F(3)},  {"\x1b[[D", keys::F(4)},
      {"\x1b[[E", keys::F(5)},  {"\x1b[17~", keys::F(6)}, {"\x1b[18~", keys::F(7)},
      {"\x1b[19~", keys::F(8)}, {"\x1b[20~", keys::F(9)}, {"\x1b[21~", keys::F(10)},
      {"\x1bOM", keys::kEnter}, {"\x1bOp", "0"},          {"\x1bOq", "1"},
      {"\x1bOr", "2"},          {"\x1bOs", "3"},          {"\x1bOt", "4"},
      {"\x1bOu", "5"},          {"\x1bOv", "6"},          {"\x1bOw", "7"},
      {"\x1bOx", "8"},          {"\x1bOy", "9"},          {"\x1bOn", "."},
      {"\x1bOj", "*"},          {"\x1bOk", "+"},          {"\x1bOm", "-"},
      {"\x1bOo", "/"},          {"\x1bOl", ","},          {"\x1b[200~", kPasteStart},
      {"\x1b[201~", kPasteEnd},
  };
  return table;
}

bool isParameter(unsigned char b) { return b >= 0x30 && b <= 0x3F; }
bool isIntermediate(unsigned char b) { return b >= 0x20 && b <= 0x2F; }
// rxvt ends its shifted keys in '$', which is an intermediate byte elsewhere.
bool isFinal(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || b == '$'; }

// The character a typed code point stands for, if code page 437 has it.
void pushCharacter(char32_t u, std::vector<std::string>& out) {
  const int b = unicodeToCp437(u);
  if (b >= 0)
    out.emplace_back(1, static_cast<char>(b));
  else if (u >= 0xA0)  // C1 controls are no characters
    out.push_back(kTypedCharacter + utf8Encode(u));
}

}  // namespace

const std::vector<TerminfoKey>& terminfoKeys() {
  static const std::vector<TerminfoKey> table = {
      {"kf1", keys::F(1)},    {"kf2", keys::F(2)},     {"kf3", keys::F(3)},
      {"kf4", keys::F(4)},    {"kf5", keys::F(5)},     {"kf6", keys::F(6)},
      {"kf7", keys::F(7)},    {"kf8", keys::F(8)},     {"kf9", keys::F(9)},
      {"kf10", keys::F(10)},  {"kcuu1", keys::kUp},    {"kcud1", keys::kDown},
      {"kcub1", keys::kLeft}, {"kcuf1", keys::kRight}, {"khome", keys::kHome},
      {"kend", keys::kEnd},   {"kpp", keys::kPgUp},    {"knp", keys::kPgDn},
      {"kich1", keys::kIns},  {"kdch1", keys::kDel},   {"kent", keys::kEnter},
  };
  return table;
}

KeyDecoder::KeyDecoder(const KeyStrings& strings, bool utf8) : utf8_(utf8) {
  // Single bytes (kbs is ^? or ^H) are decoded by their own rules below.
  for (const auto& key : terminfoKeys()) {
    for (const auto& [name, bytes] : strings) {
      if (name == key.capability && bytes.size() > 1 && bytes[0] == kEscByte)
        sequences_.push_back({bytes, key.keyText});
    }
  }
  for (const auto& common : commonSequences()) sequences_.push_back({common.bytes, common.keyText});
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

size_t KeyDecoder::decodeOne(std::string_view bytes, bool atEnd,
                             std::vector<std::string>& out) const {
  const auto b = static_cast<unsigned char>(bytes[0]);
  if (b == kEscByte) return decodeEscape(bytes, atEnd, out);
  if (b == '\r' || b == '\n') {
    out.push_back(keys::kEnter);
  } else if (b == 0x7F || b == 0x08) {
    out.push_back(keys::kBackspace);
  } else if (b == '\t') {
    out.emplace_back("\t");
  } else if (b == 0x0c) {
    out.push_back(kRepaintKey);
  } else if (b < 0x20) {
    // Other control bytes are no key. A zero byte above all must never start a key text.
  } else if (b < 0x7F) {
    out.emplace_back(1, static_cast<char>(b));
  } else if (!utf8_) {
    pushCharacter(b, out);  // one byte a character: taken as Latin-1
  } else {
    return decodeMultibyte(bytes, atEnd, out);
  }
  return 1;
}

size_t KeyDecoder::decodeEscape(std::string_view bytes, bool atEnd,
                                std::vector<std::string>& out) const {
  // The longest known sequence the bytes begin with.
  for (size_t length = std::min(longest_, bytes.size()); length >= 2; --length) {
    if (const Sequence* best = find(bytes.substr(0, length))) {
      out.push_back(best->keyText);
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
    out.push_back(keys::kEsc);
    return 1;
  }
  if (bytes.size() >= 3 && bytes[1] == '[' && (bytes[2] == '<' || bytes[2] == 'M'))
    return decodeMouse(bytes, atEnd, out);
  const char introducer = bytes[1];
  if (introducer != '[' && introducer != 'O') {
    // Esc and then another key, typed quickly (or Alt and a key): both count.
    out.push_back(keys::kEsc);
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
size_t KeyDecoder::decodeMouse(std::string_view bytes, bool atEnd,
                               std::vector<std::string>& out) const {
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

std::string mouseKey(const MouseReport& report) {
  return kMouseKey + std::to_string(report.button) + ";" + std::to_string(report.column) + ";" +
         std::to_string(report.row) + (report.press ? "M" : "m");
}

bool mouseReport(std::string_view key, MouseReport& report) {
  if (key.substr(0, kMouseKey.size()) != kMouseKey || key.size() < kMouseKey.size() + 6)
    return false;
  int numbers[3] = {0, 0, 0};
  int n = 0;
  for (size_t i = kMouseKey.size(); i + 1 < key.size(); ++i) {
    if (key[i] == ';')
      ++n;
    else if (n < 3)
      numbers[n] = numbers[n] * 10 + (key[i] - '0');
  }
  report = {numbers[0], numbers[1], numbers[2], key.back() == 'M'};
  return n == 2;
}

size_t KeyDecoder::decodeMultibyte(std::string_view bytes, bool atEnd,
                                   std::vector<std::string>& out) const {
  const Utf8Character c = decodeUtf8(bytes);
  if (c.status == Utf8Character::kCutShort) return atEnd ? c.length : 0;
  if (c.status == Utf8Character::kWhole) pushCharacter(c.code, out);
  return c.length;  // a broken character is dropped
}

std::string keyAfterEscape(const std::string& next) {
  if (next.size() == 1 && next[0] >= '0' && next[0] <= '9')
    return keys::F(next[0] == '0' ? 10 : next[0] - '0');
  return next;
}

}  // namespace kvmr
