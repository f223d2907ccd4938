// Reading items.txt and turning a record into the item's text.

#include "tool/edition/source.hpp"

#include <algorithm>
#include <functional>
#include <optional>

#include "store/database.hpp"
#include "text/ascii.hpp"
#include "text/cp437.hpp"
#include "text/printable.hpp"
#include "tool/edition/card_record.hpp"

namespace kvmr::tool {

namespace {

// A problem repeats at most this much of the source's own text.
constexpr size_t kShownBytes = 60;
// Problems past this many are counted, not kept: a source of millions of bad lines must not
// take millions of messages' worth of memory.
constexpr size_t kKeptProblems = 200;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string shown(std::string_view text) { return printable(text, kShownBytes); }

// The 1-based column of byte `at` of `line`, counted in characters.
size_t columnOf(std::string_view line, size_t at) {
  size_t column = 1;
  for (size_t i = 0; i < at;) {
    const Utf8Character c = decodeUtf8(line.substr(i));
    i += c.status == Utf8Character::kWhole ? c.length : 1;
    ++column;
  }
  return column;
}

// What is wrong with the characters of a value that starts at byte `start` of `line`, or
// nothing.
std::optional<std::string> badCharacter(std::string_view line, size_t start) {
  const std::string_view value = line.substr(start);
  for (size_t i = 0; i < value.size(); ++i) {
    const auto c = static_cast<unsigned char>(value[i]);
    if (c == ':') return std::string("':' inside a field (it would end a block)");
    if (c == '*') return std::string("'*' inside a field (it would end a line)");
    if (c >= 32 && c <= 122) continue;
    const std::string column = " (column " + std::to_string(columnOf(line, start + i)) + ")";
    if (c == '\t') return "a tab" + column;
    if (c < 32 || c == 127) return "control character " + std::to_string(c) + column;
    const Utf8Character character = decodeUtf8(value.substr(i));
    const size_t length = character.status == Utf8Character::kWhole ? character.length : 0;
    std::string what;
    if (length == 0)
      what = "byte " + printable(value.substr(i, 1)) + column + ", which is not UTF-8 text";
    else if (c < 128)
      what = "'" + std::string(1, value[i]) + "' (character " + std::to_string(c) + ", column " +
             std::to_string(columnOf(line, start + i)) + ")";
    else
      what = "'" + printable(value.substr(i, length)) + "'" + column;
    return what +
           "; only characters 32 to 122 can be stored (kvmr-edition import makes CSV and "
           "vCard text with other characters fit)";
  }
  return std::nullopt;
}

bool allOf(std::string_view s, bool (*pred)(char)) {
  for (char c : s)
    if (!pred(c)) return false;
  return true;
}

std::string_view trimRight(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\r')) --n;
  return s.substr(0, n);
}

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

using Complaint = std::function<void(std::string)>;

// The rules of the fields an item has, one row each: how often it may be given and how its
// value is checked and taken into the item. The characters of every value are checked
// before its rule is asked.
struct FieldRule {
  std::string_view key;
  int once;  // the field's bit among those given at most once; 0 when it may repeat
  void (*take)(SourceItem& item, const std::string& value, const Complaint& wrong);
};

enum : int { kName = 1, kCity = 2, kState = 4, kZip = 8, kCountry = 16, kKeywords = 32 };

const FieldRule kFieldRules[] = {
    {"name", kName,
     [](SourceItem& it, const std::string& v, const Complaint& wrong) {
       if (v[0] == ' ') wrong("the name begins with a blank");
       // The first two characters become a quoted key of the carried tables.
       if (v.substr(0, 2).find('"') != std::string::npos)
         wrong("the name has '\"' in its first two characters");
       it.name = v;
     }},
    {"line", 0,
     [](SourceItem& it, const std::string& v, const Complaint&) { it.lines.push_back(v); }},
    {"city", kCity, [](SourceItem& it, const std::string& v, const Complaint&) { it.city = v; }},
    {"state", kState,
     [](SourceItem& it, const std::string& v, const Complaint& wrong) {
       if (v.size() != 2 || !allOf(v, isCapital))
         wrong("state \"" + v + "\" is not 2 capital letters");
       else
         it.state = v;
     }},
    {"zip", kZip,
     [](SourceItem& it, const std::string& v, const Complaint& wrong) {
       if (v.size() != 5 || !allOf(v, isDigit))
         wrong("ZIP \"" + v + "\" is not 5 digits");
       else
         it.zip = v;
     }},
    {"phone", 0,
     [](SourceItem& it, const std::string& v, const Complaint&) { it.phones.push_back(v); }},
    {"country", kCountry,
     [](SourceItem& it, const std::string& v, const Complaint& wrong) {
       if (v.size() <= 3)
         wrong("country \"" + v + "\" is not longer than 3 characters");
       else if (v.find('"') != std::string::npos)
         wrong("country \"" + v + "\" holds '\"'");
       else
         it.country = v;
     }},
    {"keywords", kKeywords,
     [](SourceItem& it, const std::string& v, const Complaint& wrong) {
       for (const auto& word : splitWords(v)) {
         if (word.size() > kMaxKeywordLength)
           wrong("keyword \"" + word + "\" is longer than 24 characters");
         else if (word.find('"') != std::string::npos)
           wrong("keyword \"" + word + "\" holds '\"'");
         else if (std::find(it.keywords.begin(), it.keywords.end(), word) != it.keywords.end())
           wrong("keyword \"" + word + "\" is named twice");
         else
           it.keywords.push_back(word);
       }
     }},
};

const FieldRule* ruleFor(std::string_view key) {
  for (const FieldRule& rule : kFieldRules)
    if (rule.key == key) return &rule;
  return nullptr;
}

class Parser {
 public:
  Source run(std::string_view text) {
    // Editors on some systems begin a UTF-8 file with a byte-order mark; it is no character.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
      text.remove_prefix(kByteOrderMark.size());
    int lineNumber = 0;
    size_t at = 0;
    while (at <= text.size()) {
      const size_t end = std::min(text.find('\n', at), text.size());
      ++lineNumber;
      line(lineNumber, text.substr(at, end - at));
      if (end == text.size()) break;
      at = end + 1;
    }
    if (open_) problem(current_.line, "this item has no \"end\"");
    return std::move(source_);
  }

 private:
  void problem(int line, std::string message) {
    if (source_.problems.size() < kKeptProblems)
      source_.problems.push_back({line, std::move(message)});
    else
      ++source_.problemsNotKept;
  }

  void line(int n, std::string_view raw) {
    const std::string_view text = trimRight(raw);
    if (!text.empty() && text[0] == '#' && !open_) record(text);
    // Records stand directly above their item: a blank line leaves those before it to no
    // item, so that an item a merge appends after a source's last lines never takes them.
    if (text.empty() && !open_) {
      uid_.clear();
      card_.clear();
    }
    if (text.empty() || text[0] == '#') return;
    if (text == "item") {
      if (open_) {
        problem(current_.line, "this item has no \"end\"");
        finish();
      }
      current_ = SourceItem{};
      current_.line = n;
      current_.uid = std::move(uid_);
      current_.card = std::move(card_);
      uid_.clear();
      card_.clear();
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
    const size_t colon = text.find(':');
    if (colon == std::string::npos) {
      problem(n, "not a field (\"key: value\"), \"item\" or \"end\": " + shown(text));
      return;
    }
    const std::string_view key = text.substr(0, colon);
    const size_t start = colon + 1 + (text.size() > colon + 1 && text[colon + 1] == ' ' ? 1 : 0);
    if (!open_) {
      problem(n, "field \"" + shown(key) + "\" outside an item");
      return;
    }
    field(n, key, text, start);
  }

  // The field `key` whose value begins at byte `start` of `text`, the line.
  void field(int n, std::string_view key, std::string_view text, size_t start) {
    const FieldRule* rule = ruleFor(key);
    if (!rule) {
      problem(n, "unknown field \"" + shown(key) + "\"");
      return;
    }
    const std::string name(key);
    // A field told wrong still counts as given, so it is not also reported missing.
    const bool again = (seen_ & rule->once) != 0;
    seen_ |= rule->once;
    if (start == text.size()) {
      problem(n, "\"" + name + "\" has no value");
      return;
    }
    if (auto bad = badCharacter(text, start)) {
      problem(n, "\"" + name + "\" holds " + *bad);
      return;
    }
    if (again) {
      problem(n, "a second \"" + name + "\" in one item");
      return;
    }
    rule->take(current_, std::string(text.substr(start)),
               [&](std::string message) { problem(n, std::move(message)); });
  }

  void finish() {
    open_ = false;
    SourceItem& it = current_;
    const int n = it.line;
    if (!(seen_ & kName)) problem(n, "this item has no name");
    if (!(seen_ & kKeywords)) problem(n, "this item has no keywords");
    // Counted from the fields given, so a malformed state or ZIP is reported only once.
    const int usParts = !!(seen_ & kCity) + !!(seen_ & kState) + !!(seen_ & kZip);
    if (usParts != 0 && usParts != 3) problem(n, "a US address needs all of city, state and zip");
    if ((seen_ & kCountry) && usParts != 0)
      problem(n, "an item has either a US address or a country, not both");
    if (it.city.empty() || it.state.empty() || it.zip.empty()) {
      it.city.clear();
      it.state.clear();
      it.zip.clear();
    }
    // One item past the most an edition holds is enough to refuse it by; the rest would
    // only take memory.
    if (source_.items.size() <= static_cast<size_t>(kMaxItems))
      source_.items.push_back(std::move(it));
  }

  // A record comment between items: the UID and card of the item that follows.
  void record(std::string_view text) {
    std::string_view rest = text.substr(1);
    if (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
    if (rest.substr(0, kUidRecord.size()) == kUidRecord)
      uid_ = fromRecordText(rest.substr(kUidRecord.size()));
    else if (rest.substr(0, kCardRecord.size()) == kCardRecord)
      card_.push_back(fromRecordText(rest.substr(kCardRecord.size())));
  }

  Source source_;
  SourceItem current_;
  std::string uid_;
  std::vector<std::string> card_;
  bool open_ = false;
  int seen_ = 0;
};

}  // namespace

Source parseSource(std::string_view text) { return Parser{}.run(text); }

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
    if (!line.empty() && line.size() + 1 + k.size() > kKeywordLineWidth) {
      keywords += (keywords.empty() ? "" : "*") + line;
      line.clear();
    }
    line += (line.empty() ? "" : " ") + k;
  }
  if (!line.empty()) keywords += (keywords.empty() ? "" : "*") + line;
  if (!keywords.empty()) text += ":" + keywords;
  return text;
}

}  // namespace kvmr::tool
