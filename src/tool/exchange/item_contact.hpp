#pragma once
// An item read once into the contact it stands for: its name in both forms, the organisation,
// the street and the locality in its parts, the phone block by kind, the keywords, and the
// UID and card kept beside it. Every writer that gives an item to another program (vCard,
// CSV, JSON, mail aliases) reads this value, not the item's lines: what a line is (its label,
// item_lines.hpp) is worked out here and nowhere after.
//
// It is a sibling of the import's Contact, not the same type: a Contact is what an address
// book gave (any number of addresses, any script, what reading it changed), this is what the
// item holds now (one address, plain capitals, labelled lines), which the user may have
// edited since. The kept card's export compares the two.
//
// Every text is UTF-8, as it leaves the program; the UID and the card are the bytes the
// edition keeps.

#include <string>
#include <vector>

#include "tool/edition/item_lines.hpp"
#include "tool/edition/reading_name.hpp"
#include "tool/edition/source.hpp"
#include "tool/exchange/postal_formats.hpp"

namespace kvmr::tool {

struct EditionItem;

struct ItemContact {
  std::string name;  // as the item files it: SMITH/JOHN
  NameForm form;     // taken apart: JOHN SMITH, a person's, SMITH and JOHN

  // A line of the phone block (or an organisation line of the first block) taken apart.
  struct Entry {
    LineKind kind = LineKind::kPhone;
    // The number, the e-mail address, the URL ("https://..."), or the text of an
    // organisation, title, nickname or note line.
    std::string value;
    // The label's words; a web line's without WEB, an organisation's without ORG... (the word
    // that names the kind is no part of it), a phone's whole.
    std::string label;
    // A phone's kinds as vCard TYPEs (phoneTypes), and whether they say all of its label.
    std::vector<std::string> types;
    bool typesOnly = false;
    // A number that ends in its own label again ("555 (HOME) (HOME)"): no import labels a
    // number twice, so it is one text, without a kind.
    bool labelledTwice = false;
  };

  std::vector<std::string> organizations;  // the (ORG) lines of the address, in order
  std::vector<std::string> street;         // the address lines above the locality
  LocalityParts where;                     // town, region (a US state) and postal code
  bool us = false;                         // a US address (city, state, ZIP)
  std::string country;                     // a foreign address's country; "" for a US one
  std::vector<Entry> block;                // the phone block, in the item's order
  std::vector<std::string> keywords;
  std::string uid;
  std::vector<std::string> card;  // the contact's card as it came, if the edition keeps it

  bool hasAddress() const { return us || !country.empty() || !street.empty(); }
  // The organisation the item names: its last (ORG) line, of the phone block before the
  // address's.
  std::string organization() const;
  // The block's entries of one kind, in order.
  std::vector<const Entry*> entries(LineKind kind) const;
  // The value of the last entry of a kind, or "".
  std::string last(LineKind kind) const;
};

// The item as a contact; an item of the source (code page 437) or of an opened edition.
ItemContact itemContact(const SourceItem& item);
ItemContact itemContact(const EditionItem& item);

// The fields of an edition's item as its source gave them, with its UID and card.
SourceItem sourceItem(const EditionItem& item);

}  // namespace kvmr::tool
