#pragma once
// The one way an edition is opened, by the browser and the edition tool alike. The order is
// the same for both: the folder's commit state, the database files (each by its name in the
// folder held), the tables loaded, then the tables compared with the files; where they do not
// belong and the stamp shows that a build put a new edition in place since the tables were
// read, the tables are read again and all of it done again. What the readers differ in is
// said by their rules: how deep the stamp is compared, how often the tables may be read
// again, whether a data file too long to address is refused at once or reported.

#include <optional>
#include <string>
#include <vector>

#include "store/carried_edition.hpp"
#include "store/carried_folder.hpp"
#include "store/edition_folder.hpp"
#include "store/errors.hpp"
#include "store/stamp.hpp"
#include "store/store.hpp"

namespace kvmr {

struct OpeningRules {
  DataLimit dataLimit = DataLimit::kEnforced;
  // The database files' digests beside their sizes (nullptr: sizes only, as the browser's
  // start-up has them, which reads no file whole).
  FileDigest digestOf = nullptr;
  // How often the tables are read again when a build replaced the edition meanwhile.
  int rereads = 0;
};

// The browser: sizes only, the tables read again twice at most.
inline constexpr OpeningRules kBrowserOpening{DataLimit::kEnforced, nullptr, 2};

struct OpenedTables {
  std::optional<RuntimeError> pairsFailed;   // the pair table could not be loaded
  std::optional<RuntimeError> tablesFailed;  // nor the index tables (they are then empty)
  // Where carried tables do not belong to the files: their rows, counts and sizes, their
  // stamp, a few rows read against their items; empty when they do.
  std::vector<std::string> misfits;
  // Misfits while the stamp changed, after every reading again the rules allow: the edition
  // was replaced while it was being read.
  bool replaced = false;
};

// The tables to read the edition in `folder` with: those it carries, read into `out`, else
// `builtIn`. A RuntimeError at kAtLoadTables when carried ones cannot be read.
const CarriedEdition& editionTables(const EditionFolder& folder, CarriedFolder& out,
                                    const CarriedEdition& builtIn = embeddedEdition());

// Opens the edition of `folder` into `store` with the tables `tables` (carried ones read again
// into `rereadInto` when the rules allow it). A RuntimeError at kAtOpenDatabase when the files
// cannot be opened, hold more than an edition can, or the edition is being replaced or was
// cut off; everything else is told in what is returned.
OpenedTables openEdition(const EditionFolder& folder, const CarriedEdition& tables, Store& store,
                         const OpeningRules& rules, CarriedFolder* rereadInto = nullptr);

// Closes the name-prefix table with a row of the whole last name at the last position, as
// NAME mode's finds need: the item that name is read from is `item`, its text `text`.
void addClosingNamePrefixRow(Store& store, int& item, std::string& text);

}  // namespace kvmr
