#pragma once
// The printed directory: a title page with the edition's day and counts, the entries in name
// order in two columns with their phones and keywords, an index of keywords and one of
// states, SCFs and countries giving the pages where their entries stand, and on every page
// a running head naming its first and last entry.

#include <string>
#include <vector>

#include "tool/edition/edition_items.hpp"
#include "tool/print/progress.hpp"

namespace kvmr::tool {

struct DirectoryPaper {
  const char* name;
  double width, height;  // points
};
// The papers by name (letter, a4), or null.
const DirectoryPaper* findDirectoryPaper(const std::string& name);

// `items` in the order they are printed (name order); `tables` for the index of places
// (the geo rows, in their order). `made` is the edition's day, YYYY-MM-DD, or empty for
// the first edition's; `selection` what the title page says of the items chosen, empty
// for the whole edition. Returns the PDF's bytes.
std::string printDirectory(const std::vector<const EditionItem*>& items, const Tables& tables,
                           const DirectoryPaper& paper, const std::string& made,
                           const std::string& selection, Progress& progress);

// "October 31, 1992" for "1992-10-31"; the first edition's day for an empty text.
std::string editionDay(const std::string& made);

}  // namespace kvmr::tool
