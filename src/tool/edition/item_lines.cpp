/*
 * Takes lines of the shape `VALUE (LABEL)` apart, tells their kind from the label's last word or
 * the value, and converts values to and from web addresses and phone types. splitLabel underlies
 * the reading side: lineKind, emailOf and webAddressOf work on its result, and a label it refuses
 * stays part of the value. phoneTypes and labelIsTypesOnly take the label alone and share one word
 * table. webValueOf and webAddressOf test characters with the same function, so changing the
 * storable set affects both directions. Nothing is kept between calls.
 */
#include "tool/edition/item_lines.hpp"

#include <algorithm>

namespace kvmr::tool {

namespace {

bool labelCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '/' ||
         c == '&' || c == '.' || c == '\'';
}

// An item holds characters 32 to 122 but ':' and '*', which mark its lines and blocks.
bool storable(char c) { return c >= 32 && c <= 122 && c != ':' && c != '*'; }

// Label words and the vCard TYPE each one stands for.
struct PhoneKind {
  std::string_view word, type;
};
// Words are matched in capitals, and types must be a to z only, because labelIsTypesOnly raises
// them to capitals by plain arithmetic.
constexpr PhoneKind kPhoneKinds[] = {
    {"FAX", "fax"},     {"CELL", "cell"}, {"MOBILE", "cell"},         {"PAGER", "pager"},
    {"HOME", "home"},   {"WORK", "work"}, {"MAIN", "voice"},          {"VOICE", "voice"},
    {"VIDEO", "video"}, {"TEXT", "text"}, {"TEXTPHONE", "textphone"},
};

const PhoneKind* phoneKind(std::string_view word) {
  for (const auto& k : kPhoneKinds)
    if (k.word == word) return &k;
  return nullptr;
}

constexpr std::string_view kSchemes[] = {"https://", "http://"};

// Only `s` is folded to small letters, so `prefix` must already be in them.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Percent-encoded characters a web line holds for those an item cannot: the same ones go
// back when the URL is written out.
bool encodedInWebLine(unsigned char c) { return !storable(static_cast<char>(c)) || c == ' '; }

}  // namespace

LabelledLine splitLabel(std::string_view line) {
  LabelledLine out{std::string(line), ""};
  if (line.size() < 4 || line.back() != ')') return out;
  // The last " (" counts, so "ACME (UK) (ORG)" keeps "ACME (UK)" as its value. In "555-0123 (FAX)"
  // `open` is 8 and the size 14, so the label is the 14 - 8 - 3 = 3 characters from 10 on.
  const size_t open = line.rfind(" (");
  if (open == std::string_view::npos || open == 0) return out;
  const std::string_view label = line.substr(open + 2, line.size() - open - 3);
  if (label.empty() || label.front() == ' ' || label.back() == ' ' ||
      label.find("  ") != std::string_view::npos ||
      !std::all_of(label.begin(), label.end(), labelCharacter))
    return out;
  const std::string_view value = line.substr(0, open);
  // With two blanks before the parenthesis the line stays whole; thus withLabel rebuilds every
  // line that was split exactly.
  if (value.back() == ' ') return out;
  return {std::string(value), std::string(label)};
}

// The label is not checked: one with small letters, say, is written but splitLabel will not take
// it off again.
std::string withLabel(std::string_view value, std::string_view label) {
  std::string out(value);
  if (!label.empty()) out += " (" + std::string(label) + ")";
  return out;
}

std::vector<std::string> labelWords(std::string_view label) {
  std::vector<std::string> words;
  for (size_t at = 0; at < label.size();) {
    // Without a further blank, npos is cut down to the size, so the last word is taken and `at`
    // passes the end. Runs of blanks give no empty words.
    const size_t blank = std::min(label.find(' ', at), label.size());
    if (blank > at) words.emplace_back(label.substr(at, blank - at));
    at = blank + 1;
  }
  return words;
}

LineKind lineKind(std::string_view line) { return lineKind(splitLabel(line)); }

LineKind lineKind(const LabelledLine& l) {
  const std::vector<std::string> words = labelWords(l.label);
  const std::string last = words.empty() ? "" : words.back();
  if (last == kWebWord) return LineKind::kWeb;
  if (last == kOrganizationWord) return LineKind::kOrganization;
  if (last == kTitleWord) return LineKind::kTitle;
  if (last == kNicknameWord) return LineKind::kNickname;
  if (last == kNoteWord) return LineKind::kNote;
  if (isEmailAddress(l.value)) return LineKind::kEmail;
  return LineKind::kPhone;
}

bool isEmailAddress(std::string_view text) {
  const size_t at = text.find('@');
  if (at == 0 || at == std::string_view::npos || text.find('@', at + 1) != std::string_view::npos)
    return false;
  const std::string_view domain = text.substr(at + 1);
  const size_t dot = domain.find('.');
  // An empty domain has no dot and returns before back() is reached, which needs a character.
  if (dot == 0 || dot == std::string_view::npos || domain.back() == '.') return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return storable(c) && c != ' ' && c != '(' && c != ')' && c != ',' && c != ';';
  });
}

std::string emailOf(std::string_view line) {
  if (lineKind(line) != LineKind::kEmail) return "";
  return splitLabel(line).value;
}

std::string webValueOf(std::string_view url, bool& changed) {
  changed = false;
  for (std::string_view scheme : kSchemes)
    if (startsWithNoCase(url, scheme)) {
      url.remove_prefix(scheme.size());
      break;
    }
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : url) {
    // Unsigned, so that c >> 4 stays within 0 to 15 for bytes above 127 too.
    const auto c = static_cast<unsigned char>(ch);
    if (encodedInWebLine(c)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
      changed = true;
    } else {
      out += ch;
    }
  }
  return out;
}

std::string webAddressOf(std::string_view line) {
  if (lineKind(line) != LineKind::kWeb) return "";
  const std::string value = splitLabel(line).value;
  auto hex = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  };
  std::string out = "https://";
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '%' && i + 2 < value.size() && hex(value[i + 1]) >= 0 &&
        hex(value[i + 2]) >= 0) {
      const auto c = static_cast<unsigned char>(hex(value[i + 1]) * 16 + hex(value[i + 2]));
      // Decodes just the printable ASCII that webValueOf encodes: %7E is 7 * 16 + 14 = 126, a '~'.
      // %20, %41 and %C3 stay as they are.
      if (encodedInWebLine(c) && c >= 32 && c < 127 && c != ' ') {
        out += static_cast<char>(c);
        i += 2;
        continue;
      }
    }
    out += value[i];
  }
  return out;
}

std::vector<std::string> phoneTypes(std::string_view label) {
  std::vector<std::string> types;
  // Unknown words are skipped and a repeated type is given once: "CELL MOBILE" yields a single
  // "cell".
  for (const auto& w : labelWords(label))
    if (const PhoneKind* k = phoneKind(w);
        k && std::find(types.begin(), types.end(), k->type) == types.end())
      types.emplace_back(k->type);
  return types;
}

// True for an empty label, which has no words to fail. "WORK FAX" passes; "WORK MOBILE" does not,
// since its type reads back as CELL.
bool labelIsTypesOnly(std::string_view label) {
  const std::vector<std::string> words = labelWords(label);
  // MAIN and MOBILE are written as other TYPEs, and VOICE is what a number without a kind
  // is: those need their label written as well.
  return std::all_of(words.begin(), words.end(), [](const std::string& w) {
    const PhoneKind* k = phoneKind(w);
    if (!k || w == "VOICE") return false;
    std::string type(k->type);
    for (char& c : type) c = static_cast<char>(c - 'a' + 'A');
    return type == w;
  });
}

}  // namespace kvmr::tool
