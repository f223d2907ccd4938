#pragma once
// Contacts fitted into an edition's source: every change told, item by item.

#include <string>
#include <vector>

#include "tool/edition/source.hpp"
#include "tool/exchange/contact.hpp"

namespace kvmr::tool {

// A warning about one item of an import: the contact it came from and what was changed.
struct ImportNote {
  int line = 0;      // the contact's line in its file
  std::string name;  // the item's name as it was made
  std::string message;
};

struct Imported {
  std::vector<SourceItem> items;  // in the order an edition needs
  std::vector<ImportNote> notes;  // in the order of their lines in the file
  // What the contacts held that no item keeps, by kind ("EMAIL", "PHOTO", a CSV column), in
  // the order each kind first came, and how often.
  std::vector<std::pair<std::string, int>> notKept;
};

// "5 EMAIL, 1 PHOTO": a summary of what was not kept.
std::string notKeptSummary(const Imported& imported);

// A US item whose ZIP lies among another state's, so that its state could not stay
// together, filed under the country UNITED STATES with its location as a line; returns the
// note that says so.
std::string fileUnderUnitedStates(SourceItem& item);

// One contact made into an item as the import makes it, without the keyword that files a
// contact without categories, and nothing told; false when it gives no item.
bool fitAlone(const Contact& contact, SourceItem& item);
// A category as the keyword the import makes of it.
std::string keywordFor(const std::string& category);

// Contacts fitted one at a time, as a book is read, and put in the order an edition needs
// once the last is in: what fitContacts does for contacts read whole.
class ContactFitter {
 public:
  // `keyword` files the contacts without categories.
  explicit ContactFitter(const std::string& keyword);
  // The contact fitted, then emptied, its card moved into its item.
  void add(Contact&& contact);
  Imported finish();

 private:
  std::vector<std::string> fallback_;
  Imported result_;
  std::vector<std::vector<std::string>> notes_;  // each kept item's, in the order added
};

// The contacts made to fit an edition's source; `keyword` files those without categories.
// Each contact is emptied once it is fitted, its card moved into its item.
Imported fitContacts(std::vector<Contact> contacts, const std::string& keyword);

}  // namespace kvmr::tool
