// The PDF's texts set from the glyphs pango made of each character once, against the same
// texts laid out by pango whole: the same boxes, the same spans, the same bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/pdf_text.hpp"
#include "tool/print/pdf.hpp"

namespace kvmr::tool {
namespace {

struct Case {
  const char* what;
  std::string text;
  Font font;
  Fit fit = Fit::kOneLine;
  double width = 0;
  bool right = false;
};

const Font kPlain{8.5, false, false};
const Font kBold{9.5, true, false};
const Font kItalic{7.5, false, true};

// Texts pango sets as the sum of their characters, and texts it does not: wrapped or cut,
// a tab, a combining accent, a soft hyphen, characters the font has no glyph for.
std::vector<Case> cases() {
  const std::string box =
      "\xe2\x96\x91\xe2\x96\x92\xe2\x94\x82\xe2\x95\xa1 \xe2\x98\xba\xe2\x99\xa5";
  const std::string latin =
      "\xc3\x87\xc3\xbc\xc3\xa9 \xc3\x85 \xc3\x9f\xce\x93\xcf\x80 \xe2\x88\x9e\xc2\xb1\xe2\x89\xa5";
  const std::string line = "THE NORTHEAST REGIONAL CONVENTION CALENDAR, SUITE 214B";
  return {
      {"a name in bold", "SMITH, JOHN", kBold},
      {"pairs a kerning font would set closer", "AV LT To Wa Yo", kPlain},
      {"what a ligature would join", "office fluff affine", kPlain},
      {"the code page's lines and signs", box, kPlain},
      {"accented and Greek letters", latin, kBold},
      {"keywords joined by a middle dot", "GAMES \xc2\xb7 SF-CLUB \xc2\xb7 BOOKS", kItalic},
      {"wrapped, with room to spare", line, kPlain, Fit::kWrap, 400},
      {"wrapped into lines", line, kPlain, Fit::kWrap, 90},
      {"cut, with room to spare", line, kPlain, Fit::kCut, 400, true},
      {"cut short", line, kPlain, Fit::kCut, 90, true},
      {"a tab", "A\tB", kPlain},
      {"a combining accent", "CAFE\xcc\x81", kPlain},
      {"a soft hyphen",
       "SCIENCE\xc2\xad"
       "FICTION",
       kPlain, Fit::kWrap, 40},
      {"characters of another script", "\xe6\x97\xa5\xe6\x9c\xac", kPlain},
      {"nothing", "", kPlain, Fit::kWrap, 100},
  };
}

std::string drawn(const Case& c, bool layOut, TextBox& box) {
  Pdf pdf(612, 792, "Test", "2027-01-04");
  if (layOut) pdf.layOutEveryText();
  // Measured first, as the directory measures what it draws.
  pdf.measure(c.text, c.font, c.fit, c.width, 10);
  box = pdf.draw(72.3, 100.7, c.text, c.font, c.fit, c.width, 10, c.right);
  pdf.endPage();
  return pdf.finish();
}

TEST(Pdf, TextsSetFromTheirCharactersAreTheTextsPangoLaysOut) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    TextBox quick, laidOut;
    const std::string a = drawn(c, false, quick), b = drawn(c, true, laidOut);
    EXPECT_EQ(quick.width, laidOut.width);
    EXPECT_EQ(quick.height, laidOut.height);
    EXPECT_EQ(quick.cut, laidOut.cut);
    EXPECT_TRUE(a == b) << "the PDFs differ";
  }
}

// A text's width right at the width it is given, and a hair either side: the quick way must
// decide as pango does whether it stays on one line.
TEST(Pdf, AtItsWidthATextStaysOnOneLineOrWrapsAsPangoDecides) {
  Pdf quick(612, 792, "Test", ""), laidOut(612, 792, "Test", "");
  laidOut.layOutEveryText();
  const std::string text = "ROCKET QUEST \xc2\xb7 DRAGON-PRESS";
  const double w = quick.measure(text, kPlain).width;
  for (Fit fit : {Fit::kWrap, Fit::kCut}) {
    for (double width : {w - 0.01, w, w + 0.01}) {
      SCOPED_TRACE(width - w);
      const TextBox a = quick.measure(text, kPlain, fit, width, 10);
      const TextBox b = laidOut.measure(text, kPlain, fit, width, 10);
      EXPECT_EQ(a.width, b.width);
      EXPECT_EQ(a.height, b.height);
      EXPECT_EQ(a.cut, b.cut);
    }
  }
}

TEST(Pdf, ASpanAcrossATextIsWherePangoPutsIt) {
  Pdf quick(612, 792, "Test", ""), laidOut(612, 792, "Test", "");
  laidOut.layOutEveryText();
  // Page numbers with an en dash between: spans by bytes, inside and after characters of
  // more than one byte.
  const std::string text =
      "NY (1665) 2\xe2\x80\x93"
      "3, 8, 11\xe2\x80\x93"
      "13";
  for (auto [from, to] : std::vector<std::pair<size_t, size_t>>{
           {0, 2}, {10, 11}, {10, 15}, {11, 14}, {17, 18}, {20, text.size()}}) {
    SCOPED_TRACE(std::to_string(from) + ".." + std::to_string(to));
    EXPECT_EQ(quick.spanAcross(text, kBold, from, to), laidOut.spanAcross(text, kBold, from, to));
  }
}

// The file as a reader takes it: every text reads back, line by line, wrapped and cut ones
// too, and the reader finds nothing amiss.
TEST(Pdf, WhatIsDrawnReadsBack) {
  if (!test::havePoppler()) GTEST_SKIP() << "poppler-utils (pdftotext) not installed";
  Pdf pdf(612, 792, "Test", "2027-01-04");
  const std::string wrapped = "THE NORTHEAST REGIONAL CONVENTION CALENDAR";
  pdf.measure(wrapped, kPlain, Fit::kWrap, 90, 10);
  pdf.draw(72, 72, wrapped, kPlain, Fit::kWrap, 90, 10);
  pdf.draw(72, 200, "SMITH, JOHN \xc2\xb7 GAMES-CLUB", kBold);
  // Glyphs whose numbers hold the bytes of a line end or a bracket.
  pdf.draw(72, 215, "O'BRIEN * (EF) \\ 10", kPlain);
  pdf.draw(72, 230, "A NAME TOO LONG FOR ITS PLACE", kPlain, Fit::kCut, 60);
  pdf.draw(300, 260, "ON THE RIGHT", kItalic, Fit::kCut, 200, 0, true);
  pdf.rule(72, 300, 500, 300);
  pdf.endPage();
  pdf.draw(72, 72, "PAGE TWO \xe2\x94\x82 \xc3\x87", kPlain);
  pdf.link(72, 72, 40, 10, 1);
  pdf.endPage();
  const std::string path = ::testing::TempDir() + "/reads_back.pdf";
  std::ofstream(path, std::ios::binary) << pdf.finish();
  EXPECT_EQ(test::commandOutput("pdftotext -raw " + path + " - 2>&1"),
            "THE NORTHEAST\nREGIONAL\nCONVENTION\nCALENDAR\nSMITH, JOHN \xc2\xb7 GAMES-CLUB\n"
            "O'BRIEN * (EF) \\ 10\n"
            "A NAME TO\xe2\x80\xa6\nON THE RIGHT\n\fPAGE TWO \xe2\x94\x82 \xc3\x87\n\f");
  EXPECT_EQ(test::pdfPageCount(path), 2);
}

}  // namespace
}  // namespace kvmr::tool
