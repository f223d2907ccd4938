#pragma once
// One address book entry as a vCard or CSV file gave it, before it is fitted into an item.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kvmr::tool {

// One address book entry as the file gave it, every text in UTF-8.
struct Contact {
  int line = 0;                // where it begins in the file
  std::string fullName;        // FN, or a CSV's display name
  std::string structuredName;  // N (or first, middle, last name) joined in reading order
  // A CSV's name columns as N's parts (family, given, additional, prefix, suffix); empty for
  // a card, whose N is in its card.
  std::vector<std::string> nameParts;
  std::string organization;
  std::string uid;  // the UID that names the contact in its address book, if it has one
  // The item's name as an edition files it (X-KVMR-NAME, which our own export writes where
  // the name has a sort form: SMITH/JOHN for FN JOHN SMITH); used while it still reads as FN.
  std::string sortName;
  // The card as it came: its logical lines from BEGIN to END, unfolded, in its own version;
  // for a contact of another format, a card made of what it gave.
  std::vector<std::string> card;
  bool cardMade = false;  // the card was made of another format's fields, not given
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
  struct Online {
    std::string address;  // an e-mail address, or a URL
    std::string type;     // "WORK", "HOME", ... or empty
  };
  std::vector<Online> emails, webs;
  std::string title, nickname;
  std::string note;  // the whole note; an item keeps its first line
  std::vector<std::string> categories;
  // What the entry held that no field above keeps, one name a property ("PHOTO", "BDAY",
  // a CSV column's header), as often as it came.
  std::vector<std::string> notKept;
  std::vector<std::string> notes;  // what reading the entry changed or could not read
};

struct ContactFile {
  std::vector<Contact> contacts;
  std::vector<std::string> notes;  // about the file as a whole
};

// An address given only as its label, the lines an envelope shows ("1 Elm St\nAustin, TX
// 78701\nUSA"), taken apart: a last line that names a country is the country, and the
// locality comes off the lines by that country's rules (a US one: "CITY, ST 01234").
Contact::Address addressFromLabel(std::string_view label);

// A vCard, abook's own file, a mail reader's alias file or a CSV file, told apart by the
// file's first lines.
ContactFile readContacts(std::string_view bytes);
// The same, each contact given to `each` as soon as it is read, so that a reader that makes
// something of them one by one never holds them all; the notes about the file go to `notes`.
using ContactSink = std::function<void(Contact&&)>;
void readContacts(std::string_view bytes, const ContactSink& each, std::vector<std::string>& notes);

}  // namespace kvmr::tool
