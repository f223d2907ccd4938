#include "tool/commands/check_command.hpp"

#include <ostream>

#include "store/stamp.hpp"
#include "tool/edition/check.hpp"
#include "tool/edition/opened_edition.hpp"
#include "tool/support/arguments.hpp"
#include "tool/support/commit_record.hpp"
#include "tool/support/folder_lock.hpp"
#include "tool/support/input.hpp"
#include "tool/support/words.hpp"

namespace kvmr::tool {

namespace {

const std::vector<std::string>& editionNames() {
  static const std::vector<std::string> names(std::begin(kEditionFileNames),
                                              std::end(kEditionFileNames));
  return names;
}

}  // namespace

int checkCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const Arguments a = parseArguments(args, 1, {"--tables"}, {"--repair", "--no-wait"});
  if (a.positional.size() > 1) throw UsageError("check takes one DIR");
  if (a.flag("--no-wait") && !a.flag("--repair"))
    throw UsageError("--no-wait goes with --repair: a check alone never waits");
  const std::string dir = a.positional.empty() ? defaultEditionFolder() : a.positional[0];
  requireFolder(dir);
  if (a.flag("--repair")) {
    // A writer: it takes its turn, finishes or takes back a cut-off commit, and removes
    // what cut-off runs left; then the check says what the edition is now.
    const FolderLock lock(dir, a.flag("--no-wait") ? LockWait::kNoWait : LockWait::kWait, &err);
    recoverFolder(dir, editionNames(), &out);
  }
  // An edition being replaced, or whose replacement was cut off, is no edition to check
  // file by file: it is said as such, with what the cut-off run left.
  const std::vector<std::string> leftovers = leftoversIn(dir, editionNames());
  const CommitState state = commitState(dir);
  if (state != CommitState::kNone) {
    say(out, dir + ": " + commitStateWords(dir, state));
    say(out, dir + ": " + plural(static_cast<long>(leftovers.size()), "file") +
                 " of that run beside the edition's (" + leftovers.front() + " ...)");
    return 1;
  }
  std::vector<std::string> damages;
  for (const auto& l : leftovers)
    damages.push_back(l + " is left by a run that was cut off (kvmr-edition check --repair " + dir +
                      " removes it)");
  CarriedFolder folder;
  const CarriedEdition& tables = carriedTables(dir, a.option("--tables"), folder);
  long findings = 0;
  for (auto& d : checkEdition(dir, tables, &findings)) damages.push_back(std::move(d));
  for (const auto& d : damages) say(out, dir + ": " + d);
  if (damages.empty()) {
    say(out, dir + ": no damage found");
    return 0;
  }
  findings += static_cast<long>(leftovers.size());
  say(out, dir + ": damaged (" + plural(findings, "finding") + ")");
  return 1;
}

}  // namespace kvmr::tool
