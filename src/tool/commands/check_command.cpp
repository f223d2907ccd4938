#include "tool/commands/check_command.hpp"

#include <ostream>

#include "tool/edition/check.hpp"
#include "tool/edition/opened_edition.hpp"
#include "tool/support/arguments.hpp"
#include "tool/support/input.hpp"
#include "tool/support/words.hpp"

namespace kvmr::tool {

int checkCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream&) {
  const Arguments a = parseArguments(args, 1, {"--tables"});
  if (a.positional.size() != 1) throw UsageError("check takes one DIR");
  const std::string& dir = a.positional[0];
  requireFolder(dir);
  CarriedFolder folder;
  const CarriedEdition& tables = carriedTables(dir, a.option("--tables"), folder);
  const std::vector<std::string> damages = checkEdition(dir, tables);
  for (const auto& d : damages) say(out, dir + ": " + d);
  if (damages.empty()) {
    say(out, dir + ": no damage found");
    return 0;
  }
  say(out, dir + ": damaged (" + plural(static_cast<long>(damages.size()), "finding") + ")");
  return 1;
}

}  // namespace kvmr::tool
