/*
 * Writes an edition's items to out in one chosen format, and keeps problems apart on err so they
 * never mix with the dumped data. The arguments, format and selection are settled before the
 * folder is looked at. The tables found for that folder then go to dumpEdition, and the problems
 * it returns decide the exit status.
 */
#include "tool/commands/dump_command.hpp"

#include <ostream>

#include "tool/edition/opened_edition.hpp"
#include "tool/edition/selection.hpp"
#include "tool/exchange/dump.hpp"
#include "tool/support/arguments.hpp"
#include "tool/support/failure.hpp"
#include "tool/support/input.hpp"
#include "tool/support/words.hpp"

namespace kvmr::tool {

int dumpCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> allowed = {"--format", "--tables"};
  allowed.insert(allowed.end(), kSelectionOptions.begin(), kSelectionOptions.end());
  const Arguments a = parseArguments(args, 1, allowed, {}, kRepeatedSelectionOptions);
  if (a.positional.size() > 1) throw UsageError("dump takes one DIR");
  DumpFormat format = DumpFormat::kText;
  // Null when the option is not given, so text stands. Names match exactly: "CSV" is refused,
  // "csv" is not.
  if (const std::string* f = a.option("--format")) {
    if (*f == "text")
      format = DumpFormat::kText;
    else if (*f == "csv")
      format = DumpFormat::kCsv;
    else if (*f == "json")
      format = DumpFormat::kJson;
    else if (*f == "vcard")
      format = DumpFormat::kVcard;
    else if (*f == "vcard3")
      format = DumpFormat::kVcard3;
    else if (*f == "vcard4")
      format = DumpFormat::kVcard4;
    else if (*f == "items")
      format = DumpFormat::kItems;
    else if (*f == "mutt-aliases")
      format = DumpFormat::kMuttAliases;
    else
      throw UsageError("unknown format " + *f +
                       " (text, csv, json, vcard, vcard3, vcard4, items or mutt-aliases)");
  }
  const Selection selection = selectionFrom(a);
  const std::string dir = a.positional.empty() ? defaultEditionFolder() : a.positional[0];
  requireFolder(dir);
  // Declared out here to live until the dump ends, since tables is a reference that may point into
  // it.
  CarriedFolder folder;
  const CarriedEdition& tables = carriedTables(dir, a.option("--tables"), folder);
  const std::vector<std::string> problems = dumpEdition(dir, tables, format, out, selection);
  for (const auto& p : problems) say(err, "kvmr-edition: " + dir + ": " + p);
  // By now out may already hold items, so only the status tells a caller that the dump is not
  // whole.
  return problems.empty() ? 0 : 1;
}

}  // namespace kvmr::tool
