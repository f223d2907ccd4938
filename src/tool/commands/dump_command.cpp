#include "tool/commands/dump_command.hpp"

#include <ostream>

#include "tool/edition/opened_edition.hpp"
#include "tool/exchange/dump.hpp"
#include "tool/support/arguments.hpp"
#include "tool/support/input.hpp"
#include "tool/support/words.hpp"

namespace kvmr::tool {

int dumpCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const Arguments a = parseArguments(args, 1, {"--format", "--tables"});
  if (a.positional.size() != 1) throw UsageError("dump takes one DIR");
  const std::string& dir = a.positional[0];
  DumpFormat format = DumpFormat::kText;
  if (const std::string* f = a.option("--format")) {
    if (*f == "text")
      format = DumpFormat::kText;
    else if (*f == "csv")
      format = DumpFormat::kCsv;
    else if (*f == "json")
      format = DumpFormat::kJson;
    else if (*f == "vcard")
      format = DumpFormat::kVcard;
    else if (*f == "items")
      format = DumpFormat::kItems;
    else
      throw UsageError("unknown format " + *f + " (text, csv, json, vcard or items)");
  }
  requireFolder(dir);
  CarriedFolder folder;
  const CarriedEdition& tables = carriedTables(dir, a.option("--tables"), folder);
  const std::vector<std::string> problems = dumpEdition(dir, tables, format, out);
  for (const auto& p : problems) say(err, "kvmr-edition: " + dir + ": " + p);
  return problems.empty() ? 0 : 1;
}

}  // namespace kvmr::tool
