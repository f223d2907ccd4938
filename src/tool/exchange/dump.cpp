// Getting the items out: text for people, CSV for spreadsheets, JSON for programs, vCard
// for address books and a source to build the edition again.

#include "tool/exchange/dump.hpp"

#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "store/errors.hpp"
#include "store/expansion.hpp"
#include "text/cp437.hpp"
#include "text/printable.hpp"
#include "tool/edition/edition_items.hpp"
#include "tool/edition/opened_edition.hpp"
#include "tool/edition/source_writer.hpp"
#include "tool/exchange/csv.hpp"
#include "tool/exchange/item_contact.hpp"
#include "tool/exchange/mutt_aliases.hpp"
#include "tool/exchange/vcard.hpp"
#include "tool/support/failure.hpp"

namespace kvmr::tool {

namespace {

// The head of a source that builds this edition again.
void writeItemsHead(const std::string& dir, std::string_view madeOn, std::ostream& out) {
  // The day it was made is no part of a source but of the build: said here, so the rebuilt
  // edition records it too.
  out << "# The items of the edition in " << printable(dir)
      << ", as kvmr-edition dump wrote them.\n"
      << "# kvmr-edition build SOURCE --out DIR"
      << (madeOn.empty() ? "" : " --date " + std::string(madeOn))
      << " turns this source back into the same edition.\n\n";
}

// One item of that source; what a source cannot hold is a problem.
void writeSourceItem(const EditionItem& it, bool first, std::ostream& out,
                     std::vector<std::string>& problems) {
  SourceItem f = sourceItem(it);
  // A damaged data file gives bytes no source holds: written as the code page's characters,
  // as every other format shows them, never as the controls they are (the build then names
  // each such line).
  auto shown = [](std::string& field) { field = cp437ToUtf8(field); };
  for (std::string* one : {&f.name, &f.city, &f.state, &f.zip, &f.country}) shown(*one);
  for (auto* many : {&f.lines, &f.phones, &f.keywords})
    for (std::string& one : *many) shown(one);
  const std::string source = writeSource({f});
  for (const auto& p : parseSource(source).problems)
    problems.push_back("the items cannot be written as a source: " + p.message);
  out << (first ? "" : "\n") << source;
}

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? separator : "") + parts[i];
  return out;
}

std::string location(const EditionItem& it) {
  if (!it.country.empty()) return it.country;
  if (!it.state.empty()) return it.scf.empty() ? it.state : it.state + " " + it.scf;
  return "";
}

void writeText(const EditionItem& it, std::ostream& out) {
  out << "item " << it.number << ": " << it.name << "\n";
  const std::string where = location(it);
  out << "  location: " << (where.empty() ? "none" : where) << "\n";
  out << "  keywords: " << joined(it.keywords, " ") << "\n";
  for (const auto& line : it.lines) out << "  |" << (line.empty() ? "" : " ") << line << "\n";
  out << "\n";
}

// What the scripts that read the JSON can count on: the fields of version 1 are kept with
// their meaning; a later version only adds fields.
constexpr int kJsonSchema = 1;

// A text field, null when the item has none.
nlohmann::json textOrNull(const std::string& text) {
  return text.empty() ? nlohmann::json(nullptr) : nlohmann::json(text);
}

// Labelled values as {VALUE: ..., "kind": the label or null}.
nlohmann::json labelled(const std::vector<const ItemContact::Entry*>& entries, const char* value) {
  nlohmann::json all = nlohmann::json::array();
  for (const auto* e : entries) all.push_back({{value, e->value}, {"kind", textOrNull(e->label)}});
  return all;
}

// One element of the array of items, laid out as the whole array's dump(2) lays it out.
void writeJson(const EditionItem& it, bool first, std::ostream& out) {
  nlohmann::json where = nullptr;
  if (!it.country.empty())
    where = {{"country", it.country}};
  else if (!it.scf.empty())
    where = {{"state", it.state}, {"scf", it.scf}};
  else if (!it.state.empty())  // a state that counts its SCFs' items itself
    where = {{"state", it.state}};
  const ItemContact c = itemContact(it);
  nlohmann::json notes = nlohmann::json::array();
  for (const auto* n : c.entries(LineKind::kNote)) notes.push_back(n->value);
  const nlohmann::json item = {
      {"schema", kJsonSchema},
      {"number", it.number},
      {"name", it.name},
      {"lines", it.lines},
      {"location", where},
      {"keywords", it.keywords},
      {"reading_name", c.form.reading},
      {"organization", textOrNull(c.organization())},
      {"title", textOrNull(c.last(LineKind::kTitle))},
      {"nickname", textOrNull(c.last(LineKind::kNickname))},
      {"address_lines", c.street},
      {"locality", textOrNull(c.where.locality)},
      {"region", textOrNull(c.where.region)},
      {"postal_code", textOrNull(c.where.postalCode)},
      {"country", c.us ? nlohmann::json("USA") : textOrNull(c.country)},
      {"phones", labelled(c.entries(LineKind::kPhone), "number")},
      {"emails", labelled(c.entries(LineKind::kEmail), "address")},
      {"web", labelled(c.entries(LineKind::kWeb), "url")},
      {"notes", notes},
      // The contact's UID, or the one the build made for an item without (text, as JSON
      // holds only that: a byte that is not UTF-8 shown as \xNN).
      {"uid", printable(it.uid)}};
  // A string holds no line break of its own (JSON escapes it): each is the layout's.
  std::string text = item.dump(2);
  std::string indented = "  ";
  for (char ch : text) indented += ch == '\n' ? std::string("\n  ") : std::string(1, ch);
  out << (first ? "[\n" : ",\n") << indented;
}

}  // namespace

namespace {

// The edition opened and the items the selection asks for; what could not be read goes into
// `problems`.
std::vector<int> openSelected(const std::string& dir, const CarriedEdition& carried,
                              const Selection& selection, OpenedEdition& e,
                              std::vector<std::string>& problems) {
  openEdition(dir, carried, e, problems, Misfits::kRefused, CardUse::kWhenAsked);
  // Without the pair table no text can be read: nothing is worth writing.
  if (!e.pairsLoaded) throw Failure(dir + ": " + problems.front());
  return selectItems(e, selection, problems);
}

}  // namespace

std::vector<std::string> dumpEdition(const std::string& dir, const CarriedEdition& carried,
                                     DumpFormat format, std::ostream& out,
                                     const Selection& selection) {
  OpenedEdition e;
  std::vector<std::string> problems;
  const std::vector<int> selected = openSelected(dir, carried, selection, e, problems);
  dumpSelected(e, carried, selection, selected, format, out, problems);
  return problems;
}

void dumpSelected(OpenedEdition& e, const CarriedEdition& carried, const Selection& selection,
                  const std::vector<int>& selected, DumpFormat format, std::ostream& out,
                  std::vector<std::string>& problems) {
  // The cards, where they were left for later, before anything is written: only for items.
  if (!selected.empty()) readEditionCards(e);
  // An empty answer to a question asked is said, as print and query say it, not left to look
  // like an empty edition.
  const bool asked =
      !selection.keywords.empty() || !selection.geoCodes.empty() || !selection.finds.empty();
  if (asked && selected.empty()) problems.push_back("the selection holds no item");

  // One item at a time, in the order selected: what is written is never all held at once.
  EditionItemReader reader(e, problems);
  const auto each = [&](const auto& write) {
    for (size_t n = 0; n < selected.size(); ++n) write(reader.read(selected[n], problems), n);
  };
  switch (format) {
    case DumpFormat::kText:
      each([&](const EditionItem& it, size_t) { writeText(it, out); });
      break;
    case DumpFormat::kCsv: {
      ItemsCsvWriter csv;
      csv.header(out);
      each([&](const EditionItem& it, size_t) { csv.row(itemContact(it), it.number, out); });
      break;
    }
    case DumpFormat::kVcard:
    case DumpFormat::kVcard4:
    case DumpFormat::kVcard3:
      each([&](const EditionItem& it, size_t) {
        writeVcard(sourceItem(it), out,
                   format == DumpFormat::kVcard    ? 0
                   : format == DumpFormat::kVcard4 ? 4
                                                   : 3);
      });
      break;
    case DumpFormat::kItems:
      writeItemsHead(e.dir, carried.madeOn, out);
      each([&](const EditionItem& it, size_t n) { writeSourceItem(it, n == 0, out, problems); });
      break;
    case DumpFormat::kMuttAliases: {
      MuttAliasWriter aliases;
      each([&](const EditionItem& it, size_t) {
        const ItemContact c = itemContact(it);
        std::vector<std::string> addresses;
        for (const auto* email : c.entries(LineKind::kEmail)) addresses.push_back(email->value);
        aliases.item(it.number, c.form.reading, addresses, out, problems);
      });
      break;
    }
    case DumpFormat::kJson:
      each([&](const EditionItem& it, size_t n) { writeJson(it, n == 0, out); });
      out << (selected.empty() ? "[]\n" : "\n]\n");
      break;
  }
}

std::vector<std::string> editionCards(
    const std::string& dir, const CarriedEdition& carried, const Selection& selection,
    const std::function<void(const std::string& uid, const std::string& card)>& each) {
  OpenedEdition e;
  std::vector<std::string> problems;
  const std::vector<int> selected = openSelected(dir, carried, selection, e, problems);
  EditionItemReader reader(e, problems);
  for (int item : selected) {
    const EditionItem it = reader.read(item, problems);
    std::ostringstream card;
    writeVcard(sourceItem(it), card, kServerVersion);
    each(it.uid, card.str());
  }
  return problems;
}

}  // namespace kvmr::tool
