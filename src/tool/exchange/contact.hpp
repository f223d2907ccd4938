#pragma once
// One address book entry as a vCard or CSV file gave it, before it is fitted into an item.

#include <string>
#include <string_view>
#include <vector>

namespace kvmr::tool {

// One address book entry as the file gave it, every text in UTF-8.
struct Contact {
  int line = 0;                // where it begins in the file
  std::string fullName;        // FN, or a CSV's display name
  std::string structuredName;  // N (or first, middle, last name) joined in reading order
  std::string organization;
  struct Address {
    std::vector<std::string> lines;  // street, extended part, PO box, one text each
    std::string locality, region, postalCode, country;
    bool empty() const;
  };
  std::vector<Address> addresses;  // the preferred one first
  struct Phone {
    std::string number;
    std::string type;  // "WORK", "HOME FAX", ... or empty
  };
  std::vector<Phone> phones;
  std::vector<std::string> categories;
  std::vector<std::string> notes;  // what reading the entry changed or could not read
};

struct ContactFile {
  std::vector<Contact> contacts;
  std::vector<std::string> notes;  // about the file as a whole
};

// A vCard or a CSV file, told apart by the file's first lines.
ContactFile readContacts(std::string_view bytes);

}  // namespace kvmr::tool
