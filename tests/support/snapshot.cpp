#include "support/snapshot.hpp"

#include "text/cp437.hpp"

namespace kvmr::test {

namespace {
std::string pad(const std::string& utf8Row) {
  // Count code points, not bytes, to pad to 80 columns.
  size_t points = 0;
  for (unsigned char c : utf8Row)
    if ((c & 0xC0) != 0x80) ++points;
  return points < 80 ? utf8Row + std::string(80 - points, ' ') : utf8Row;
}
}  // namespace

::testing::AssertionResult rowsAre(const Screen& screen, int first,
                                   const std::vector<std::string>& expected) {
  bool same = true;
  std::string actual, diff;
  for (size_t i = 0; i < expected.size(); ++i) {
    const int row = first + static_cast<int>(i);
    const std::string got = screen.rowText(row);
    const std::string want = pad(expected[i]) + "|";
    actual += "      \"" + got.substr(0, got.size() - 1) + "\",\n";
    if (got != want) {
      same = false;
      diff += "  row " + std::to_string(row) + "\n    want: " + want + "\n    got:  " + got + "\n";
    }
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\n"
                                       << diff << "actual rows from " << first << ":\n"
                                       << actual;
}

std::string cells(const Screen& screen, int row, int from, int to) {
  std::string out;
  for (int c = from; c <= to; ++c) out += cp437ToUtf8(screen.at(row, c).ch);
  return out;
}

}  // namespace kvmr::test
