// `export --vdir FOLDER`: each item's card in a file of its own, named by its UID, written
// only where it changed, so that vdirsyncer uploads what was edited and khard reads it.

#include "tool/commands/export_command.hpp"

#include <ostream>

#include "store/carried_folder.hpp"
#include "tool/edition/opened_edition.hpp"
#include "tool/edition/selection.hpp"
#include "tool/exchange/dump.hpp"
#include "tool/exchange/vdir.hpp"
#include "tool/support/arguments.hpp"
#include "tool/support/failure.hpp"
#include "tool/support/input.hpp"
#include "tool/support/words.hpp"

namespace kvmr::tool {

int exportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> allowed = {"--vdir", "--tables"};
  allowed.insert(allowed.end(), kSelectionOptions.begin(), kSelectionOptions.end());
  const Arguments a = parseArguments(args, 1, allowed, {"--no-wait"}, kRepeatedSelectionOptions);
  if (a.positional.size() > 1) throw UsageError("export takes one DIR");
  const std::string* vdir = a.option("--vdir");
  if (!vdir) throw UsageError("export needs --vdir FOLDER");
  if (a.option("--order")) throw UsageError("--order has no meaning for a folder of cards");
  const Selection selection = selectionFrom(a);
  const std::string dir = a.positional.empty() ? defaultEditionFolder() : a.positional[0];
  requireFolder(dir);
  requireFolderAbove(*vdir);
  CarriedFolder folder;
  const CarriedEdition& tables = carriedTables(dir, a.option("--tables"), folder);
  std::vector<VdirCard> cards;
  const std::vector<std::string> problems =
      editionCards(dir, tables, selection, [&](const std::string& uid, const std::string& card) {
        cards.push_back({uid, card});
      });
  // A card that could not be read is no card to put in step with a phone: nothing written.
  if (!problems.empty()) {
    for (const auto& p : problems) say(err, "kvmr-edition: " + dir + ": " + p);
    say(err, "kvmr-edition: " + *vdir + " left as it was");
    return 1;
  }
  const VdirWritten w =
      writeVdir(*vdir, cards, {a.flag("--no-wait") ? LockWait::kNoWait : LockWait::kWait, &err});
  say(out, "exported " + plural(static_cast<long>(cards.size()), "card") + " into " + *vdir + ": " +
               grouped(w.written) + " written, " + grouped(w.kept) + " kept as they were, " +
               grouped(w.removed) + " removed");
  return 0;
}

}  // namespace kvmr::tool
