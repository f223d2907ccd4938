/*
 * Runs wrapWords over a table of texts and widths, and compares both the lines it makes and its
 * list of cut words with the expected ones.
 */
#include "text/wrap.hpp"

#include <gtest/gtest.h>

namespace kvmr {
namespace {

struct WrapCase {
  const char* text;
  std::size_t width;
  LongWord longWord;
  std::vector<std::string> lines;
  // Holds a word as it stands after cutting, not what was lost: at width 4 with kCut, abcdefghij
  // is listed as abcd.
  std::vector<std::string> cut;
};

TEST(WrapWords, BreaksAtBlanksAndTreatsLongWordsAsAsked) {
  const WrapCase cases[] = {
      {"", 10, LongWord::kSplit, {}, {}},
      {"one two three", 7, LongWord::kSplit, {"one two", "three"}, {}},
      {"one  two   three", 20, LongWord::kSplit, {"one two three"}, {}},
      {"abcdefghij xy", 4, LongWord::kSplit, {"abcd", "efgh", "ij", "xy"}, {}},
      {"ab abcdefghij xy", 4, LongWord::kSplit, {"ab", "abcd", "efgh", "ij", "xy"}, {}},
      {"abcdefgh", 4, LongWord::kSplit, {"abcd", "efgh"}, {}},
      {"ab abcdefghij xy", 4, LongWord::kCut, {"ab", "abcd", "xy"}, {"abcd"}},
      {"exactly", 7, LongWord::kCut, {"exactly"}, {}},
  };
  for (const auto& c : cases) {
    const Wrapped w = wrapWords(c.text, c.width, c.longWord);
    EXPECT_EQ(w.wrappedLines, c.lines) << '"' << c.text << "\" at " << c.width;
    EXPECT_EQ(w.cut, c.cut) << '"' << c.text << "\" at " << c.width;
    // Checked apart from the table, so a row that expects too long a line fails too.
    for (const auto& line : w.wrappedLines) EXPECT_LE(line.size(), c.width);
  }
}

}  // namespace
}  // namespace kvmr
