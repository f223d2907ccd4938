// The edition source reader and the two address-book importers on arbitrary bytes. Their
// input is the whole file; nothing is laid out in it.
//
// What must hold: none of them throws; a source read without problems builds (or is refused
// with problems, never a throw) and comes back the same when written out and read again;
// whatever an importer makes of a file is a source that reads back without a single problem
// and builds, since that is what an import promises; and its items exported (vCard 4.0, 3.0,
// CSV) and imported again come back the same, or the second import says what it changed.

#include <sstream>
#include <string>
#include <string_view>

#include "fuzz_bodies.hpp"
#include "tool/edition/build.hpp"
#include "tool/edition/source.hpp"
#include "tool/edition/source_writer.hpp"
#include "tool/exchange/contact.hpp"
#include "tool/exchange/csv.hpp"
#include "tool/exchange/fit_contacts.hpp"
#include "tool/exchange/vcard.hpp"

namespace kvmr::fuzz {

namespace {

using tool::SourceItem;

std::string_view asText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

bool sameItem(const SourceItem& a, const SourceItem& b) {
  return a.name == b.name && a.lines == b.lines && a.city == b.city && a.state == b.state &&
         a.zip == b.zip && a.country == b.country && a.phones == b.phones &&
         a.keywords == b.keywords;
}

// Items written as a source read back as the same items.
void requireReadsBack(const std::vector<SourceItem>& items, bool withoutProblems) {
  const tool::Source again = tool::parseSource(tool::writeSource(items));
  if (withoutProblems)
    require(again.problems.empty(), [&] {
      return "a written source reads back with a problem: " + again.problems.front().message;
    });
  require(again.items.size() == items.size(), "a written source reads back with other items");
  for (size_t i = 0; i < items.size(); ++i)
    require(sameItem(again.items[i], items[i]), [&] {
      return "item " + std::to_string(i + 1) + " reads back changed: " + items[i].name;
    });
}

// The item text taken apart again gives the item's fields.
void requireTextComesApart(const SourceItem& item) {
  const auto kind = item.isUs()        ? tool::LocationKind::kUs
                    : item.isForeign() ? tool::LocationKind::kCountry
                                       : tool::LocationKind::kNone;
  require(sameItem(tool::itemFromText(tool::itemText(item), kind), item),
          [&] { return "the item text of " + item.name + " does not come apart into its fields"; });
}

// Our own exports of imported items, imported again: nothing changes without a word.
void requireExportsComeBack(const std::vector<SourceItem>& items) {
  for (int format : {4, 3, 0}) {
    std::ostringstream out;
    if (format == 0)
      tool::writeItemsCsv(items, out);
    else
      tool::writeVcard(items, out, format);
    const tool::Imported back = tool::fitContacts(tool::readContacts(out.str()).contacts, "");
    if (!back.notes.empty()) continue;  // told
    require(back.items.size() == items.size(), [&] {
      return "an export (" + std::to_string(format) + ") imports back with " +
             std::to_string(back.items.size()) + " of " + std::to_string(items.size()) +
             " items, silently";
    });
    for (size_t i = 0; i < items.size(); ++i)
      require(tool::itemText(back.items[i]) == tool::itemText(items[i]), [&] {
        return "an export (" + std::to_string(format) + ") imports back changed, silently:\n  " +
               tool::itemText(items[i]) + "\n  " + tool::itemText(back.items[i]);
      });
  }
}

void requireImportBuilds(const tool::ContactFile& file) {
  const tool::Imported imported = tool::fitContacts(file.contacts, "");
  requireReadsBack(imported.items, true);
  if (imported.items.empty()) return;  // the import refuses to write an empty source
  requireExportsComeBack(imported.items);
  std::vector<tool::Problem> problems;
  tool::buildEdition(imported.items, problems);
  require(problems.empty(),
          [&] { return "an imported source does not build: " + problems.front().message; });
}

}  // namespace

int fuzzSource(const std::uint8_t* data, std::size_t size) {
  const tool::Source source = tool::parseSource(asText(data, size));
  if (!source.problems.empty()) return 0;
  requireReadsBack(source.items, true);
  for (const auto& item : source.items) requireTextComesApart(item);
  std::vector<tool::Problem> problems;
  tool::buildEdition(source.items, problems);
  return 0;
}

int fuzzVcard(const std::uint8_t* data, std::size_t size) {
  requireImportBuilds(tool::readVcard(asText(data, size)));
  return 0;
}

int fuzzCsv(const std::uint8_t* data, std::size_t size) {
  requireImportBuilds(tool::readCsvContacts(asText(data, size)));
  return 0;
}

}  // namespace kvmr::fuzz
