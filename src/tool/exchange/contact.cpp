#include "tool/exchange/contact.hpp"

#include <cctype>

#include "tool/exchange/abook_file.hpp"
#include "tool/exchange/csv.hpp"
#include "tool/exchange/mutt_aliases.hpp"
#include "tool/exchange/postal_formats.hpp"
#include "tool/exchange/text_fit.hpp"
#include "tool/exchange/vcard.hpp"

namespace kvmr::tool {

bool Contact::Address::empty() const {
  return lines.empty() && locality.empty() && region.empty() && postalCode.empty() &&
         country.empty();
}

Contact::Address addressFromLabel(std::string_view label) {
  Contact::Address a;
  for (size_t at = 0; at <= label.size();) {
    const size_t nl = std::min(label.find('\n', at), label.size());
    std::string_view l = label.substr(at, nl - at);
    while (!l.empty() && (l.back() == '\r' || l.back() == ' ' || l.back() == ','))
      l.remove_suffix(1);
    while (!l.empty() && l.front() == ' ') l.remove_prefix(1);
    if (!l.empty()) a.lines.emplace_back(l);
    at = nl + 1;
  }
  bool changed = false;
  std::vector<std::string> plain;
  // Each entry stands for the line of a.lines at the same index, so a line dropped from the end of
  // one must leave the other too.
  for (const auto& l : a.lines) plain.push_back(storableText(l, changed));
  // The last line names the country when it is one this program knows, or when below a
  // street and a locality it holds no digit (a postal code has some).
  const std::string& last = plain.empty() ? std::string() : plain.back();
  const bool digits = last.find_first_of("0123456789") != std::string::npos;
  if (plain.size() >= 2 && (namesCountry(last) || (plain.size() >= 3 && !digits))) {
    a.country = a.lines.back();
    a.lines.pop_back();
    plain.pop_back();
  }
  const std::string country = countryName(storableText(a.country, changed));
  LocalityParts parts;
  if (plain.empty()) return a;
  // Without a country line the address is tried as a US one; if its last line does not split,
  // every remaining line stays a street line.
  if (a.country.empty() || country == "UNITED STATES") {
    if (!splitUsLocality(plain.back(), parts)) return a;
    plain.pop_back();
  } else if (knowsCountry(country)) {
    parts = takeLocality(country, plain);
  } else {
    return a;
  }
  a.lines.resize(plain.size());
  a.locality = parts.locality;
  a.region = parts.region;
  a.postalCode = parts.postalCode;
  return a;
}

ContactFile readContacts(std::string_view bytes) {
  ContactFile file;
  readContacts(
      bytes, [&](Contact&& c) { file.contacts.push_back(std::move(c)); }, file.notes);
  return file;
}

void readContacts(std::string_view bytes, const ContactSink& each,
                  std::vector<std::string>& notes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    notes.push_back("the file is UTF-16; save it as UTF-8 and import that");
    return;
  }
  if (bytes.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    notes.push_back("the file is empty: no card and no row in it");
    return;
  }
  // A vCard file is one with a card in it; a CSV file never has a line that begins so.
  for (size_t at = 0; at < bytes.size();) {
    size_t end = std::min(bytes.find('\n', at), bytes.size());
    std::string head(bytes.substr(at, std::min<size_t>(11, end - at)));
    for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (head == "BEGIN:VCARD") return readVcard(bytes, each, notes);
    at = end + 1;
  }
  // What is not a vCard gets the card its fields make, as a CSV row does.
  ContactFile file = isAbookFile(bytes)       ? readAbookFile(bytes)
                     : isMuttAliasFile(bytes) ? readMuttAliases(bytes)
                                              : readCsvContacts(bytes);
  for (Contact& c : file.contacts) {
    c.card = cardOf(c);
    c.cardMade = true;
    each(std::move(c));
  }
  for (auto& n : file.notes) notes.push_back(std::move(n));
}

}  // namespace kvmr::tool
