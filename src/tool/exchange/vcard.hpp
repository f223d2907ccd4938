#pragma once
// vCard in (2.1, 3.0, 4.0) and out (4.0 or 3.0).

#include <iosfwd>
#include <string_view>
#include <vector>

#include "tool/edition/source.hpp"
#include "tool/exchange/contact.hpp"

namespace kvmr::tool {

struct ItemContact;

// The cards of a vCard file (2.1, 3.0 or 4.0; several cards; folded lines; CRLF or LF).
ContactFile readVcard(std::string_view bytes);
// The same, each card given to `each` as soon as it ends.
void readVcard(std::string_view bytes, const ContactSink& each, std::vector<std::string>& notes);

// Items exported as vCard (CRLF, folded at 75 octets): an item that keeps its contact's card
// gives the card back (writeKeptCard); any other is written from its lines (writeItemCard).
// `version` 4 or 3 writes every card in that version, 0 each in its own (4.0 for those
// written from their lines), kServerVersion each in its own but 2.1, which CardDAV servers
// and the sync tools do not take, as 3.0.
constexpr int kServerVersion = -1;
void writeVcard(const SourceItem& item, std::ostream& out, int version = 0);
void writeVcard(const std::vector<SourceItem>& items, std::ostream& out, int version = 0);

// An item written as the contact it holds, as vCard `version` 4 or 3: its UID, its name in
// reading order with its parts (an organisation's as such), the address in its parts, phones
// with their TYPEs, e-mail and web addresses, the organisation, title, nickname and note, its
// keywords as categories.
void writeItemCard(const ItemContact& contact, std::ostream& out, int version);
void writeItemCard(const SourceItem& item, std::ostream& out, int version);

// A vCard 4.0 of what a contact of another format (a CSV row) gave, as its logical lines, so
// that the item it makes keeps a card beside it too: the names in their own case and script,
// each value with its label.
std::vector<std::string> cardOf(const Contact& contact);

}  // namespace kvmr::tool
