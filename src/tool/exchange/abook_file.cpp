/*
 * Recognises and reads an address book kept as an INI-like text, with a numbered section for each
 * contact and KEY=VALUE lines inside it. The reader walks the bytes line by line, gathering one
 * contact and one address that every field line adds to. A section header or the end of the input
 * closes that pair and starts afresh. The recogniser and the reader share the same test for a
 * numbered header, so they agree on what begins a contact.
 */
#include "tool/exchange/abook_file.hpp"

#include <cctype>
#include <string>

namespace kvmr::tool {

namespace {

std::string trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

std::vector<std::string> byCommas(const std::string& value) {
  std::vector<std::string> out;
  size_t at = 0;
  for (;;) {
    const size_t comma = value.find(',', at);
    // After the last comma, `comma - at` is huge and substr cuts it to the end of the text. Blank
    // parts are dropped: "a, ,b" gives "a" and "b".
    if (std::string one = trimmed(std::string_view(value).substr(at, comma - at)); !one.empty())
      out.push_back(std::move(one));
    if (comma == std::string::npos) return out;
    at = comma + 1;
  }
}

bool numbered(std::string_view head) {
  // Three characters are the least that leave a digit between the brackets: "[0]" passes, "[]"
  // does not.
  if (head.size() < 3 || head.front() != '[' || head.back() != ']') return false;
  for (char c : head.substr(1, head.size() - 2))
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

void take(Contact& c, Contact::Address& a, const std::string& key, const std::string& value) {
  // An empty value leaves no trace, not even in `notKept` for an unknown key.
  if (value.empty()) return;
  if (key == "name") {
    c.fullName = value;
  } else if (key == "email") {
    for (auto& e : byCommas(value)) c.emails.push_back({e, ""});
  } else if (key == "address" || key == "address2") {
    a.lines.push_back(value);
  } else if (key == "city") {
    a.locality = value;
  } else if (key == "state") {
    a.region = value;
  } else if (key == "zip") {
    a.postalCode = value;
  } else if (key == "country") {
    a.country = value;
  } else if (key == "phone") {
    c.phones.push_back({value, "HOME"});
  } else if (key == "workphone") {
    c.phones.push_back({value, "WORK"});
  } else if (key == "fax") {
    c.phones.push_back({value, "FAX"});
  } else if (key == "mobile") {
    c.phones.push_back({value, "CELL"});
  } else if (key == "nick") {
    c.nickname = value;
  } else if (key == "url") {
    c.webs.push_back({value, ""});
  } else if (key == "notes") {
    c.note = abookLineBreaks(value);
  } else if (key == "groups") {
    for (auto& g : byCommas(value)) c.categories.push_back(g);
  } else {
    c.notKept.push_back(key);
  }
}

}  // namespace

std::string abookLineBreaks(std::string note) {
  // Stepping on by one passes the line break just put in, which is one character where two stood.
  for (size_t at = 0; (at = note.find("\\n", at)) != std::string::npos; ++at)
    note.replace(at, 2, "\n");
  return note;
}

bool isAbookFile(std::string_view bytes) {
  for (size_t at = 0; at < bytes.size();) {
    size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string line = trimmed(bytes.substr(at, end - at));
    at = end + 1;
    if (line.empty() || line.front() == '#') continue;
    // The first line that is neither blank nor a comment decides alone.
    return line == "[format]" || numbered(line);
  }
  return false;
}

ContactFile readAbookFile(std::string_view bytes) {
  ContactFile file;
  Contact c;
  Contact::Address a;
  bool inContact = false;
  const auto finish = [&] {
    if (!inContact) return;
    // The address goes in here because its parts arrive on separate lines, in any order.
    if (!a.empty()) c.addresses.push_back(a);
    if (c.fullName.empty())
      file.notes.push_back("line " + std::to_string(c.line) +
                           ": a contact without a name; skipped");
    else
      file.contacts.push_back(c);
    c = Contact{};
    a = Contact::Address{};
    inContact = false;
  };
  int number = 0;
  for (size_t at = 0; at < bytes.size();) {
    size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string line = trimmed(bytes.substr(at, end - at));
    at = end + 1;
    // Counted before blank lines and comments are skipped, so the notes give true line numbers.
    ++number;
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      finish();
      inContact = numbered(line);
      c.line = number;
      continue;
    }
    if (!inContact) continue;  // the [format] section's program and version
    // The first '=' splits the line, so a value may hold more: "notes=a=b" gives "a=b".
    const size_t equals = line.find('=');
    if (equals == std::string::npos) {
      file.notes.push_back("line " + std::to_string(number) + ": no KEY=VALUE; skipped");
      continue;
    }
    take(c, a, trimmed(std::string_view(line).substr(0, equals)),
         trimmed(std::string_view(line).substr(equals + 1)));
  }
  // No header follows the last contact, so it is closed here.
  finish();
  return file;
}

}  // namespace kvmr::tool
