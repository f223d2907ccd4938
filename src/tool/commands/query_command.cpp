// `query`: for a mail reader's query command (mutt's query_command, aerc's address-book-cmd),
// the e-mail addresses of the items that hold a text, found as ITEM mode's find finds it.

#include "tool/commands/query_command.hpp"

#include <ostream>

#include "store/errors.hpp"
#include "store/expansion.hpp"
#include "text/cp437.hpp"
#include "tool/edition/item_lines.hpp"
#include "tool/edition/opened_edition.hpp"
#include "tool/edition/selection.hpp"
#include "tool/edition/source_writer.hpp"
#include "tool/exchange/dump.hpp"
#include "tool/exchange/item_contact.hpp"
#include "tool/exchange/kept_card.hpp"
#include "tool/exchange/vcard.hpp"
#include "tool/support/arguments.hpp"
#include "tool/support/input.hpp"
#include "tool/support/words.hpp"

namespace kvmr::tool {

namespace {

// One line a mail reader takes: the address, a tab, the name, a tab, where the item is.
struct AddressLine {
  std::string address, name, location;
};

// The location line of an item's text: the last line of its first block, when the item is
// one of those with an address.
std::string locationLine(const std::string& text, bool hasAddress) {
  if (!hasAddress) return "";
  const std::string first = text.substr(0, text.find(':'));
  const size_t star = first.rfind('*');
  return star == std::string::npos ? "" : first.substr(star + 1);
}

// The items' address lines, in the order given; `withAddress` counts the items that gave any.
std::vector<AddressLine> addressLines(OpenedEdition& e, const std::vector<int>& items,
                                      int& withAddress, std::vector<std::string>& problems) {
  std::vector<AddressLine> lines;
  withAddress = 0;
  const int noAddressFrom = e.store.tables.firstNonAddressItem;
  for (int item : items) {
    std::string text;
    try {
      text = readItemText(e.store, item);
    } catch (const RuntimeError& error) {
      problems.push_back("item " + std::to_string(item) + ": " + error.what());
      continue;
    }
    SourceItem fields = itemFromText(text, LocationKind::kNone);
    // The name as the address book writes it, which a mail reader shows.
    if (static_cast<size_t>(item) <= e.cards.size())
      fields.card = e.cards[static_cast<size_t>(item) - 1].card;
    const ItemContact contact = itemContact(fields);
    const std::vector<const ItemContact::Entry*> emails = contact.entries(LineKind::kEmail);
    if (emails.empty()) continue;
    const std::string name = personalName(contact);
    const std::string where =
        cp437ToUtf8(locationLine(text, noAddressFrom == 0 || item < noAddressFrom));
    for (const auto* email : emails) lines.push_back({email->value, name, where});
    ++withAddress;
  }
  return lines;
}

// The first line, which mail readers show as a message and do not take as an address.
std::string heading(size_t addresses, int withAddress, size_t matched, const std::string& text) {
  if (matched == 0) return "no item holds " + text;
  if (addresses == 0)
    return plural(static_cast<long>(matched), "item") + " hold" + (matched == 1 ? "s " : " ") +
           text + ", none with an e-mail address";
  std::string line = plural(static_cast<long>(addresses), "e-mail address", "e-mail addresses") +
                     " of " + plural(withAddress, "item") + " holding " + text;
  if (static_cast<size_t>(withAddress) < matched)
    line += " (" + plural(static_cast<long>(matched) - withAddress, "more item") + " without one)";
  return line;
}

enum class Form { kMailReader, kAddresses, kDump };

}  // namespace

int queryCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> allowed = {"--format", "--tables"};
  allowed.insert(allowed.end(), kSelectionOptions.begin(), kSelectionOptions.end());
  const Arguments a = parseArguments(args, 1, allowed, {}, kRepeatedSelectionOptions);
  if (a.positional.empty() || a.positional.size() > 2)
    throw UsageError("query takes TEXT, after the DIR of an edition other than the default");
  const std::string& text = a.positional.back();

  Form form = Form::kMailReader;
  DumpFormat format = DumpFormat::kText;
  if (const std::string* f = a.option("--format")) {
    const std::pair<const char*, DumpFormat> dumped[] = {
        {"text", DumpFormat::kText},     {"csv", DumpFormat::kCsv},
        {"json", DumpFormat::kJson},     {"vcard", DumpFormat::kVcard},
        {"vcard3", DumpFormat::kVcard3}, {"vcard4", DumpFormat::kVcard4}};
    bool known = false;
    if (*f == "mutt") {
      known = true;
    } else if (*f == "addresses") {
      form = Form::kAddresses;
      known = true;
    }
    for (const auto& [word, kind] : dumped)
      if (*f == word) {
        form = Form::kDump;
        format = kind;
        known = true;
      }
    if (!known)
      throw UsageError("unknown format " + *f +
                       " (mutt, addresses, text, csv, json, vcard, vcard3 or vcard4)");
  }

  if (text.find_first_not_of(' ') == std::string::npos)
    throw UsageError("query needs a TEXT that is not blank");
  Selection selection = selectionFrom(a);
  selection.holding = text;
  // A text with a character no item can hold is found in none: for a mail reader that is
  // an answer, not a wrong command line.
  bool holdable = true;
  try {
    typedText("TEXT", text, Spelling::kPlain);
  } catch (const UsageError&) {
    holdable = false;
  }

  const std::string dir = a.positional.size() == 2 ? a.positional[0] : defaultEditionFolder();
  requireFolder(dir);
  // The cards only for the items found: a query that finds nothing reads none.
  CommandEdition opened;
  openCommandEdition(dir, a.option("--tables"), opened, CardUse::kWhenAsked);
  OpenedEdition& e = opened.e;
  std::vector<std::string>& problems = opened.problems;
  // Without the pair table no text can be read: nothing can be found.
  if (!e.pairsLoaded) throw Failure(dir + ": " + problems.front());
  std::vector<int> items;
  if (holdable) items = selectItems(e, selection, problems);
  if (!items.empty()) readEditionCards(e);

  size_t matched = items.size();
  if (form == Form::kDump) {
    // A text no item can hold is no question asked of the edition: nothing of it is told.
    if (holdable)
      dumpSelected(e, *opened.tables, selection, items, format, out, problems);
    else
      problems.clear();
    if (matched == 0) say(err, "kvmr-edition: no item holds " + text);
  } else {
    int withAddress = 0;
    const std::vector<AddressLine> lines = addressLines(e, items, withAddress, problems);
    if (form == Form::kMailReader) say(out, heading(lines.size(), withAddress, matched, text));
    for (const auto& l : lines) out << l.address << '\t' << l.name << '\t' << l.location << '\n';
    matched = lines.size();
  }
  for (const auto& p : problems) say(err, "kvmr-edition: " + dir + ": " + p);
  return matched > 0 && problems.empty() ? 0 : 1;
}

}  // namespace kvmr::tool
