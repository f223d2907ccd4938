#pragma once
// What the page tests share: the colour check, and a Program ready for the help screens
// without any database behind it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/scripted_console.hpp"
#include "run/program.hpp"

namespace kvmr::test {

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
