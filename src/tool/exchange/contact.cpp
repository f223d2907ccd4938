#include "tool/exchange/contact.hpp"

#include <cctype>

#include "tool/exchange/csv.hpp"
#include "tool/exchange/vcard.hpp"

namespace kvmr::tool {

bool Contact::Address::empty() const {
  return lines.empty() && locality.empty() && region.empty() && postalCode.empty() &&
         country.empty();
}

ContactFile readContacts(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    ContactFile file;
    file.notes.push_back("the file is UTF-16; save it as UTF-8 and import that");
    return file;
  }
  // A vCard file is one with a card in it; a CSV file never has a line that begins so.
  for (size_t at = 0; at < bytes.size();) {
    size_t end = std::min(bytes.find('\n', at), bytes.size());
    std::string head(bytes.substr(at, std::min<size_t>(11, end - at)));
    for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (head == "BEGIN:VCARD") return readVcard(bytes);
    at = end + 1;
  }
  return readCsvContacts(bytes);
}

}  // namespace kvmr::tool
