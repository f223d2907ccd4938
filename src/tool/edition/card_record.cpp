/*
 * Turns contact cards and UIDs into escaped one-line records and back, and makes UIDs for items
 * that need one. keptCards moves the cards out of the items and settles each UID, writeCardsFile
 * turns the result into text, and readCardsFile parses such text again. Writer and reader meet in
 * recordText and fromRecordText, which must stay inverse to each other. No state outlives a call,
 * so a made UID depends only on the item's name and its place among its namesakes.
 */
#include "tool/edition/card_record.hpp"

#include <map>
#include <set>

#include "store/digest.hpp"
#include "text/cp437.hpp"
#include "text/printable.hpp"
#include "tool/edition/source.hpp"

namespace kvmr::tool {

namespace {

constexpr std::string_view kCardsHeading = "# kvmr-edition cards 1";
constexpr char kHex[] = "0123456789ABCDEF";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The byte must be unsigned, since its halves index kHex: a line feed (10) gives 0 and 10, so %0A.
void escapeByte(std::string& out, unsigned char c) {
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

// Cuts the first line off `text`. A last line without a line feed is returned whole, and the clamp
// then leaves `text` empty, which ends the caller's loop.
std::string_view nextLine(std::string_view& text) {
  const size_t end = std::min(text.find('\n'), text.size());
  std::string_view line = text.substr(0, end);
  text.remove_prefix(std::min(end + 1, text.size()));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

std::string recordText(std::string_view bytes, bool blanksToo) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x80) {
      // A whole UTF-8 character of a printable code point stays as it is: a name in its
      // own script reads in the source as it does in the address book.
      const Utf8Character u = decodeUtf8(bytes.substr(i));
      // Codes 0x80 to 0x9F are control characters, and U+2028 and U+2029 are line and paragraph
      // separators that could break a record's line.
      if (u.status == Utf8Character::kWhole && u.code >= 0xA0 && u.code != 0x2028 &&
          u.code != 0x2029) {
        out.append(bytes.substr(i, u.length));
        i += u.length;
        continue;
      }
      escapeByte(out, c);
    } else if (c < 32 || c == 127 || c == '%' || (blanksToo && c == ' ')) {
      escapeByte(out, c);
    } else {
      out += static_cast<char>(c);
    }
    ++i;
  }
  // A record's line loses its trailing blanks when read, as every line of a source does.
  if (!out.empty() && out.back() == ' ') {
    // Escaping the last blank is enough, as it shields those before it: two trailing blanks become
    // " %20".
    out.pop_back();
    out += "%20";
  }
  return out;
}

std::string fromRecordText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A '%' without two hex digits after it is kept as it stands; "%41" gives 4 * 16 + 1 = 65, an
    // 'A'.
    if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
        hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string madeUid(std::string_view name, int earlierOfName) {
  std::string hex =
      sha256Hex("kvmr item\n" + std::string(name) + "\n" + std::to_string(earlierOfName));
  hex.resize(32);
  hex[12] = '8';                            // version 8: made by its own rule
  // Keeps the digit's low two bits: 'e' is 14, 14 & 3 is 2, so 'a'.
  hex[16] = "89ab"[hexValue(hex[16]) & 3];  // the RFC 9562 variant
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
         hex.substr(16, 4) + "-" + hex.substr(20);
}

std::vector<KeptCard> keptCards(std::vector<SourceItem>& items, std::vector<std::string>& notes) {
  std::vector<KeptCard> cards;
  cards.reserve(items.size());
  std::map<std::string, int> ofName;
  std::set<std::string> given;
  for (SourceItem& it : items) {
    // Counts namesakes that have their own UID too, so giving one item a UID does not shift the
    // made UIDs of the others.
    const int earlier = ofName[it.name]++;
    KeptCard k{it.uid, std::move(it.card)};
    if (!k.uid.empty() && !given.insert(k.uid).second) {
      notes.push_back("item " + printable(it.name) + " (line " + std::to_string(it.line) +
                      ") has the UID of an item before it, " + printable(k.uid, 80) +
                      ": given a UID of its own");
      k.uid.clear();
    }
    if (k.uid.empty()) k.uid = madeUid(it.name, earlier);
    // Made UIDs are recorded as well, so that a later item carrying the same one is noticed.
    given.insert(k.uid);
    cards.push_back(std::move(k));
  }
  return cards;
}

std::string writeCardsFile(const std::vector<KeptCard>& cards) {
  std::string out(kCardsHeading);
  out += '\n';
  for (const KeptCard& k : cards) {
    out += kUidRecord;
    out += recordText(k.uid, true);
    out += '\n';
    for (const auto& line : k.card) {
      out += kCardRecord;
      out += recordText(line);
      out += '\n';
    }
    out += "end\n";
  }
  return out;
}

// Alternates between two states: outside a record only a "uid: " line is accepted, inside only
// "card: " lines or "end", so a blank line is an error. On failure `cards` keeps what was read up
// to then.
bool readCardsFile(std::string_view text, std::vector<KeptCard>& cards, std::string& problem) {
  cards.clear();
  int number = 1;
  if (nextLine(text) != kCardsHeading) {
    problem = "cards.txt does not begin with \"" + std::string(kCardsHeading) + "\"";
    return false;
  }
  bool open = false;
  while (!text.empty()) {
    const std::string_view line = nextLine(text);
    ++number;
    if (!open && line.substr(0, kUidRecord.size()) == kUidRecord) {
      cards.push_back({fromRecordText(line.substr(kUidRecord.size())), {}});
      open = true;
    } else if (open && line.substr(0, kCardRecord.size()) == kCardRecord) {
      cards.back().card.push_back(fromRecordText(line.substr(kCardRecord.size())));
    } else if (open && line == "end") {
      open = false;
    } else {
      problem = "cards.txt line " + std::to_string(number) + " is not " +
                (open ? "a \"card: \" line or \"end\"" : "a \"uid: \" line");
      return false;
    }
  }
  if (open) {
    problem = "cards.txt ends inside the record of item " + std::to_string(cards.size());
    return false;
  }
  return true;
}

}  // namespace kvmr::tool
