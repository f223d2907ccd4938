// vCard in and out. Reading takes what address books write, versions 2.1 to 4.0, and is
// lenient where they are careless (no VERSION, bare 2.1 parameters, unescaped commas);
// writing keeps to vCard 4.0.
//
// No library: Debian's vCard libraries either read only one version strictly (belcard, which
// also needs its grammar files at run time) or are unmaintained and stop at 2.1 (vformat,
// libvc), and the part of the format an address needs is small.

#include "tool/exchange/vcard.hpp"

#include <algorithm>
#include <cctype>
#include <ostream>

#include "text/cp437.hpp"
#include "tool/exchange/contact.hpp"
#include "tool/exchange/text_fit.hpp"

namespace kvmr::tool {

namespace {

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && upper(s.substr(0, prefix.size())) == upper(prefix);
}

std::string trimmed(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

struct Parameter {
  std::string name;  // upper case; empty for a bare 2.1 value such as TEL;WORK
  std::vector<std::string> values;
};

struct ContentLine {
  int line = 0;
  std::string name;  // upper case, group dropped
  std::vector<Parameter> parameters;
  std::string value;  // raw: still escaped and encoded
  // Whether parameter `key` lists `wanted`; a bare 2.1 value counts as a TYPE.
  bool has(std::string_view key, std::string_view wanted) const {
    for (const auto& p : parameters)
      if (p.name == key || (p.name.empty() && key == "TYPE"))
        for (const auto& v : p.values)
          if (upper(v) == wanted) return true;
    return false;
  }
  std::string parameter(std::string_view key) const {
    for (const auto& p : parameters)
      if (p.name == key && !p.values.empty()) return p.values.front();
    return "";
  }
};

// Where the name and parameters end: the first ':' outside a quoted parameter value.
size_t valueStart(std::string_view line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) return i;
  }
  return std::string_view::npos;
}

bool quotedPrintable(std::string_view head) {
  return upper(head).find("QUOTED-PRINTABLE") != std::string::npos;
}

// Physical lines joined into logical ones: folding (a line that begins with a blank or a
// tab continues the one before) and the soft line breaks of quoted-printable values.
std::vector<std::pair<int, std::string>> unfold(std::string_view bytes) {
  std::vector<std::pair<int, std::string>> out;
  int number = 0;
  bool softBreak = false;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view raw = bytes.substr(at, end - at);
    at = end + 1;
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    if (softBreak && !out.empty()) {
      out.back().second.pop_back();  // the '=' that broke the line
      out.back().second += raw;
    } else if (!raw.empty() && (raw[0] == ' ' || raw[0] == '\t') && !out.empty()) {
      out.back().second += raw.substr(1);
    } else if (!trimmed(raw).empty()) {
      out.emplace_back(number, std::string(raw));
    } else {
      continue;
    }
    const std::string& logical = out.back().second;
    const size_t colon = valueStart(logical);
    softBreak = colon != std::string::npos && quotedPrintable(logical.substr(0, colon)) &&
                logical.size() > colon + 1 && logical.back() == '=';
  }
  return out;
}

std::vector<std::string> splitUnquoted(std::string_view s, char separator) {
  std::vector<std::string> parts;
  std::string part;
  bool quoted = false;
  for (char c : s) {
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (c == separator && !quoted) {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

bool parseContentLine(int number, const std::string& logical, ContentLine& line) {
  const size_t colon = valueStart(logical);
  if (colon == std::string::npos) return false;
  line = ContentLine{};
  line.line = number;
  line.value = logical.substr(colon + 1);
  std::vector<std::string> head = splitUnquoted(std::string_view(logical).substr(0, colon), ';');
  std::string name = trimmed(head.front());
  if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(0, dot + 1);
  line.name = upper(name);
  for (size_t i = 1; i < head.size(); ++i) {
    Parameter p;
    const size_t eq = head[i].find('=');
    const std::string values = eq == std::string::npos ? head[i] : head[i].substr(eq + 1);
    if (eq != std::string::npos) p.name = upper(trimmed(head[i].substr(0, eq)));
    for (const auto& v : splitUnquoted(values, ',')) p.values.push_back(trimmed(v));
    line.parameters.push_back(std::move(p));
  }
  return !line.name.empty();
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string decodeQuotedPrintable(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '=' && i + 2 < s.size() && hexDigit(s[i + 1]) >= 0 && hexDigit(s[i + 2]) >= 0) {
      out += static_cast<char>(hexDigit(s[i + 1]) * 16 + hexDigit(s[i + 2]));
      i += 2;
    } else if (s[i] == '=' && i + 1 == s.size()) {
      // a soft break at the very end: nothing follows
    } else {
      out += s[i];
    }
  }
  return out;
}

// A value's components: split at unescaped `separator`, escapes kept for the next split.
std::vector<std::string> splitEscaped(std::string_view s, char separator) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      parts.back() += s.substr(i, 2);
      ++i;
    } else if (s[i] == separator) {
      parts.emplace_back();
    } else {
      parts.back() += s[i];
    }
  }
  return parts;
}

std::string unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char next = s[++i];
      out += next == 'n' || next == 'N' ? '\n' : next;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Text lines of one component: its values (comma-separated from 3.0 on) and the lines
// inside each.
void addLines(std::string_view component, bool commasSeparate, std::vector<std::string>& out) {
  for (const auto& value : commasSeparate ? splitEscaped(component, ',')
                                          : std::vector<std::string>{std::string(component)}) {
    std::string text = unescape(value);
    size_t start = 0;
    for (;;) {
      const size_t nl = text.find('\n', start);
      const std::string piece =
          trimmed(text.substr(start, nl == std::string::npos ? nl : nl - start));
      if (!piece.empty()) out.push_back(piece);
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
  }
}

const char* const kPhoneTypes[] = {"WORK",  "HOME", "CELL",      "FAX", "PAGER", "CAR",   "ISDN",
                                   "VIDEO", "TEXT", "TEXTPHONE", "MSG", "BBS",   "MODEM", "MAIN"};

class CardReader {
 public:
  explicit CardReader(ContactFile& file) : file_(file) {}

  void line(const ContentLine& l) {
    if (l.name == "BEGIN" && upper(trimmed(l.value)) == "VCARD") {
      if (depth_++ == 0) {
        card_ = Contact{};
        card_.line = l.line;
        version_ = "2.1";
      }
      return;
    }
    if (l.name == "END" && upper(trimmed(l.value)) == "VCARD") {
      if (depth_ > 0 && --depth_ == 0) finish();
      return;
    }
    if (depth_ != 1) return;  // outside a card, or inside one it embeds (AGENT)
    if (l.name == "VERSION") {
      version_ = trimmed(l.value);
      return;
    }
    const std::string value = decode(l);
    const bool commas = version_ != "2.1";
    if (l.name == "FN") {
      card_.fullName = trimmed(unescape(value));
    } else if (l.name == "N") {
      // family;given;additional;prefixes;suffixes, read as prefix given additional family suffix
      std::vector<std::string> c = splitEscaped(value, ';');
      c.resize(5);
      std::vector<std::string> words;
      for (size_t i : {3, 1, 2, 0, 4}) {
        std::vector<std::string> lines;
        addLines(c[i], commas, lines);
        words.push_back(joinedWords(lines));
      }
      card_.structuredName = joinedWords(words);
    } else if (l.name == "ORG") {
      std::vector<std::string> lines;
      addLines(splitEscaped(value, ';').front(), false, lines);
      card_.organization = joinedWords(lines);
    } else if (l.name == "ADR") {
      std::vector<std::string> c = splitEscaped(value, ';');
      c.resize(7);
      Contact::Address a;
      for (size_t i : {2, 1, 0}) addLines(c[i], commas, a.lines);
      std::string* fields[] = {&a.locality, &a.region, &a.postalCode, &a.country};
      for (size_t i = 0; i < 4; ++i) {
        std::vector<std::string> lines;
        addLines(c[3 + i], false, lines);
        *fields[i] = joinedWords(lines);
      }
      if (a.empty()) return;
      const bool preferred = l.has("TYPE", "PREF") || l.parameter("PREF") == "1";
      card_.addresses.insert(preferred ? card_.addresses.begin() : card_.addresses.end(), a);
    } else if (l.name == "TEL") {
      Contact::Phone p;
      p.number = trimmed(unescape(value));
      if (startsWithNoCase(p.number, "tel:")) p.number = p.number.substr(4);
      for (const char* t : kPhoneTypes)
        if (l.has("TYPE", t)) p.type += (p.type.empty() ? "" : " ") + std::string(t);
      if (!p.number.empty()) card_.phones.push_back(std::move(p));
    } else if (l.name == "CATEGORIES") {
      for (const auto& c : splitEscaped(value, ','))
        if (std::string k = trimmed(unescape(c)); !k.empty()) card_.categories.push_back(k);
    }
  }

  void end() {
    if (depth_ > 0) {
      card_.notes.push_back("the card has no END:VCARD; read up to the end of the file");
      finish();
    }
  }

 private:
  // The value's bytes as UTF-8: quoted-printable undone, the CHARSET of 2.1 applied.
  std::string decode(const ContentLine& l) {
    std::string bytes = l.value;
    if (upper(l.parameter("ENCODING")) == "QUOTED-PRINTABLE" || l.has("TYPE", "QUOTED-PRINTABLE"))
      bytes = decodeQuotedPrintable(bytes);
    bool guessed = false;
    std::string text = decodeCharset(bytes, l.parameter("CHARSET"), guessed);
    if (guessed) addNote("line " + std::to_string(l.line) + " is not UTF-8; read as Windows-1252");
    return text;
  }

  void addNote(const std::string& note) {
    if (std::find(card_.notes.begin(), card_.notes.end(), note) == card_.notes.end())
      card_.notes.push_back(note);
  }

  void finish() {
    depth_ = 0;
    file_.contacts.push_back(std::move(card_));
    card_ = Contact{};
  }

  ContactFile& file_;
  Contact card_;
  std::string version_ = "2.1";
  int depth_ = 0;
};

// ---- writing ----

std::string escaped(std::string_view text, bool component) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == ',' || (component && c == ';')) out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out;
}

// One content line, folded so no line passes 75 octets and no UTF-8 sequence is split.
void writeLine(std::ostream& out, const std::string& line) {
  constexpr size_t kMaxOctets = 75;
  size_t at = 0, room = kMaxOctets;
  while (line.size() - at > room) {
    size_t cut = at + room;
    while (cut > at && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    out << line.substr(at, cut - at) << "\r\n ";
    at = cut;
    room = kMaxOctets - 1;  // the blank that marks the fold counts
  }
  out << line.substr(at) << "\r\n";
}

std::string utf8(const std::string& cp437) { return cp437ToUtf8(cp437); }

// A phone line's type, from the words an address book's own types would show as.
std::string phoneType(const std::string& phone, bool first) {
  const std::string u = upper(phone);
  auto endsWith = [&](const char* word) {
    const std::string w = std::string("(") + word + ")";
    return u.size() >= w.size() && u.compare(u.size() - w.size(), w.size(), w) == 0;
  };
  if (endsWith("FAX")) return "fax";
  if (endsWith("CELL") || endsWith("MOBILE")) return "cell";
  if (endsWith("HOME")) return "home";
  if (endsWith("WORK")) return "work";
  // A directory's numbers are an organisation's: the first is its main work number.
  return first ? "work" : "voice";
}

}  // namespace

ContactFile readVcard(std::string_view bytes) {
  ContactFile file;
  CardReader reader(file);
  for (const auto& [number, logical] : unfold(bytes)) {
    ContentLine l;
    if (parseContentLine(number, logical, l)) reader.line(l);
  }
  reader.end();
  if (file.contacts.empty()) file.notes.push_back("no BEGIN:VCARD found");
  return file;
}

void writeVcard(const std::vector<SourceItem>& items, std::ostream& out) {
  for (const auto& it : items) {
    writeLine(out, "BEGIN:VCARD");
    writeLine(out, "VERSION:4.0");
    writeLine(out, "FN:" + escaped(utf8(it.name), false));
    if (!it.lines.empty() || it.isUs() || it.isForeign()) {
      // The first line is the street, the others its extended part: the reading order
      // comes back when the card is read, here and by address books with two lines.
      std::string street, extended;
      for (size_t i = 0; i < it.lines.size(); ++i) {
        std::string& part = i == 0 ? street : extended;
        part += (i > 1 ? "," : "") + escaped(utf8(it.lines[i]), true);
      }
      const std::string country = it.isUs() ? "USA" : utf8(it.country);
      writeLine(out, "ADR:;" + extended + ";" + street + ";" + escaped(utf8(it.city), true) + ";" +
                         escaped(utf8(it.state), true) + ";" + escaped(utf8(it.zip), true) + ";" +
                         escaped(country, true));
    }
    for (size_t i = 0; i < it.phones.size(); ++i)
      writeLine(out, "TEL;VALUE=text;TYPE=" + phoneType(it.phones[i], i == 0) + ":" +
                         escaped(utf8(it.phones[i]), false));
    if (!it.keywords.empty()) {
      std::string categories;
      for (const auto& k : it.keywords)
        categories += (categories.empty() ? "" : ",") + escaped(utf8(k), false);
      writeLine(out, "CATEGORIES:" + categories);
    }
    writeLine(out, "END:VCARD");
  }
}

}  // namespace kvmr::tool
