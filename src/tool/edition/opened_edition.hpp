#pragma once
// An edition opened by the tool: the store the browser reads through, and whether its
// tables could be loaded, so that a check can go on past tables that cannot.

#include <string>
#include <vector>

#include "store/carried_edition.hpp"
#include "store/carried_folder.hpp"
#include "store/edition_folder.hpp"
#include "store/store.hpp"
#include "tool/edition/card_record.hpp"

namespace kvmr::tool {

struct OpenedEdition {
  EditionFolder folder;  // the edition's folder, held while it is read
  Store store;
  bool tablesLoaded = false;
  bool pairsLoaded = false;
  // Where carried tables do not belong to the files (their rows, counts and sizes, their
  // stamp compared in full): a reader that trusts the tables refuses the edition.
  std::vector<std::string> misfits;
  // cards.txt: each item's UID and card, element i - 1 item i; empty when the edition keeps
  // none (made before editions kept cards, as the sample), or until readEditionCards reads
  // cards left for later.
  std::vector<KeptCard> cards;
  std::string dir;            // where it was opened from, as the command named it
  bool cardsPending = false;  // cards.txt found to be the stamp's, not read yet
};

// When openEdition reads the cards: at once, or, for a command that may need none (a query
// that finds nothing, a list), only where readEditionCards asks for them. Either way
// cards.txt is compared with the stamp at the opening, through the digest kept for it.
enum class CardUse { kAtOnce, kWhenAsked };

// What openEdition does with carried tables that do not belong to the files.
enum class Misfits {
  kRefused,   // a Failure in words: every command that reads items through the tables
  kReported,  // kept in `misfits` and `tableProblems`, for check to report with the rest
};

// Opens the files and loads the tables. A RuntimeError when the files cannot be opened or
// hold more items than an edition can; tables and pairs that cannot be loaded leave their
// flag false and add their reason to `tableProblems`; misfits are refused or reported.
void openEdition(const std::string& dir, const CarriedEdition& carried, OpenedEdition& e,
                 std::vector<std::string>& tableProblems, Misfits misfits = Misfits::kRefused,
                 CardUse cards = CardUse::kAtOnce);
// The cards an opening with CardUse::kWhenAsked left for later; refused in the words the
// opening would have used when they do not belong to the items.
void readEditionCards(OpenedEdition& e);

// The edition a reading command names, opened as each of them opens it: with the tables of
// the folder --tables names (`tablesFrom`) or its own, refused when they do not belong to its
// files. Its problems are those openEdition reports.
struct CommandEdition {
  CarriedFolder tablesFolder;
  const CarriedEdition* tables = nullptr;
  OpenedEdition e;
  std::vector<std::string> problems;
};
void openCommandEdition(const std::string& dir, const std::string* tablesFrom, CommandEdition& out,
                        CardUse cards = CardUse::kAtOnce);

// The items filed under keyword row `row`; `problem` says how the group is broken, if it is.
std::vector<int> keywordItems(OpenedEdition& e, int row, std::string& problem);

// The tables to read the edition in `dir` with: those in the folder `from` when given, else
// the edition's own when it carries them, else the ones built in. `folder` keeps what was
// read. Throws, in words, when they cannot be read, or when the edition in `dir` is being
// replaced or its replacement was cut off.
const CarriedEdition& carriedTables(const std::string& dir, const std::string* from,
                                    CarriedFolder& folder);

// The files an edition is read from (its database files, its cards, its tables and date, and
// those of `tables` when another folder's are read), which no output may take the place of.
std::vector<std::string> editionInputs(const std::string& dir, const std::string* tables);

}  // namespace kvmr::tool
