/*
 * Prints the distinct keywords or geo codes found in an edition's tables, one a line in UTF-8. The
 * words are checked before the folder is opened, and the tables must have loaded before the first
 * line goes out. Problems met while opening do not stop the list: they follow it on `err` and turn
 * the exit status to 1.
 */
#include "tool/commands/list_command.hpp"

#include <ostream>
#include <set>

#include "text/cp437.hpp"
#include "tool/edition/opened_edition.hpp"
#include "tool/support/arguments.hpp"
#include "tool/support/failure.hpp"
#include "tool/support/input.hpp"
#include "tool/support/words.hpp"

namespace kvmr::tool {

int listCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const Arguments a = parseArguments(args, 1, {"--tables"});
  if (a.positional.empty() || a.positional.size() > 2)
    throw UsageError(
        "list takes keywords or geo, and the DIR of an edition other than the default");
  const std::string& what = a.positional[0];
  if (what != "keywords" && what != "geo")
    throw UsageError("list takes keywords or geo, not " + what);
  const std::string dir = a.positional.size() == 2 ? a.positional[1] : defaultEditionFolder();
  requireFolder(dir);
  CommandEdition opened;
  openCommandEdition(dir, a.option("--tables"), opened, CardUse::kWhenAsked);
  const OpenedEdition& e = opened.e;
  const std::vector<std::string>& problems = opened.problems;
  if (!e.tablesLoaded) throw Failure(dir + ": without its tables the edition names no " + what);
  const Tables& t = e.store.tables;
  // In the order the browser lists them; a keyword filed in parts is one word to give.
  std::set<std::string> said;
  const int rows = what == "keywords" ? t.keywordCount() : t.geoEntryCount();
  // Rows are numbered from 1, so the last one is `rows` itself.
  for (int row = 1; row <= rows; ++row) {
    const std::string word = what == "keywords" ? t.keyword(row).keyword : t.geoRow(row).code;
    // The row of the items without an address is no code a selection takes.
    if (word.empty() || word == "." || !said.insert(word).second) continue;
    // Repeats are told apart by the stored CP437 bytes; only what is printed is converted.
    out << cp437ToUtf8(word) << '\n';
  }
  for (const auto& p : problems) say(err, "kvmr-edition: " + dir + ": " + p);
  return problems.empty() ? 0 : 1;
}

}  // namespace kvmr::tool
