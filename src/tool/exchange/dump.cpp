// Getting the items out: text for people, CSV for spreadsheets, JSON for programs, vCard
// for address books and a source to build the edition again.

#include "tool/exchange/dump.hpp"

#include <map>
#include <nlohmann/json.hpp>
#include <ostream>

#include "store/errors.hpp"
#include "store/reader.hpp"
#include "text/cp437.hpp"
#include "text/printable.hpp"
#include "tool/edition/edition_items.hpp"
#include "tool/edition/opened_edition.hpp"
#include "tool/edition/source_writer.hpp"
#include "tool/exchange/csv.hpp"
#include "tool/exchange/vcard.hpp"
#include "tool/support/failure.hpp"

namespace kvmr::tool {

namespace {

LocationKind locationKind(const EditionItem& it) {
  if (!it.country.empty()) return LocationKind::kCountry;
  if (!it.state.empty()) return LocationKind::kUs;
  return LocationKind::kNone;
}

// The items taken apart into the fields of their source.
std::vector<SourceItem> sourceItems(const std::vector<EditionItem>& items) {
  std::vector<SourceItem> out;
  for (const auto& it : items) out.push_back(itemFromText(it.text, locationKind(it)));
  return out;
}

// A source that builds this edition again; what a source cannot hold is a problem.
void writeItems(const std::vector<EditionItem>& items, const std::string& dir,
                std::string_view madeOn, std::ostream& out, std::vector<std::string>& problems) {
  std::vector<SourceItem> fields = sourceItems(items);
  // A damaged data file gives bytes no source holds: written as the code page's characters,
  // as every other format shows them, never as the controls they are (the build then names
  // each such line).
  auto shown = [](std::string& field) { field = cp437ToUtf8(field); };
  for (SourceItem& f : fields) {
    for (std::string* one : {&f.name, &f.city, &f.state, &f.zip, &f.country}) shown(*one);
    for (auto* many : {&f.lines, &f.phones, &f.keywords})
      for (std::string& one : *many) shown(one);
  }
  const std::string source = writeSource(fields);
  for (const auto& p : parseSource(source).problems)
    problems.push_back("the items cannot be written as a source: " + p.message);
  // The day it was made is no part of a source but of the build: said here, so the rebuilt
  // edition records it too.
  out << "# The items of the edition in " << printable(dir)
      << ", as kvmr-edition dump wrote them.\n"
      << "# kvmr-edition build SOURCE --out DIR"
      << (madeOn.empty() ? "" : " --date " + std::string(madeOn))
      << " turns this source back into the same edition.\n\n"
      << source;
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

void writeText(const std::vector<EditionItem>& items, std::ostream& out) {
  for (const auto& it : items) {
    out << "item " << it.number << ": " << it.name << "\n";
    const std::string where = location(it);
    out << "  location: " << (where.empty() ? "none" : where) << "\n";
    out << "  keywords: " << joined(it.keywords, " ") << "\n";
    for (const auto& line : it.lines) out << "  |" << (line.empty() ? "" : " ") << line << "\n";
    out << "\n";
  }
}

void writeJson(const std::vector<EditionItem>& items, std::ostream& out) {
  nlohmann::json all = nlohmann::json::array();
  for (const auto& it : items) {
    nlohmann::json where = nullptr;
    if (!it.country.empty())
      where = {{"country", it.country}};
    else if (!it.scf.empty())
      where = {{"state", it.state}, {"scf", it.scf}};
    else if (!it.state.empty())  // a state that counts its SCFs' items itself
      where = {{"state", it.state}};
    all.push_back({{"number", it.number},
                   {"name", it.name},
                   {"lines", it.lines},
                   {"location", where},
                   {"keywords", it.keywords}});
  }
  out << all.dump(2) << "\n";
}

}  // namespace

std::vector<std::string> dumpEdition(const std::string& dir, const CarriedEdition& carried,
                                     DumpFormat format, std::ostream& out,
                                     const Selection& selection) {
  OpenedEdition e;
  std::vector<std::string> tableProblems;
  openEdition(dir, carried, e, tableProblems);
  // Without the pair table no text can be read: nothing is worth writing.
  if (!e.pairsLoaded) throw Failure(dir + ": " + tableProblems.front());
  std::vector<std::string> problems = tableProblems;
  const std::vector<int> selected = selectItems(e, selection, problems);
  // An empty answer to a question asked is said, as print and query say it, not left to look
  // like an empty edition.
  const bool asked =
      !selection.keywords.empty() || !selection.geoCodes.empty() || !selection.finds.empty();
  if (asked && selected.empty()) problems.push_back("the selection holds no item");

  std::vector<EditionItem> items = readEditionItems(e, problems);
  std::vector<EditionItem> chosen;
  chosen.reserve(selected.size());
  for (int item : selected) chosen.push_back(std::move(items[static_cast<size_t>(item) - 1]));
  items = std::move(chosen);

  switch (format) {
    case DumpFormat::kText:
      writeText(items, out);
      break;
    case DumpFormat::kCsv:
      writeItemsCsv(sourceItems(items), out, selected);
      break;
    case DumpFormat::kVcard:
      writeVcard(sourceItems(items), out, 4);
      break;
    case DumpFormat::kVcard3:
      writeVcard(sourceItems(items), out, 3);
      break;
    case DumpFormat::kItems:
      writeItems(items, dir, carried.madeOn, out, problems);
      break;
    case DumpFormat::kJson:
      writeJson(items, out);
      break;
  }
  return problems;
}

}  // namespace kvmr::tool
