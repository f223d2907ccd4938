#include "store/open_edition.hpp"

#include "store/expansion.hpp"

namespace kvmr {

const CarriedEdition& editionTables(const EditionFolder& folder, CarriedFolder& out,
                                    const CarriedEdition& builtIn) {
  if (!carriesTables(folder)) return builtIn;
  readCarriedFolder(folder, out);
  return out.edition;
}

namespace {

std::vector<std::string> misfitsOf(const CarriedEdition& tables, Store& store,
                                   FileDigest digestOf) {
  std::vector<std::string> misfits = carriedTableProblems(tables, store);
  for (auto& p : stampProblems(tables, store.files, digestOf)) misfits.push_back(std::move(p));
  if (misfits.empty()) misfits = carriedRowProblems(tables, store);
  return misfits;
}

}  // namespace

OpenedTables openEdition(const EditionFolder& folder, const CarriedEdition& tables, Store& store,
                         const OpeningRules& rules, CarriedFolder* rereadInto) {
  for (int attempt = 0;; ++attempt) {
    OpenedTables opened;
    openStore(store, folder, kDatabaseName, rules.dataLimit);
    // An edition half replaced is said to be so before anything of its files is.
    requireWholeEdition(folder);
    try {
      loadPairTable(store, tables);
    } catch (const RuntimeError& error) {
      opened.pairsFailed = error;
    }
    try {
      loadIndexTables(store, tables);
    } catch (const RuntimeError& error) {
      opened.tablesFailed = error;
      store.tables = Tables{};
    }
    if (!tables.folder) return opened;
    opened.misfits = misfitsOf(tables, store, rules.digestOf);
    if (opened.misfits.empty()) return opened;
    // The files opened must be those the tables were made with. A build that finished
    // between the reading of the tables and the opening of the files gave new files to old
    // tables, and a new stamp: that is no damage.
    requireWholeEdition(folder);
    if (!stampChangedSince(*tables.folder)) return opened;
    if (attempt == rules.rereads || !rereadInto || rereadInto != tables.folder) {
      opened.replaced = true;
      return opened;
    }
    readCarriedFolder(rereadInto->folder, *rereadInto);
  }
}

void addClosingNamePrefixRow(Store& store, int& item, std::string& text) {
  const int last = store.itemCount;
  // An edition without items reads record 1, which fails as reading its item would.
  int k = store.files.readNamePointer(last < 1 ? 1 : last);
  if (k < 1 || k > last) k = 1;
  item = k;
  readItemText(store, k, text);
  store.tables.namePrefixes.push_back({extractName(text), last});
}

}  // namespace kvmr
