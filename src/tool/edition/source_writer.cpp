// An edition's items as a source again: item texts taken apart into their fields, and the
// fields written as items.txt.

#include "tool/edition/source_writer.hpp"

#include "text/ascii.hpp"
#include "text/printable.hpp"
#include "tool/edition/card_record.hpp"

namespace kvmr::tool {

namespace {

std::vector<std::string> split(const std::string& s, char separator) {
  std::vector<std::string> parts(1);
  for (char c : s) {
    if (c == separator)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

// "CITY, ST 01234" into its three parts; false when the line is not one.
bool splitLocation(const std::string& line, SourceItem& item) {
  constexpr size_t kTail = std::string_view(", ST 01234").size();
  if (line.size() <= kTail) return false;
  const std::string tail = line.substr(line.size() - kTail);
  if (tail[0] != ',' || tail[1] != ' ' || !isCapital(tail[2]) || !isCapital(tail[3]) ||
      tail[4] != ' ')
    return false;
  for (size_t i = 5; i < kTail; ++i)
    if (!isDigit(tail[i])) return false;
  item.city = line.substr(0, line.size() - kTail);
  item.state = tail.substr(2, 2);
  item.zip = tail.substr(5);
  return true;
}

}  // namespace

SourceItem itemFromText(const std::string& text, LocationKind location) {
  SourceItem item;
  if (text.empty()) return item;
  const std::vector<std::string> blocks = split(text, ':');
  std::vector<std::string> first = split(blocks.front(), '*');
  item.name = first.front();
  first.erase(first.begin());
  if (!first.empty() && location == LocationKind::kUs && splitLocation(first.back(), item))
    first.pop_back();
  if (!first.empty() && location == LocationKind::kCountry) {
    item.country = first.back();
    first.pop_back();
  }
  item.lines = first;
  // The last block is the keywords; any between are phones.
  for (size_t b = 1; b + 1 < blocks.size(); ++b)
    for (auto& phone : split(blocks[b], '*')) item.phones.push_back(std::move(phone));
  if (blocks.size() > 1)
    for (const auto& line : split(blocks.back(), '*'))
      for (auto& word : split(line, ' '))
        if (!word.empty()) item.keywords.push_back(std::move(word));
  return item;
}

void appendSourceItem(std::string& out, const SourceItem& it,
                      const std::vector<std::string>& comments) {
  // Appended piece by piece: a source of tens of thousands of items makes no text of its
  // own for every line.
  const auto line = [&](std::string_view field, std::string_view value) {
    out += field;
    out += value;
    out += '\n';
  };
  if (!out.empty()) out += '\n';
  for (const auto& c : comments) {
    // A comment repeats what came in (a value as the address book had it): escaped as
    // the messages are, so no control byte of it reaches whoever shows the source, and
    // a line break cannot start a field.
    line("# ", printable(c));
  }
  if (!it.uid.empty()) {
    out += "# ";
    line(kUidRecord, recordText(it.uid, true));
  }
  for (const auto& l : it.card) {
    out += "# ";
    line(kCardRecord, recordText(l));
  }
  out += "item\n";
  line("name: ", it.name);
  for (const auto& l : it.lines) line("line: ", l);
  if (it.isUs()) {
    line("city: ", it.city);
    line("state: ", it.state);
    line("zip: ", it.zip);
  }
  if (it.isForeign()) line("country: ", it.country);
  for (const auto& p : it.phones) line("phone: ", p);
  out += "keywords: ";
  const size_t keywords = out.size();
  for (const auto& k : it.keywords) {
    if (out.size() > keywords) out += ' ';
    out += k;
  }
  out += "\nend\n";
}

std::string writeSource(const std::vector<SourceItem>& items,
                        const std::vector<std::vector<std::string>>& comments) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i)
    appendSourceItem(out, items[i], i < comments.size() ? comments[i] : std::vector<std::string>{});
  return out;
}

}  // namespace kvmr::tool
