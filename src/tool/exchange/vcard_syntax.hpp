#pragma once
// The lines of a vCard: content lines taken apart into group, name, parameters and value,
// folded and unfolded, and the escapes of their values. The reader and the writer of cards
// share them, as does the export of the cards an edition keeps.

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kvmr::tool {

std::string upper(std::string_view s);
bool startsWithNoCase(std::string_view s, std::string_view prefix);

struct Parameter {
  std::string name;  // upper case; empty for a bare 2.1 value such as TEL;WORK
  std::vector<std::string> values;
};

struct ContentLine {
  int line = 0;
  std::string group;  // "ITEM1" of "item1.TEL", upper case; empty when there is none
  std::string name;   // upper case, group taken off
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
size_t valueStart(std::string_view line);
// Physical lines joined into logical ones (folding, and quoted-printable soft breaks), each
// with the number of its first physical line.
std::vector<std::pair<int, std::string>> unfold(std::string_view bytes);
// The same, each logical line given to `each` (its first line's number, its text) once whole.
void unfold(std::string_view bytes, const std::function<void(int, const std::string&)>& each);
// Parts of `s` between the separators outside double quotes.
std::vector<std::string> splitUnquoted(std::string_view s, char separator, bool keepQuotes = false);
// A logical line taken apart; false when it is no content line.
bool parseContentLine(int number, const std::string& logical, ContentLine& line);
// BEGIN:VCARD and END:VCARD, which nest (a card an AGENT embeds); an END of anything else is
// a property like any other.
bool opensCard(const ContentLine& line);
bool closesCard(const ContentLine& line);
std::string decodeQuotedPrintable(std::string_view s);
// A value's components: split at unescaped `separator`, escapes kept for the next split.
std::vector<std::string> splitEscaped(std::string_view s, char separator);
std::string unescape(std::string_view s);
// Text escaped for a value; `component` escapes ';' too (a part of N, ADR or ORG).
std::string escaped(std::string_view text, bool component);
// One content line, CRLF-ended and folded so no line passes 75 octets.
void writeLine(std::ostream& out, const std::string& line);

}  // namespace kvmr::tool
