#include "tool/exchange/mutt_aliases.hpp"

#include <ostream>

#include "text/ascii.hpp"

namespace kvmr::tool {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trimmedView(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// An alias file's lines, those that end in a backslash joined to the next as the reader
// joins them, each with the number of its first line.
struct RcLine {
  int number;
  std::string text;
};

std::vector<RcLine> rcLines(std::string_view bytes) {
  std::vector<RcLine> lines;
  int number = 0;
  bool going = false;
  for (size_t at = 0; at < bytes.size();) {
    size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(at, end - at);
    at = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const bool goesOn = !line.empty() && line.back() == '\\';
    if (goesOn) line.remove_suffix(1);
    if (going)
      lines.back().text += line;
    else
      lines.push_back({number, std::string(line)});
    going = goesOn;
  }
  return lines;
}

// One word of an rc line from `at` on, as the reader takes the words before an alias's
// addresses apart: blanks part them outside quotes, '...' holds everything as it is, "..."
// and the bare word take \x as x; a # outside quotes begins a comment. Empty at the end.
std::string nextWord(std::string_view line, size_t& at) {
  while (at < line.size() && blank(line[at])) ++at;
  std::string word;
  char quote = 0;
  for (; at < line.size(); ++at) {
    const char c = line[at];
    if (quote) {
      if (c == quote)
        quote = 0;
      else if (c == '\\' && quote == '"' && at + 1 < line.size())
        word += line[++at];
      else
        word += c;
      continue;
    }
    if (blank(c) || c == '#') break;
    if (c == '\'' || c == '"')
      quote = c;
    else if (c == '\\' && at + 1 < line.size())
      word += line[++at];
    else
      word += c;
  }
  return word;
}

// An alias's addresses, the rest of its line: the reader keeps quotes as they are (they are
// the addresses' own), takes \x as x and ends at a # that is not so escaped. Backticks and $
// stay the characters they are: the file is read as data, never run.
std::string aliasAddresses(std::string_view line, size_t at) {
  std::string out;
  for (; at < line.size(); ++at) {
    const char c = line[at];
    if (c == '#') break;
    if (c == '\\' && at + 1 < line.size())
      out += line[++at];
    else
      out += c;
  }
  return std::string(trimmedView(out));
}

struct Mailbox {
  std::string name, address;
};

// An address list as mail headers write it: `Name <address>`, `"Name" <address>`,
// `address (Name)` or `address`, parted by commas outside quotes and brackets.
std::vector<Mailbox> mailboxes(std::string_view list) {
  std::vector<std::string> parts(1);
  char quote = 0;
  int depth = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const char c = list[i];
    if (quote) {
      if (c == '\\' && i + 1 < list.size()) {
        parts.back() += list[++i];
        continue;
      }
      if (c == '"') quote = 0;
      parts.back() += c;
      continue;
    }
    if (c == '"') quote = c;
    if (c == '<' || c == '(') ++depth;
    if ((c == '>' || c == ')') && depth > 0) --depth;
    if (c == ',' && depth == 0) {
      parts.emplace_back();
      continue;
    }
    parts.back() += c;
  }
  std::vector<Mailbox> boxes;
  for (const std::string& whole : parts) {
    std::string_view p = trimmedView(whole);
    if (p.empty()) continue;
    Mailbox m;
    if (const size_t open = p.rfind('<'), close = p.rfind('>');
        open != std::string_view::npos && close != std::string_view::npos && open < close) {
      m.address = std::string(trimmedView(p.substr(open + 1, close - open - 1)));
      m.name = std::string(trimmedView(p.substr(0, open)));
    } else if (const size_t paren = p.find('('); paren != std::string_view::npos) {
      m.address = std::string(trimmedView(p.substr(0, paren)));
      std::string_view n = p.substr(paren + 1);
      if (!n.empty() && n.back() == ')') n.remove_suffix(1);
      m.name = std::string(trimmedView(n));
    } else {
      m.address = std::string(p);
    }
    if (m.name.size() >= 2 && m.name.front() == '"' && m.name.back() == '"')
      m.name = m.name.substr(1, m.name.size() - 2);
    if (!m.address.empty()) boxes.push_back(std::move(m));
  }
  return boxes;
}

// The addresses as the reader's rc parser gives them back unchanged: it runs `...`, expands
// $NAME and ends the line at #, unless each is behind a backslash (and so is a backslash).
// Quotes it keeps as they are, so the name's own quoting is the mail header's.
std::string rcEscaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '`' || c == '$' || c == '#') out += '\\';
    out += c;
  }
  return out;
}

// A name as a mail header's quoted string holds it.
std::string headerQuoted(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string aliasOf(std::string_view name) {
  std::string key;
  bool dash = false;
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 128 && std::isalnum(u)) {
      if (dash && !key.empty()) key += '-';
      key += static_cast<char>(std::tolower(u));
      dash = false;
    } else {
      dash = true;
    }
  }
  return key;
}

}  // namespace

bool isMuttAliasFile(std::string_view bytes) {
  for (const RcLine& l : rcLines(bytes)) {
    const std::string_view t = trimmedView(l.text);
    if (t.empty() || t.front() == '#') continue;
    return t.starts_with("alias") && (t.size() == 5 || blank(t[5]));
  }
  return false;
}

ContactFile readMuttAliases(std::string_view bytes) {
  ContactFile file;
  for (const RcLine& l : rcLines(bytes)) {
    size_t at = 0;
    const std::string command = nextWord(l.text, at);
    if (command.empty()) continue;
    const std::string where = "line " + std::to_string(l.number) + ": ";
    if (command != "alias") {
      file.notes.push_back(where + "\"" + command + "\" is no alias line; skipped");
      continue;
    }
    std::string key = nextWord(l.text, at);
    while (key == "-group") {
      nextWord(l.text, at);
      key = nextWord(l.text, at);
    }
    Contact c;
    c.line = l.number;
    c.nickname = key;
    for (const Mailbox& m : mailboxes(aliasAddresses(l.text, at))) {
      if (c.fullName.empty()) c.fullName = m.name;
      c.emails.push_back({m.address, ""});
    }
    if (key.empty() || c.emails.empty()) {
      file.notes.push_back(where + "an alias without an address; skipped");
      continue;
    }
    if (c.fullName.empty()) c.fullName = c.nickname;
    file.contacts.push_back(std::move(c));
  }
  return file;
}

void MuttAliasWriter::item(int number, const std::string& name,
                           const std::vector<std::string>& addresses, std::ostream& out,
                           std::vector<std::string>& problems) {
  std::string base = aliasOf(name);
  if (base.empty()) base = "item-" + std::to_string(number);
  for (const std::string& address : addresses) {
    if (address.find_first_of(" \t<>()\",;\\") != std::string::npos) {
      problems.push_back("item " + std::to_string(number) + ": " + address +
                         " cannot be an alias's address as it stands; left out");
      continue;
    }
    std::string key = base;
    for (int n = 2; used_.count(key); ++n) key = base + "-" + std::to_string(n);
    used_.insert(key);
    out << "alias " << key << ' ' << rcEscaped(headerQuoted(name) + " <" + address + ">") << '\n';
  }
}

}  // namespace kvmr::tool
