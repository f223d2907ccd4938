#include "run/edition_reading.hpp"

#include "console/console.hpp"
#include "run/program.hpp"
#include "store/errors.hpp"
#include "store/expansion.hpp"
#include "store/stamp.hpp"
#include "store/store.hpp"

namespace kvmr {

void takeCarriedTables(Program& p) {
  // An edition half replaced is said to be so before anything of it is shown.
  requireWholeEdition(p.databaseDirectory);
  if (!carriesTables(p.databaseDirectory)) return;
  readCarriedFolder(p.databaseDirectory, p.carriedFolder);
  p.edition = &p.carriedFolder.edition;
}

namespace {

// The files opened must be those the tables were made with. A build that finished between
// the reading of the tables and the opening of the files gave new files to old tables (its
// stamp is new): read the tables again (twice at most) rather than call a whole edition
// damaged.
void openWholeStore(Program& p) {
  for (int attempt = 0;; ++attempt) {
    openStore(p.store, p.databaseDirectory, p.state.databaseName);
    requireWholeEdition(p.databaseDirectory);
    loadPairTable(p.store, *p.edition);
    loadIndexTables(p.store, *p.edition);
    if (!p.edition->folder) return;
    try {
      requireCarriedTablesFit(*p.edition, p.store);
      return;
    } catch (const RuntimeError&) {
      requireWholeEdition(p.databaseDirectory);
      if (attempt == 2 || !stampChangedSince(p.carriedFolder)) throw;
    }
    readCarriedFolder(p.databaseDirectory, p.carriedFolder);
  }
}

}  // namespace

void openDatabase(Program& p) {
  BrowseState& s = p.state;
  openWholeStore(p);
  s.itemCount = p.store.itemCount;

  // The closing name-prefix row: the whole last name, at the last position.
  s.namePosition = s.itemCount;
  readItemAtNamePosition(p);
  p.store.tables.namePrefixes.push_back({s.nameBoxText, s.itemCount});

  s.requestedItem = 1;
  s.namePosition = 1;
  s.keywordIndex = 1;
  s.keywordListPosition = 1;
  s.geoIndex = 1;
}

void readItem(Program& p) {
  BrowseState& s = p.state;
  s.itemText.clear();
  if (s.requestedItem < 1 || s.requestedItem > s.itemCount) s.requestedItem = 1;
  s.currentItem = s.requestedItem;
  readItemText(p.store, s.requestedItem, s.itemText);
}

void readItemAtNamePosition(Program& p) {
  BrowseState& s = p.state;
  s.nameBoxText.clear();
  if (s.namePosition < 1 || s.namePosition > s.itemCount) s.namePosition = 1;
  int k = p.store.files.readNamePointer(s.namePosition);
  if (k < 1 || k > s.itemCount) k = 1;
  s.currentItem = k;
  readItemText(p.store, k, s.itemText);
  s.nameBoxText = extractName(s.itemText);
}

}  // namespace kvmr
