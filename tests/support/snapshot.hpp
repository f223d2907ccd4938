#pragma once
// Screen snapshots: one text line per row (CP437 shown as UTF-8, ending in '|').

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/screen.hpp"

namespace kvmr::test {

// Checks rows first..first+expected.size()-1 against `expected` (each without the '|',
// padded with blanks to 80 columns). On failure prints the actual rows, ready to paste.
::testing::AssertionResult rowsAre(const Screen& screen, int first,
                                   const std::vector<std::string>& expected);
// The text of columns [from, to] of a row, CP437 shown as UTF-8.
std::string cells(const Screen& screen, int row, int from, int to);
// Row `row` of a presented screen (Screen::toText), as Screen::rowText gives it.
std::string presentedRow(const std::string& screenText, int row);

// A golden screen, tests/screens/NAME.txt: the 25 rows a screen shows, one line each, CP437
// shown as UTF-8, trailing blanks left out.
std::vector<std::string> goldenRows(const std::string& name);
// The rows as Screen::toText gives a presented screen.
std::string screenText(const std::vector<std::string>& rows);
// The whole screen against golden screen NAME; on failure the rows that differ and the
// screen's rows, ready to paste into the file.
::testing::AssertionResult showsGolden(const Screen& screen, const std::string& name);
// The screen with the text rows of the main screen's four boxes blanked (columns 32 to 77),
// to compare what the frames and the legend around them show.
Screen withoutBoxContents(const Screen& screen);

}  // namespace kvmr::test
