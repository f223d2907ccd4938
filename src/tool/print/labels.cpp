#include "tool/print/labels.hpp"

#include <algorithm>

#include "tool/edition/item_lines.hpp"
#include "tool/edition/reading_name.hpp"
#include "tool/print/pdf.hpp"

namespace kvmr::tool {

namespace {

constexpr double kLetterWidth = 8.5 * kPointsPerInch, kLetterHeight = 11 * kPointsPerInch;
constexpr double kA4Width = 210 * kPointsPerMm, kA4Height = 297 * kPointsPerMm;
constexpr double in = kPointsPerInch, mm = kPointsPerMm;

// The A4 sheets have no margin across and their rows fill all but a fraction of a
// millimetre of the page's height (7 x 42.3 mm and 8 x 37 mm of 297 mm): the rows stand in
// the middle of the page, which is where the labels are.
constexpr LabelSheet kSheets[] = {
    {"letter-30", kLetterWidth, kLetterHeight, 3, 10, 3.0 / 16 * in, 0.5 * in, 2.75 * in, 1 * in,
     2.625 * in, 1 * in},
    {"a4-21", kA4Width, kA4Height, 3, 7, 0, (297 - 7 * 42.3) / 2 * mm, 70 * mm, 42.3 * mm, 70 * mm,
     42.3 * mm},
    {"a4-24", kA4Width, kA4Height, 3, 8, 0, (297 - 8 * 37.0) / 2 * mm, 70 * mm, 37 * mm, 70 * mm,
     37 * mm},
};

// Inside a label the text keeps clear of its edges, where a label's die cut may stray.
constexpr double kSideMargin = 0.1 * in;
constexpr double kTopMargin = 0.06 * in;
constexpr double kLargest = 10, kFloor = 6.5, kStep = 0.5;

struct Fitted {
  std::vector<std::string> lines;
  std::vector<double> sizes, heights;  // each line's own
  double height = 0;                   // of them all
};

Font lineFont(size_t line, double size) { return Font{size, line == 0, false}; }

// Each line at the largest size up to `most` at which it fits across, but not below the
// floor.
void sizeLines(Pdf& pdf, double most, double width, Fitted& f) {
  f.sizes.clear();
  f.heights.clear();
  f.height = 0;
  for (size_t i = 0; i < f.lines.size(); ++i) {
    double size = most;
    while (size - kStep >= kFloor && pdf.measure(f.lines[i], lineFont(i, size)).width > width)
      size -= kStep;
    f.sizes.push_back(size);
    f.heights.push_back(pdf.measure("Ag", lineFont(i, size)).height);
    f.height += f.heights.back();
  }
}

// A line too wide is set smaller on its own; lines too many together all smaller, down
// to the floor; then the address lines just above the location line give way first, so
// the name and the place the post goes to stay; a line still too wide is cut.
Fitted fitLabel(Pdf& pdf, std::vector<std::string> lines, double width, double height,
                const std::string& who, std::vector<std::string>& cuts) {
  Fitted f;
  f.lines = std::move(lines);
  for (double most = kLargest; most >= kFloor; most -= kStep) {
    sizeLines(pdf, most, width, f);
    if (f.height <= height) break;
  }
  while (f.height > height && f.lines.size() > 1) {
    const size_t drop = f.lines.size() >= 3 ? f.lines.size() - 2 : f.lines.size() - 1;
    cuts.push_back(who + ": the line \"" + f.lines[drop] + "\" left out");
    f.lines.erase(f.lines.begin() + static_cast<long>(drop));
    sizeLines(pdf, kFloor, width, f);
  }
  for (size_t i = 0; i < f.lines.size(); ++i)
    if (pdf.measure(f.lines[i], lineFont(i, f.sizes[i]), Fit::kCut, width).cut)
      cuts.push_back(who + ": the line \"" + f.lines[i] + "\" cut at the label's edge");
  return f;
}

}  // namespace

const LabelSheet* findLabelSheet(const std::string& name) {
  for (const auto& s : kSheets)
    if (name == s.name) return &s;
  return nullptr;
}

std::string labelSheetNames() {
  std::string names;
  const size_t n = std::size(kSheets);
  for (size_t i = 0; i < n; ++i)
    names += std::string(i == 0 ? "" : i + 1 == n ? " or " : ", ") + kSheets[i].name;
  return names;
}

std::vector<std::string> labelLines(const EditionItem& item) {
  std::vector<std::string> lines;
  for (const auto& line : item.lines) {
    if (line.empty()) break;  // the end of the first block
    // The post reads a name as its writer would: JOHN SMITH, not the SMITH/JOHN it is
    // filed by.
    if (lines.empty()) {
      lines.push_back(readingName(line));
      continue;
    }
    // An organisation goes on the envelope as its name, without the label that marks it.
    const LabelledLine l = splitLabel(line);
    const bool organisation = l.label == kOrganizationWord;
    lines.push_back(organisation ? l.value : line);
  }
  return lines;
}

std::string printLabels(const std::vector<const EditionItem*>& items, const LabelSheet& sheet,
                        int start, const std::string& made, std::vector<std::string>& cuts,
                        Progress& progress) {
  Pdf pdf(sheet.pageWidth, sheet.pageHeight, "Labels", made);
  const double width = sheet.width - 2 * kSideMargin;
  const double height = sheet.height - 2 * kTopMargin;
  int slot = start - 1;
  for (const EditionItem* item : items) {
    if (slot == sheet.perSheet()) {
      pdf.endPage();
      progress.pages(
          pdf.pagesEnded(),
          (start - 1 + static_cast<int>(items.size()) + sheet.perSheet() - 1) / sheet.perSheet());
      slot = 0;
    }
    const double x = sheet.left + (slot % sheet.columns) * sheet.across;
    const double y = sheet.top + (slot / sheet.columns) * sheet.down;
    const std::string who = "item " + std::to_string(item->number) + " (" + item->name + ")";
    const std::vector<std::string> lines = labelLines(*item);
    // A label that can reach no one is still printed where it was asked for, but told.
    if (lines.size() < 2) cuts.push_back(who + ": no address; its label holds the name alone");
    const Fitted f = fitLabel(pdf, lines, width, height, who, cuts);
    // The lines stand in the middle of the label, top to bottom.
    double lineY = y + (sheet.height - f.height) / 2;
    for (size_t i = 0; i < f.lines.size(); ++i) {
      pdf.draw(x + kSideMargin, lineY, f.lines[i], lineFont(i, f.sizes[i]), Fit::kCut, width);
      lineY += f.heights[i];
    }
    ++slot;
  }
  pdf.endPage();
  progress.done(pdf.pagesEnded());
  return pdf.finish();
}

}  // namespace kvmr::tool
