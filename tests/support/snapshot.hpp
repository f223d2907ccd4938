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

}  // namespace kvmr::test
