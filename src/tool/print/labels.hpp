#pragma once
// Mailing labels: one per item, its name, address lines and location line, on the sheets
// of self-adhesive labels sold for printers.

#include <optional>
#include <string>
#include <vector>

#include "tool/edition/edition_items.hpp"
#include "tool/print/progress.hpp"

namespace kvmr::tool {

// A sheet of labels; every length in points, the origin at the page's top left.
struct LabelSheet {
  std::string name;
  double pageWidth = 0, pageHeight = 0;
  int columns = 0, rows = 0;
  double left = 0, top = 0;      // the first label's top left corner
  double across = 0, down = 0;   // from one label's corner to the next one's
  double width = 0, height = 0;  // of one label
  int perSheet() const { return columns * rows; }
};

// The sheets by name (letter-30, a4-21, ...) or by a product number printed on their box
// (5160, L7160, ...), any case; nothing for another.
std::optional<LabelSheet> findLabelSheet(const std::string& name);
// The sheets' names, for a usage message: "letter-30, letter-20, ... or a4-24-edge".
std::string labelSheetNames();

// A sheet of any other labels: `size` "WIDTHxHEIGHT@COLUMNSxROWS" ("63.5x38.1@3x7", in mm,
// or "2.625x1in@3x10"), `pitch` "ACROSSxDOWN" (the labels' own size when null), `margins`
// "LEFT,TOP" (the labels centred on the paper when null), both in the size's unit, on a
// paper of `paperWidth` x `paperHeight` points. Throws UsageError for words that do not
// make a sheet whose labels stand on the paper apart from each other.
LabelSheet customLabelSheet(const std::string& size, const std::string* pitch,
                            const std::string* margins, double paperWidth, double paperHeight);

// How the labels are set on their sheet.
struct LabelPrint {
  int start = 1;                    // the label (1..perSheet) of the first sheet to begin on
  double offsetX = 0, offsetY = 0;  // every label moved by these points, for a printer's drift
  bool outline = false;             // each label's edges drawn
};

// The text set nearer to the paper's edge than this would be lost in most printers' margin.
inline constexpr double kSafeMarginMm = 4;

// The lines a label shows: the item's first block (name, address lines, location line), an
// organisation line without its "(ORG)".
std::vector<std::string> labelLines(const EditionItem& item);

// The labels of `items` in the order given. The lines of a label are wrapped at their word
// ends before they are set smaller, all alike, down to a floor; then lines too many are left
// out from the address lines above the location line, and a word too wide is cut; each is
// told in `notes`, as is a sheet whose labels come nearer the paper's edge than the safe
// margin, which the text keeps anyway. Returns the PDF's bytes.
std::string printLabels(const std::vector<const EditionItem*>& items, const LabelSheet& sheet,
                        const LabelPrint& how, const std::string& made,
                        std::vector<std::string>& notes, Progress& progress);

// An envelope, printed on a page of its size lying on its long side.
struct EnvelopeSize {
  const char* name;
  double width, height;  // points, the long side across
};
// The envelopes by name (dl, c5, 10), any case; null for another.
const EnvelopeSize* findEnvelope(const std::string& name);

// The lines of a return address file: UTF-8 text, one line of the address a line, blank
// lines at its ends dropped, a tab read as a blank. Throws Failure, naming `name`, for a file
// without an address, with more than 6 lines, or with bytes that are no text.
std::vector<std::string> returnAddress(const std::string& bytes, const std::string& name);

// An envelope for each of `items` in the order given: the return address `from` at its top
// left, the item's address where the post reads it, right of the middle and below it; both
// set as a label's lines are, and what does not fit told in `notes`. Returns the PDF's bytes.
std::string printEnvelopes(const std::vector<const EditionItem*>& items,
                           const EnvelopeSize& envelope, const std::vector<std::string>& from,
                           const std::string& made, std::vector<std::string>& notes,
                           Progress& progress);

}  // namespace kvmr::tool
