#pragma once
// A PDF as poppler-utils read it back: its pages, its words with their boxes, its fonts.

#include <string>
#include <vector>

namespace kvmr::test {

// Whether pdfinfo, pdftotext and pdffonts are there to read PDFs with.
bool havePoppler();

struct PdfWord {
  int page = 0;                                   // from 1
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // points from the page's top left
  std::string text;                               // UTF-8
};

int pdfPageCount(const std::string& path);
// The words of every page, in pdftotext's reading order.
std::vector<PdfWord> pdfWords(const std::string& path);
// The text of one page (from 1) in the order it was drawn (pdftotext -raw), one line of
// the page to a line.
std::vector<std::string> pdfPageLines(const std::string& path, int page);
// pdfPageLines of every page, from one reading of the file: [0] is page 1's.
std::vector<std::vector<std::string>> pdfAllPageLines(const std::string& path);
// Each font as pdffonts lists it: its name and whether it is embedded.
struct PdfFont {
  std::string name;
  bool embedded = false;
};
std::vector<PdfFont> pdfFonts(const std::string& path);
// The standard output of a shell command.
std::string commandOutput(const std::string& command);

}  // namespace kvmr::test
