/*
 * Opens the database into the shared Program and reads items from it into BrowseState.
 * takeCarriedTables has to run before openDatabase, which loads its tables from whichever edition
 * p.edition points to.
 */
#include "run/reader.hpp"

#include "console/console.hpp"
#include "run/program.hpp"
#include "store/reader.hpp"
#include "store/store.hpp"

namespace kvmr {

void takeCarriedTables(Program& p) {
  if (!carriesTables(p.databaseDirectory)) return;
  readCarriedFolder(p.databaseDirectory, p.carriedFolder);
  p.edition = &p.carriedFolder.edition;
}

void openDatabase(Program& p) {
  BrowseState& s = p.state;
  openStore(p.store, p.databaseDirectory, s.databaseName);
  s.itemCount = p.store.itemCount;

  loadPairTable(p.store, *p.edition);
  loadIndexTables(p.store, *p.edition);

  // The closing name-prefix row: the whole last name, at the last position.
  s.namePosition = s.itemCount;
  // Borrows the shared name cursor and nameBoxText to fetch the last name. The cursors go back to
  // 1 below, while currentItem and itemText keep that last item.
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
  s.itemText = readItemText(p.store, s.requestedItem);
}

void readItemAtNamePosition(Program& p) {
  BrowseState& s = p.state;
  s.nameBoxText.clear();
  if (s.namePosition < 1 || s.namePosition > s.itemCount) s.namePosition = 1;
  int k = p.store.files.readNamePointer(s.namePosition);
  // With 500 items, a stored pointer of 0 or 501 is read as item 1.
  if (k < 1 || k > s.itemCount) k = 1;
  s.currentItem = k;
  s.itemText = readItemText(p.store, k);
  s.nameBoxText = extractName(s.itemText);
}

}  // namespace kvmr
