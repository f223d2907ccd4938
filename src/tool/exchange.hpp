#pragma once
// Address books in and out: vCard and CSV read into contacts, contacts fitted into an
// edition's source, and an edition's items written as vCard, CSV or a source again.

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "tool/edition_tool.hpp"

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

// Bytes in `charset` (UTF-8 when empty or unknown) as UTF-8. Bytes that are not UTF-8 are
// read as Windows-1252, as older address books write them, and `guessed` is set.
std::string decodeCharset(std::string_view bytes, std::string_view charset, bool& guessed);

// The texts that are not empty, a blank between each two: the parts of a name or a locality.
std::string joinedWords(const std::vector<std::string>& words);

// The cards of a vCard file (2.1, 3.0 or 4.0; several cards; folded lines; CRLF or LF).
ContactFile readVcard(std::string_view bytes);
// The rows of a CSV file whose first row names the columns.
ContactFile readCsvContacts(std::string_view bytes);
// Either of the two, told apart by the file's first line.
ContactFile readContacts(std::string_view bytes);

// A warning about one item of an import: the contact it came from and what was changed.
struct ImportNote {
  int line = 0;      // the contact's line in its file
  std::string name;  // the item's name as it was made
  std::string message;
};

struct Imported {
  std::vector<SourceItem> items;  // in the order an edition needs
  std::vector<ImportNote> notes;  // in the order of their lines in the file
};

// The contacts made to fit an edition's source; `keyword` files those without categories.
Imported fitContacts(const std::vector<Contact>& contacts, const std::string& keyword);
// A text made storable: plain capitals for letters with marks, no ':' or '*'. `changed`
// says whether anything had to be changed beyond upper case.
std::string storableText(std::string_view utf8, bool& changed);

// A source that `build` reads back into exactly these items, each after its comments.
std::string writeSource(const std::vector<SourceItem>& items,
                        const std::vector<std::vector<std::string>>& comments = {});

// The item an item text was made from (the inverse of itemText). `location` tells what its
// geo row says the last line of its first block is.
enum class LocationKind { kNone, kUs, kCountry };
SourceItem itemFromText(const std::string& text, LocationKind location);

// Items exported as vCard 4.0 (CRLF, folded at 75 octets, UTF-8 from code page 437) and as
// RFC 4180 CSV with one column per field.
void writeVcard(const std::vector<SourceItem>& items, std::ostream& out);
void writeItemsCsv(const std::vector<SourceItem>& items, std::ostream& out);

// `kvmr-edition import FILE [--out items.txt] [--keyword WORD]`; returns the exit status.
int importCommand(const std::string& file, const std::string* outPath, const std::string* keyword,
                  std::ostream& out, std::ostream& err);

}  // namespace kvmr::tool
