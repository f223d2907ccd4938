#include "tool/print/labels.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "text/ascii.hpp"
#include "text/cp437.hpp"
#include "tool/edition/item_lines.hpp"
#include "tool/edition/reading_name.hpp"
#include "tool/print/pdf.hpp"
#include "tool/support/arguments.hpp"
#include "tool/support/failure.hpp"

namespace kvmr::tool {

namespace {

constexpr double in = kPointsPerInch, mm = kPointsPerMm;
constexpr double kLetterWidth = 8.5 * in, kLetterHeight = 11 * in;
constexpr double kA4Width = 210 * mm, kA4Height = 297 * mm;

struct KnownSheet {
  const char* name;
  const char* products;  // the numbers on the boxes such sheets are sold in, blank-separated
  const char* what;
  double pageWidth, pageHeight;
  int columns, rows;
  double left, top, across, down, width, height;
};

// As their makers publish them. The edge-to-edge A4 sheets have no margin across and their
// rows fill all but a fraction of a millimetre of the page's height, which is shared above
// and below.
constexpr KnownSheet kSheets[] = {
    {"letter-30", "5160 5260 5960 8160", "US Letter, 3 x 10 labels of 2 5/8 x 1 in", kLetterWidth,
     kLetterHeight, 3, 10, 3.0 / 16 * in, 0.5 * in, 2.75 * in, 1 * in, 2.625 * in, 1 * in},
    {"letter-20", "5161 8161", "US Letter, 2 x 10 labels of 4 x 1 in", kLetterWidth, kLetterHeight,
     2, 10, 5.0 / 32 * in, 0.5 * in, 4.1875 * in, 1 * in, 4 * in, 1 * in},
    {"letter-14", "5162 8162", "US Letter, 2 x 7 labels of 4 x 1 1/3 in", kLetterWidth,
     kLetterHeight, 2, 7, 5.0 / 32 * in, (11 - 7 * 4.0 / 3) / 2 * in, 4.1875 * in, 4.0 / 3 * in,
     4 * in, 4.0 / 3 * in},
    {"letter-10", "5163 8163", "US Letter, 2 x 5 labels of 4 x 2 in", kLetterWidth, kLetterHeight,
     2, 5, 5.0 / 32 * in, 0.5 * in, 4.1875 * in, 2 * in, 4 * in, 2 * in},
    {"a4-21", "L7160 J8160", "A4, 3 x 7 labels of 63.5 x 38.1 mm", kA4Width, kA4Height, 3, 7,
     7.25 * mm, 15.15 * mm, 66 * mm, 38.1 * mm, 63.5 * mm, 38.1 * mm},
    {"a4-24", "L7159 J8159", "A4, 3 x 8 labels of 63.5 x 33.9 mm", kA4Width, kA4Height, 3, 8,
     7.25 * mm, 12.9 * mm, 66 * mm, 33.9 * mm, 63.5 * mm, 33.9 * mm},
    {"a4-14", "L7163 J8163", "A4, 2 x 7 labels of 99.1 x 38.1 mm", kA4Width, kA4Height, 2, 7,
     4.65 * mm, 15.15 * mm, 101.6 * mm, 38.1 * mm, 99.1 * mm, 38.1 * mm},
    {"a4-16", "L7162 J8162", "A4, 2 x 8 labels of 99.1 x 33.9 mm", kA4Width, kA4Height, 2, 8,
     4.65 * mm, 12.9 * mm, 101.6 * mm, 33.9 * mm, 99.1 * mm, 33.9 * mm},
    {"a4-21-edge", "", "A4, 3 x 7 labels of 70 x 42.3 mm, edge to edge across", kA4Width, kA4Height,
     3, 7, 0, (297 - 7 * 42.3) / 2 * mm, 70 * mm, 42.3 * mm, 70 * mm, 42.3 * mm},
    {"a4-24-edge", "", "A4, 3 x 8 labels of 70 x 37 mm, edge to edge across", kA4Width, kA4Height,
     3, 8, 0, (297 - 8 * 37.0) / 2 * mm, 70 * mm, 37 * mm, 70 * mm, 37 * mm},
};

LabelSheet sheetOf(const KnownSheet& k) {
  return {k.name, k.pageWidth, k.pageHeight, k.columns, k.rows,  k.left,
          k.top,  k.across,    k.down,       k.width,   k.height};
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Inside a label the text keeps clear of its edges, where a label's die cut may stray.
constexpr double kSideMargin = 0.1 * in;
constexpr double kTopMargin = 0.06 * in;
constexpr double kLargest = 10, kFloor = 6.5, kStep = 0.5;

struct SetLine {
  std::string text;
  bool bold = false;
  bool continued = false;  // the rest of a line wrapped, set in from the left
  bool cut = false;        // a word wider than the label
};

struct Fitted {
  std::vector<SetLine> lines;
  double size = kLargest;
  double lineHeight = 0;
  double height = 0;
};

Font lineFont(bool bold, double size) { return Font{size, bold, false}; }
double continuedIndent(double size) { return 0.8 * size; }

std::vector<std::string> wordsOf(const std::string& line) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < line.size()) {
    const size_t end = std::min(line.find(' ', at), line.size());
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// The label's lines at `size`, each wrapped at its word ends into `width`.
Fitted wrapAt(Pdf& pdf, const std::vector<std::string>& lines, double size, double width,
              bool boldName) {
  Fitted f;
  f.size = size;
  f.lineHeight = pdf.measure("Ag", lineFont(true, size)).height;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Font font = lineFont(i == 0 && boldName, size);
    const std::vector<std::string> words = wordsOf(lines[i]);
    if (words.empty()) continue;
    std::string current = words[0];
    bool continued = false;
    auto room = [&] { return width - (continued ? continuedIndent(size) : 0); };
    auto flush = [&] {
      f.lines.push_back({current, font.bold, continued, pdf.measure(current, font).width > room()});
      continued = true;
    };
    for (size_t w = 1; w < words.size(); ++w) {
      const std::string longer = current + " " + words[w];
      if (pdf.measure(longer, font).width <= room()) {
        current = longer;
      } else {
        flush();
        current = words[w];
      }
    }
    flush();
  }
  f.height = f.lineHeight * static_cast<double>(f.lines.size());
  return f;
}

// The largest size, down to the floor, at which the lines wrapped fit; then the address
// lines just above the location line give way, so that the name and the place the post
// goes to stay; a word still too wide is cut.
Fitted fitLabel(Pdf& pdf, std::vector<std::string> lines, double width, double height,
                const std::string& who, std::vector<std::string>& notes, double largest = kLargest,
                bool boldName = true) {
  for (;;) {
    Fitted f;
    for (double size = largest; size >= kFloor; size -= kStep) {
      f = wrapAt(pdf, lines, size, width, boldName);
      if (f.height <= height) break;
    }
    if (f.height <= height || lines.size() <= 1) {
      for (const auto& l : f.lines)
        if (l.cut) notes.push_back(who + ": the line \"" + l.text + "\" cut at the label's edge");
      return f;
    }
    const size_t drop = lines.size() >= 3 ? lines.size() - 2 : lines.size() - 1;
    notes.push_back(who + ": the line \"" + lines[drop] + "\" left out");
    lines.erase(lines.begin() + static_cast<long>(drop));
  }
}

// Sets `f` in the room from left, top to right, bottom, its lines in the room's middle
// from top to bottom when `middle`, else from its top.
void setLines(Pdf& pdf, const Fitted& f, double left, double top, double right, double bottom,
              bool middle) {
  double lineY = middle ? top + (bottom - top - f.height) / 2 : top;
  for (const SetLine& l : f.lines) {
    const double indent = l.continued ? continuedIndent(f.size) : 0;
    pdf.draw(left + indent, lineY, l.text, lineFont(l.bold, f.size), Fit::kCut,
             right - left - indent);
    lineY += f.lineHeight;
  }
}

// A length of the custom sheet's words: a number, in the unit `unit` points.
double length(const std::string& text, double unit, const std::string& what) {
  size_t used = 0;
  double v = 0;
  try {
    v = std::stod(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != text.size() || !std::isfinite(v) || v < 0 || text[0] == '+')
    throw UsageError(what + " takes lengths in mm (or in inches, ending in \"in\"), not " + text);
  return v * unit;
}

// "AxB" (or "A,B") as two lengths.
std::pair<double, double> pair(const std::string& text, char between, double unit,
                               const std::string& what) {
  const size_t x = text.find(between);
  if (x == std::string::npos)
    throw UsageError(what + " takes two lengths, as 66" + between + "38.1, not " + text);
  return {length(text.substr(0, x), unit, what), length(text.substr(x + 1), unit, what)};
}

}  // namespace

std::optional<LabelSheet> findLabelSheet(const std::string& name) {
  const std::string asked = upper(name);
  for (const auto& s : kSheets) {
    if (asked == upper(s.name)) return sheetOf(s);
    for (const auto& product : wordsOf(s.products))
      if (asked == product) return sheetOf(s);
  }
  return std::nullopt;
}

std::string labelSheetNames() {
  std::string names;
  const size_t n = std::size(kSheets);
  for (size_t i = 0; i < n; ++i)
    names += std::string(i == 0 ? "" : i + 1 == n ? " or " : ", ") + kSheets[i].name;
  return names;
}

LabelSheet customLabelSheet(const std::string& size, const std::string* pitch,
                            const std::string* margins, double paperWidth, double paperHeight) {
  const size_t at = size.find('@');
  if (at == std::string::npos)
    throw UsageError("--labels takes a sheet's name or WIDTHxHEIGHT@COLUMNSxROWS, not " + size);
  std::string label = size.substr(0, at);
  double unit = mm;
  if (label.size() > 2 && label.compare(label.size() - 2, 2, "in") == 0) {
    unit = in;
    label.resize(label.size() - 2);
  }
  LabelSheet s;
  s.name = size;
  s.pageWidth = paperWidth;
  s.pageHeight = paperHeight;
  std::tie(s.width, s.height) = pair(label, 'x', unit, "--labels");
  const std::string grid = size.substr(at + 1);
  const size_t x = grid.find('x');
  try {
    size_t used = 0;
    s.columns = std::stoi(grid.substr(0, x), &used);
    if (x == std::string::npos || used != x) s.columns = 0;
    s.rows = std::stoi(grid.substr(x + 1), &used);
    if (used != grid.size() - x - 1) s.rows = 0;
  } catch (const std::exception&) {
    s.columns = s.rows = 0;
  }
  if (s.columns < 1 || s.rows < 1 || s.columns > 20 || s.rows > 50 || !std::isdigit(grid[0]))
    throw UsageError("--labels takes COLUMNSxROWS after its @, as 3x7, not " + grid);
  if (s.width <= 0 || s.height <= 0) throw UsageError("--labels takes labels of some size");
  s.across = s.width;
  s.down = s.height;
  if (pitch) std::tie(s.across, s.down) = pair(*pitch, 'x', unit, "--pitch");
  if (s.across < s.width || s.down < s.height)
    throw UsageError("--pitch " + *pitch + " would set the labels over each other");
  const double wide = (s.columns - 1) * s.across + s.width;
  const double tall = (s.rows - 1) * s.down + s.height;
  s.left = (paperWidth - wide) / 2;
  s.top = (paperHeight - tall) / 2;
  if (margins) std::tie(s.left, s.top) = pair(*margins, ',', unit, "--margins");
  // A hundredth of a millimetre of slack, for sizes rounded as the makers print them.
  const double slack = 0.01 * mm;
  if (s.left + wide > paperWidth + slack || s.top + tall > paperHeight + slack)
    throw UsageError("the labels of " + size + " do not fit on the paper");
  return s;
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
                        const LabelPrint& how, const std::string& made,
                        std::vector<std::string>& notes, Progress& progress) {
  Pdf pdf(sheet.pageWidth, sheet.pageHeight, "Labels", made);
  const double safe = kSafeMarginMm * mm;
  bool clipped = false;
  auto labelAt = [&](int slot) {
    return std::pair(sheet.left + how.offsetX + (slot % sheet.columns) * sheet.across,
                     sheet.top + how.offsetY + (slot / sheet.columns) * sheet.down);
  };
  auto outlines = [&] {
    if (!how.outline) return;
    for (int slot = 0; slot < sheet.perSheet(); ++slot) {
      const auto [x, y] = labelAt(slot);
      pdf.frame(x, y, sheet.width, sheet.height, 0.3);
    }
  };
  const int total =
      (how.start - 1 + static_cast<int>(items.size()) + sheet.perSheet() - 1) / sheet.perSheet();
  int slot = how.start - 1;
  outlines();
  for (const EditionItem* item : items) {
    if (slot == sheet.perSheet()) {
      pdf.endPage();
      progress.pages(pdf.pagesEnded(), total);
      outlines();
      slot = 0;
    }
    const auto [x, y] = labelAt(slot);
    // The text's room: the label less its own margins, and never nearer the paper's edge
    // than most printers can print.
    const double left = std::max(x + kSideMargin, safe);
    const double right = std::min(x + sheet.width - kSideMargin, sheet.pageWidth - safe);
    const double top = std::max(y + kTopMargin, safe);
    const double bottom = std::min(y + sheet.height - kTopMargin, sheet.pageHeight - safe);
    if (left > x + kSideMargin || right < x + sheet.width - kSideMargin || top > y + kTopMargin ||
        bottom < y + sheet.height - kTopMargin)
      clipped = true;
    if (right - left < 0.5 * in || bottom - top < 0.25 * in)
      throw Failure("the labels of " + sheet.name + " stand too near the paper's edge (" +
                    "or off it) to print on");
    const std::string who = "item " + std::to_string(item->number) + " (" + item->name + ")";
    const std::vector<std::string> lines = labelLines(*item);
    // A label that can reach no one is still printed where it was asked for, but told.
    if (lines.size() < 2) notes.push_back(who + ": no address; its label holds the name alone");
    const Fitted f = fitLabel(pdf, lines, right - left, bottom - top, who, notes);
    // The lines stand in the middle of the label's room, top to bottom.
    setLines(pdf, f, left, top, right, bottom, true);
    ++slot;
  }
  pdf.endPage();
  progress.done(pdf.pagesEnded());
  if (clipped)
    notes.insert(notes.begin(), sheet.name + ": the text of its labels would come nearer than " +
                                    std::to_string(static_cast<int>(kSafeMarginMm)) +
                                    " mm to the paper's edge, where most printers cannot "
                                    "print; it is kept that far in");
  return pdf.finish();
}

const EnvelopeSize* findEnvelope(const std::string& name) {
  static const EnvelopeSize kEnvelopes[] = {
      {"dl", 220 * mm, 110 * mm},
      {"c5", 229 * mm, 162 * mm},
      {"10", 9.5 * in, 4.125 * in},
  };
  const std::string asked = upper(name);
  for (const auto& e : kEnvelopes)
    if (asked == upper(e.name)) return &e;
  return nullptr;
}

std::vector<std::string> returnAddress(const std::string& bytes, const std::string& name) {
  constexpr size_t kMostLines = 6;
  std::vector<std::string> lines(1);
  for (size_t at = 0; at < bytes.size();) {
    const Utf8Character c = decodeUtf8(std::string_view(bytes).substr(at));
    if (c.status != Utf8Character::kWhole)
      throw Failure(name + ": not UTF-8 text at byte " + std::to_string(at + 1) +
                    "; no envelope printed");
    if (c.code == '\n') {
      lines.emplace_back();
    } else if (c.code == '\t') {
      lines.back() += ' ';
    } else if (c.code == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') {
      // a line ended as some systems end them
    } else if (c.code < 0x20 || c.code == 0x7f || (c.code >= 0x80 && c.code < 0xa0)) {
      throw Failure(name + ": a control character at byte " + std::to_string(at + 1) +
                    "; no envelope printed");
    } else {
      lines.back().append(bytes, at, c.length);
    }
    at += c.length;
  }
  for (auto& l : lines) l = trimmed(l, " ");
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  while (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
  if (lines.empty()) throw Failure(name + ": holds no return address; no envelope printed");
  if (lines.size() > kMostLines)
    throw Failure(name + ": a return address of " + std::to_string(lines.size()) +
                  " lines; an envelope takes " + std::to_string(kMostLines) + " at most");
  return lines;
}

std::string printEnvelopes(const std::vector<const EditionItem*>& items,
                           const EnvelopeSize& envelope, const std::vector<std::string>& from,
                           const std::string& made, std::vector<std::string>& notes,
                           Progress& progress) {
  Pdf pdf(envelope.width, envelope.height, "Envelopes", made);
  // The return address in the top left corner, clear of the printers' margin; the address
  // where the post looks for it: from a little right of the middle, below the middle.
  const double edge = 12 * mm;
  const double fromRight = envelope.width * 0.45, fromBottom = envelope.height * 0.4;
  const double toLeft = envelope.width * 0.42, toTop = envelope.height * 0.45;
  const double toRight = envelope.width - edge, toBottom = envelope.height - edge;
  std::vector<std::string> told;
  const Fitted back = fitLabel(pdf, from, fromRight - edge, fromBottom - edge, "the return address",
                               told, 9, false);
  notes.insert(notes.end(), told.begin(), told.end());
  int drawn = 0;
  for (const EditionItem* item : items) {
    if (drawn > 0) {
      pdf.endPage();
      progress.pages(pdf.pagesEnded(), static_cast<int>(items.size()));
    }
    setLines(pdf, back, edge, edge, fromRight, fromBottom, false);
    const std::string who = "item " + std::to_string(item->number) + " (" + item->name + ")";
    const std::vector<std::string> lines = labelLines(*item);
    if (lines.size() < 2) notes.push_back(who + ": no address; its envelope holds the name alone");
    const Fitted f = fitLabel(pdf, lines, toRight - toLeft, toBottom - toTop, who, notes, 12);
    setLines(pdf, f, toLeft, toTop, toRight, toBottom, false);
    ++drawn;
  }
  pdf.endPage();
  progress.done(pdf.pagesEnded());
  return pdf.finish();
}

}  // namespace kvmr::tool
