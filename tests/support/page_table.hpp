#pragma once
// Pages as their tables give them (row, column, text), turned into the rows a screen shows,
// and a Program ready for the help screens without any database behind it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/scripted_console.hpp"
#include "run/program.hpp"

namespace kvmr::test {

struct PageRow {
  int row;
  int column;
  std::string text;
};

// The 25 rows of a page: each text at its column with blanks before it; rows not listed are
// blank. Texts are plain ASCII, so bytes and columns agree.
inline std::vector<std::string> pageRows(const std::vector<PageRow>& rows) {
  std::vector<std::string> out(25);
  for (const PageRow& r : rows) {
    std::string& line = out[static_cast<size_t>(r.row - 1)];
    const size_t from = static_cast<size_t>(r.column - 1);
    line.resize(std::max(line.size(), from + r.text.size()), ' ');
    line.replace(from, r.text.size(), r.text);
  }
  return out;
}

inline std::vector<PageRow> operator+(std::vector<PageRow> a, const std::vector<PageRow>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The waits as every page shows them.
inline const PageRow kContinueRow{23, 7, "Press any key to continue..."};
inline const PageRow kReturnRow{24, 15, "Press any key to return to the previous screen..."};

// True when every cell that is not blank was written in `colour`.
inline ::testing::AssertionResult textIsAllIn(const Screen& screen, int colour) {
  const char want = colourLetter(colour);
  for (int r = 1; r <= kRows; ++r) {
    const std::string colours = screen.rowColours(r);
    for (size_t c = 0; c < colours.size(); ++c)
      if (colours[c] != '.' && colours[c] != want)
        return ::testing::AssertionFailure() << "row " << r << " column " << c + 1 << " is '"
                                             << colours[c] << "', not '" << want << "':\n"
                                             << colours;
  }
  return ::testing::AssertionSuccess();
}

// A Program as the help menu finds it: the normal colours in force, but no database opened.
struct HelpHarness {
  HelpHarness() { p.screen.setColour(kNormalColour); }
  ScriptedConsole console;
  Program p{console};
};

}  // namespace kvmr::test
