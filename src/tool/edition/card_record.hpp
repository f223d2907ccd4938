#pragma once
// The card kept beside an item: the contact's vCard as it came, and the UID that names the
// contact in its address book. An item holds plain capitals; the card keeps what the item
// cannot (the name's case and script, a photo, a birthday, the parameters of every value),
// so that an export gives the address book back and a merge knows what the item started as.
//
// Both travel in the source as comments above the item, and in an edition as cards.txt:
//
//   # uid: 6d0c1e7a-2b94-4c1e-9f3a-1b2c3d4e5f60
//   # card: BEGIN:VCARD
//   # card: VERSION:3.0
//   # card: FN:Zoë Chen
//   # card: END:VCARD
//   item
//   name: ZOE CHEN
//
// A card line is one logical content line, unfolded. Bytes that are no printable text (a
// control byte, a byte that is not UTF-8) and '%' itself are written %XX, so a record is one
// line of UTF-8 text whatever the card held, and reads back byte for byte.

#include <string>
#include <string_view>
#include <vector>

namespace kvmr::tool {

inline constexpr std::string_view kUidRecord = "uid: ";
inline constexpr std::string_view kCardRecord = "card: ";
inline constexpr const char* kCardsFile = "cards.txt";

// A card line or a UID as a record holds it, and back. A UID is written without blanks.
std::string recordText(std::string_view bytes, bool blanksToo = false);
std::string fromRecordText(std::string_view text);

// The UID an item without one gets: a UUID (version 8, from SHA-256) of its name and how
// many items of that name came before it, so that building the same source again gives the
// same UIDs.
std::string madeUid(std::string_view name, int earlierOfName);

// One item's card and UID as an edition keeps them.
struct KeptCard {
  std::string uid;
  std::vector<std::string> card;  // logical lines; empty when the item has none
};

struct SourceItem;
// The cards of items in stored order, each with its UID: its own, or one made by madeUid. A
// UID that an item before it has already is made anew and told in `notes`, as a sync tool
// would take the two for one contact. The cards are moved out of the items, which keep the rest.
std::vector<KeptCard> keptCards(std::vector<SourceItem>& items, std::vector<std::string>& notes);

// cards.txt: a first line that names the form, then for each item in stored order its
// "uid: " line, its "card: " lines and "end".
std::string writeCardsFile(const std::vector<KeptCard>& cards);
// Reads cards.txt; false, with the reason in `problem`, when it is not in its form.
bool readCardsFile(std::string_view text, std::vector<KeptCard>& cards, std::string& problem);

}  // namespace kvmr::tool
