#include "run/edition_reading.hpp"

#include "console/console.hpp"
#include "run/program.hpp"
#include "store/errors.hpp"
#include "store/expansion.hpp"
#include "store/open_edition.hpp"
#include "store/stamp.hpp"
#include "store/store.hpp"

namespace kvmr {

namespace {

// The folder is looked up by its path once, by whichever comes first.
const EditionFolder& heldFolder(Program& p) {
  if (p.folder.path() != p.databaseDirectory || !p.folder.held())
    p.folder = EditionFolder(p.databaseDirectory);
  return p.folder;
}

}  // namespace

void takeCarriedTables(Program& p) {
  const EditionFolder& folder = heldFolder(p);
  // An edition half replaced is said to be so before anything of it is shown.
  requireWholeEdition(folder);
  p.edition = &editionTables(folder, p.carriedFolder, *p.edition);
}

void openDatabase(Program& p) {
  BrowseState& s = p.state;
  const OpenedTables opened =
      openEdition(heldFolder(p), *p.edition, p.store, kBrowserOpening, &p.carriedFolder);
  if (opened.pairsFailed) throw *opened.pairsFailed;
  if (opened.tablesFailed) throw *opened.tablesFailed;
  if (!opened.misfits.empty()) throw misfitError(*p.edition, opened.misfits);
  s.itemCount = p.store.itemCount;

  // Until the main screen reads afresh, the texts are those of the last name.
  addClosingNamePrefixRow(p.store, s.currentItem, s.itemText);
  s.nameBoxText = p.store.tables.namePrefixes.back().key;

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
