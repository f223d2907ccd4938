#pragma once
// Contacts merged into a source that exists: a contact that matches an item updates it, the
// others are added, and every other byte of the source stays as it was.
//
// Above each item it makes, the import writes a record of what came from the contact: the
// contact's UID and a short hash of each line, phone and keyword it gave. A merge reads the
// record to tell what it may replace from what was added by hand, which it keeps.

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "tool/edition/source.hpp"
#include "tool/exchange/contact.hpp"
#include "tool/exchange/contact_book.hpp"
#include "tool/exchange/fit_contacts.hpp"

namespace kvmr::tool {

// The record comments (without "# ") the import writes above the item made from `contact`.
std::vector<std::string> contactRecord(const SourceItem& item);

// The contact each item of `fitted` (fitContacts(contacts, keyword)) was made from. Items
// keep their contact's line; where contacts share one, the item's name tells them apart.
std::vector<const Contact*> contactsOf(const Imported& fitted, const std::vector<Contact>& contacts,
                                       const std::string& keyword);

// What happened to one contact of a merge.
struct MergedContact {
  enum Kind { kAdded, kUpdated, kUpToDate } kind = kAdded;
  int line = 0;      // the contact's line in the book (ContactBook::place names it)
  std::string name;  // the item's name
  std::string what;  // for an update: the fields that changed, in words
};

struct Merged {
  std::string source;  // the whole new source
  std::vector<MergedContact> contacts;
  std::vector<ImportNote> notes;  // what fitting the contacts changed, as the import tells it
  long itemsLeft = 0;             // the source's items no contact matched
  // Of those, the ones an address book gave (their record says so), by their line in the
  // source and name: gone from this one, and taken out when the merge was asked to.
  struct Missing {
    int line = 0;
    std::string name;
  };
  std::vector<Missing> missing;
};

// Merges the contacts of `book` (its files named in the comments of added items) into
// `sourceText`,
// which must read without problems. A contact matches the item whose record holds its UID,
// else an item of the same name that shares a phone number or the postal code (one that it
// finds up to date before the others). An update
// takes the name, the address and the phones from the contact, replaces the lines, phones
// and keywords the record says came from the contact, and keeps all others; new items are
// added at the end. Contacts without a name are left out, told in the notes. With the card
// recorded above an item as the common ancestor, the merge is three-way: what only the
// address book changed is taken, what only the source changed stays, a field both changed
// keeps the source's and is told in the notes. Items an address book gave that this one does
// not hold are named in `missing`, and removed when `deleteMissing` says so.
Merged mergeContacts(std::string_view sourceText, const ContactBook& book,
                     const std::string& keyword, bool deleteMissing = false);

// A book's contacts fitted for a merge one at a time, as the book is read: each contact's
// item (its card moved into it) and the little the merge asks of the contact besides, so
// that the contacts themselves are never held all at once.
class MergeBook {
 public:
  // What the merge asks of a contact besides the item it makes.
  struct Facts {
    std::string uid;
    bool categories = false;  // whether it gave any (else its item's keyword only files it)
    std::string postalCode;   // its first address's, as an item holds it
  };
  explicit MergeBook(std::string keyword) : keyword_(std::move(keyword)) {}
  // Moved, never copied: madeFrom points into it.
  MergeBook(MergeBook&&) = default;
  MergeBook& operator=(MergeBook&&) = default;
  MergeBook(const MergeBook&) = delete;
  MergeBook& operator=(const MergeBook&) = delete;
  void add(Contact&& contact);
  bool empty() const { return facts_.empty(); }
  // Once the last contact is in: the items in stored order, each with its contact's facts,
  // and the notes in the order of their lines.
  void finish();
  Imported fitted;
  std::vector<const Facts*> madeFrom;

 private:
  std::string keyword_;
  std::deque<Facts> facts_;  // where madeFrom points: never moved
  std::vector<std::pair<SourceItem, const Facts*>> made_;
};

// The same for a book read through a MergeBook (finished); `places` is the book as read,
// which names the files and lines of its contacts.
Merged mergeContacts(std::string_view sourceText, const ContactBook& places, MergeBook&& book,
                     bool deleteMissing = false);

}  // namespace kvmr::tool
