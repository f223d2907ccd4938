// Reading items.txt and turning a record into the item's text.

#include <algorithm>
#include <optional>

#include "tool/edition_tool.hpp"

namespace kvmr::tool {

namespace {

// The message in field() spells this limit out as 24, so the two have to change together.
constexpr size_t kMaxKeywordLength = 24;

// The tab is tested first because it is also below 32 and would otherwise be told as control
// character 9. A brace, character 123, reaches the last case and is shown as itself with its
// number.
std::string describeByte(unsigned char c) {
  if (c == '\t') return "a tab";
  if (c < 32 || c == 127) return "control character " + std::to_string(c);
  if (c >= 128) return "byte " + std::to_string(c) + " (only characters 32 to 122 can be stored)";
  return "'" + std::string(1, static_cast<char>(c)) + "' (character " + std::to_string(c) +
         "; only characters 32 to 122 can be stored)";
}

// What is wrong with a value's characters, or nothing.
std::optional<std::string> badCharacter(std::string_view value) {
  // Stops at the first bad character, so a value gives at most one such problem. The colon and the
  // asterisk lie within 32 to 122 and need tests of their own. The cast keeps bytes from 128 up
  // from being negative where char is signed.
  for (char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == ':') return std::string("':' inside a field (it would end a block)");
    if (c == '*') return std::string("'*' inside a field (it would end a line)");
    if (c < 32 || c > 122) return describeByte(c);
  }
  return std::nullopt;
}

// True for an empty string, so the callers test the length as well.
bool allOf(std::string_view s, bool (*pred)(char)) {
  for (char c : s)
    if (!pred(c)) return false;
  return true;
}
bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Taking off '\r' lets a file with CRLF line ends read like one with plain line ends. A tab at the
// end stays, and badCharacter reports it when it is in a value.
std::string trimRight(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\r')) --n;
  return std::string(s.substr(0, n));
}

// Runs of blanks count as one separator, and blanks at either end give no empty word.
std::vector<std::string> splitWords(std::string_view s) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    const size_t start = i;
    while (i < s.size() && s[i] != ' ') ++i;
    if (i > start) words.emplace_back(s.substr(start, i - start));
  }
  return words;
}

// Reads the text line by line and collects problems instead of stopping at the first. line() opens
// an item at "item", hands its fields to field() and closes it through finish() at "end". seen_
// holds which fields were given, while current_ holds only the values that were accepted; finish()
// needs both to tell a missing field from a malformed one.
class Parser {
  // Each is a bit of its own, so that seen_ can hold them together. "line" and "phone" have none
  // because they may be repeated.
  enum : int { kName = 1, kCity = 2, kState = 4, kZip = 8, kCountry = 16, kKeywords = 32 };

 public:
  Source run(std::string_view text) {
    int lineNumber = 0;
    size_t at = 0;
    // With <= an empty text, or one that ends in a line end, still yields a last empty line, which
    // line() skips. For "item\nend" the passes start at 0 and 5, and the second leaves by the
    // break.
    while (at <= text.size()) {
      const size_t end = std::min(text.find('\n', at), text.size());
      ++lineNumber;
      line(lineNumber, text.substr(at, end - at));
      if (end == text.size()) break;
      at = end + 1;
    }
    if (open_) problem(current_.line, "this item has no \"end\"");
    // The result is moved out of the member, so a Parser serves for one run.
    return std::move(source_);
  }

 private:
  void problem(int line, std::string message) {
    source_.problems.push_back({line, std::move(message)});
  }

  void line(int n, std::string_view raw) {
    const std::string text = trimRight(raw);
    // Only a '#' in the first column makes a comment; further on it is part of the value.
    if (text.empty() || text[0] == '#') return;
    if (text == "item") {
      if (open_) {
        problem(current_.line, "this item has no \"end\"");
        finish();
      }
      current_ = SourceItem{};
      current_.line = n;
      seen_ = {};
      open_ = true;
      return;
    }
    if (text == "end") {
      if (!open_) {
        problem(n, "\"end\" without an \"item\"");
        return;
      }
      finish();
      return;
    }
    // The first colon ends the key. A later one stays in the value, where badCharacter refuses it.
    const size_t colon = text.find(':');
    if (colon == std::string::npos) {
      problem(n, "not a field (\"key: value\"), \"item\" or \"end\": " + text);
      return;
    }
    const std::string key = text.substr(0, colon);
    std::string value = text.substr(colon + 1);
    // Just one blank belongs to the separator. "name:  Smith" keeps the second, and field() then
    // reports a name that begins with a blank.
    if (!value.empty() && value[0] == ' ') value.erase(0, 1);
    if (!open_) {
      problem(n, "field \"" + key + "\" outside an item");
      return;
    }
    field(n, key, value);
  }

  // Gives 0 for a field that may be repeated, so or-ing the result into seen_ changes nothing.
  static int bitOf(const std::string& key) {
    if (key == "name") return kName;
    if (key == "city") return kCity;
    if (key == "state") return kState;
    if (key == "zip") return kZip;
    if (key == "country") return kCountry;
    if (key == "keywords") return kKeywords;
    return 0;
  }

  // A field that may be given once: a second one is a problem.
  bool once(int n, const std::string& key, int bit) {
    if (seen_ & bit) {
      problem(n, "a second \"" + key + "\" in one item");
      return false;
    }
    seen_ |= bit;
    return true;
  }

  // The tests common to all fields come first, so the branches below can rely on a value that is
  // not empty and holds only characters that can be stored.
  void field(int n, const std::string& key, const std::string& value) {
    static const char* const known[] = {"name", "line",  "city",    "state",
                                        "zip",  "phone", "country", "keywords"};
    bool isKnown = false;
    for (const char* k : known) isKnown = isKnown || key == k;
    if (!isKnown) {
      problem(n, "unknown field \"" + key + "\"");
      return;
    }
    // A field told wrong still counts as given, so it is not also reported missing.
    if (value.empty()) {
      problem(n, "\"" + key + "\" has no value");
      seen_ |= bitOf(key);
      return;
    }
    if (auto bad = badCharacter(value)) {
      problem(n, "\"" + key + "\" holds " + *bad);
      // After "zip: 12*45" a correct zip in the same item is therefore told as a second one.
      seen_ |= bitOf(key);
      return;
    }
    if (key == "name") {
      if (!once(n, key, kName)) return;
      // Both name problems are reported, yet the name is still stored, unlike a malformed state,
      // ZIP or country.
      if (value[0] == ' ') problem(n, "the name begins with a blank");
      // The first two characters become a quoted key of the carried tables.
      if (value.substr(0, 2).find('"') != std::string::npos)
        problem(n, "the name has '\"' in its first two characters");
      current_.name = value;
    } else if (key == "line") {
      current_.lines.push_back(value);
    } else if (key == "phone") {
      current_.phones.push_back(value);
    } else if (key == "city") {
      if (once(n, key, kCity)) current_.city = value;
    } else if (key == "state") {
      // once() sets the bit before the form is tested, so "state: ca" counts as given though
      // current_.state stays empty.
      if (!once(n, key, kState)) return;
      if (value.size() != 2 || !allOf(value, isCapital))
        problem(n, "state \"" + value + "\" is not 2 capital letters");
      else
        current_.state = value;
    } else if (key == "zip") {
      if (!once(n, key, kZip)) return;
      if (value.size() != 5 || !allOf(value, isDigit))
        problem(n, "ZIP \"" + value + "\" is not 5 digits");
      else
        current_.zip = value;
    } else if (key == "country") {
      if (!once(n, key, kCountry)) return;
      if (value.size() <= 3)
        problem(n, "country \"" + value + "\" is not longer than 3 characters");
      else if (value.find('"') != std::string::npos)
        problem(n, "country \"" + value + "\" holds '\"'");
      else
        current_.country = value;
    } else if (key == "keywords") {
      if (!once(n, key, kKeywords)) return;
      // A rejected word is left out and the others are kept. The comparison for repeats is exact,
      // so "Tax" and "tax" are two keywords.
      for (const auto& word : splitWords(value)) {
        if (word.size() > kMaxKeywordLength)
          problem(n, "keyword \"" + word + "\" is longer than 24 characters");
        else if (word.find('"') != std::string::npos)
          problem(n, "keyword \"" + word + "\" holds '\"'");
        else if (std::find(current_.keywords.begin(), current_.keywords.end(), word) !=
                 current_.keywords.end())
          problem(n, "keyword \"" + word + "\" is named twice");
        else
          current_.keywords.push_back(word);
      }
    }
  }

  void finish() {
    open_ = false;
    SourceItem& it = current_;
    // Problems of the item as a whole point at its "item" line, not at the line that closed it.
    const int n = it.line;
    if (!(seen_ & kName)) problem(n, "this item has no name");
    if (!(seen_ & kKeywords)) problem(n, "this item has no keywords");
    // Counted from the fields given, so a malformed state or ZIP is reported only once.
    const int usParts = !!(seen_ & kCity) + !!(seen_ & kState) + !!(seen_ & kZip);
    if (usParts != 0 && usParts != 3) problem(n, "a US address needs all of city, state and zip");
    if ((seen_ & kCountry) && usParts != 0)
      problem(n, "an item has either a US address or a country, not both");
    // A US address is kept whole or not at all: when "ca" was refused as the state, the city and
    // ZIP go too.
    if (it.city.empty() || it.state.empty() || it.zip.empty()) {
      it.city.clear();
      it.state.clear();
      it.zip.clear();
    }
    // The item is added even when problems were found in it. current_ is left moved from, which is
    // harmless because the next "item" assigns a fresh one before any field is stored.
    source_.items.push_back(std::move(it));
  }

  Source source_;
  SourceItem current_;
  bool open_ = false;
  int seen_ = 0;
};

}  // namespace

Source parseSource(std::string_view text) { return Parser{}.run(text); }

// Blocks are joined with ':' and lines within a block with '*', which is why badCharacter refuses
// both in a value. Name "Ann", line "1 Elm St", phone "555" and keywords "oak" and "ash" give
// "Ann*1 Elm St:555:oak ash"; without the phone the block and its colon drop out, giving "Ann*1
// Elm St:oak ash".
std::string itemText(const SourceItem& item) {
  std::string first = item.name;
  for (const auto& l : item.lines) first += "*" + l;
  if (item.isUs()) first += "*" + item.city + ", " + item.state + " " + item.zip;
  if (item.isForeign()) first += "*" + item.country;

  std::string text = first;
  if (!item.phones.empty()) {
    std::string phones;
    for (const auto& ph : item.phones) phones += (phones.empty() ? "" : "*") + ph;
    text += ":" + phones;
  }
  std::string keywords, line;
  for (const auto& k : item.keywords) {
    // The 1 is the blank before the word: a line of 10 characters and a word of 5 need 16. An
    // empty line takes its word whatever the length, so no empty line is ever written.
    if (!line.empty() && line.size() + 1 + k.size() > kKeywordLineWidth) {
      keywords += (keywords.empty() ? "" : "*") + line;
      line.clear();
    }
    line += (line.empty() ? "" : " ") + k;
  }
  // The loop writes a line only when the next word does not fit, so the last one is still waiting
  // here.
  if (!line.empty()) keywords += (keywords.empty() ? "" : "*") + line;
  if (!keywords.empty()) text += ":" + keywords;
  return text;
}

}  // namespace kvmr::tool
