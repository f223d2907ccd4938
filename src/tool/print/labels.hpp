#pragma once
// Mailing labels: one per item, its name, address lines and location line, on the sheets
// of self-adhesive labels sold for printers.

#include <string>
#include <vector>

#include "tool/edition/edition_items.hpp"
#include "tool/print/progress.hpp"

namespace kvmr::tool {

// A sheet of labels; every length in points, the origin at the page's top left.
struct LabelSheet {
  const char* name;
  double pageWidth, pageHeight;
  int columns, rows;
  double left, top;      // the first label's top left corner
  double across, down;   // from one label's corner to the next one's
  double width, height;  // of one label
  int perSheet() const { return columns * rows; }
};

// The sheets by name (letter-30, a4-21, a4-24), or null.
const LabelSheet* findLabelSheet(const std::string& name);
// Their names, for a usage message: "letter-30, a4-21 or a4-24".
std::string labelSheetNames();

// The lines a label shows: the item's first block (name, address lines, location line), an
// organisation line without its "(ORG)".
std::vector<std::string> labelLines(const EditionItem& item);

// The labels of `items` in the order given, the first on label `start` (1..perSheet) of the
// first sheet. A line too long for its label is set smaller, down to a floor, and then cut;
// lines too many are left out from the address lines above the location line; each is told
// in `cuts`. Returns the PDF's bytes.
std::string printLabels(const std::vector<const EditionItem*>& items, const LabelSheet& sheet,
                        int start, const std::string& made, std::vector<std::string>& cuts,
                        Progress& progress);

}  // namespace kvmr::tool
