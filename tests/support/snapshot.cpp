/*
 * Turns screen rows into UTF-8 text and compares them with rows written in a test or stored in a
 * golden file. The two checks differ in form: rowsAre pads the expected rows to full width, while
 * showsGolden trims the actual ones. Both gather every differing row before failing, so one run
 * shows the whole damage.
 */
#include "support/snapshot.hpp"

#include <fstream>

#include "text/cp437.hpp"

namespace kvmr::test {

namespace {
std::string pad(const std::string& utf8Row) {
  // Count code points, not bytes, to pad to 80 columns.
  size_t points = 0;
  // A UTF-8 continuation byte has the form 10xxxxxx and is skipped: a two-byte character adds 1 to
  // points, not 2.
  for (unsigned char c : utf8Row)
    if ((c & 0xC0) != 0x80) ++points;
  // A row of 80 or more characters is returned uncut, so an overlong expectation shows up as a
  // mismatch.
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
    // Every row is collected, matching or not, without its closing '|', as a quoted line that fits
    // the expected list.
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

// Both ends are included; from greater than to gives an empty string.
std::string cells(const Screen& screen, int row, int from, int to) {
  std::string out;
  for (int c = from; c <= to; ++c) out += cp437ToUtf8(screen.at(row, c).ch);
  return out;
}

std::string presentedRow(const std::string& screenText, int row) {
  size_t at = 0;
  for (int r = 1; r < row && at != std::string::npos; ++r) at = screenText.find('\n', at) + 1;
  return screenText.substr(at, screenText.find('\n', at) - at);
}

std::vector<std::string> goldenRows(const std::string& name) {
  const std::string path = std::string(KVMR_SOURCE_DIR) + "/tests/screens/" + name + ".txt";
  std::ifstream in(path);
  if (!in) throw std::runtime_error("no golden screen " + path);
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  if (rows.size() != static_cast<size_t>(kRows))
    throw std::runtime_error(path + " holds " + std::to_string(rows.size()) + " rows, not 25");
  return rows;
}

std::string screenText(const std::vector<std::string>& rows) {
  std::string out;
  for (const std::string& row : rows) out += pad(row) + "|\n";
  return out;
}

::testing::AssertionResult showsGolden(const Screen& screen, const std::string& name) {
  const std::vector<std::string> want = goldenRows(name);
  std::string diff, rows;
  for (int r = 1; r <= kRows; ++r) {
    std::string row = screen.rowText(r);
    row.pop_back();  // the '|'
    // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row
    // is erased and matches an empty golden line.
    row.erase(row.find_last_not_of(' ') + 1);
    if (row != want[static_cast<size_t>(r - 1)])
      diff += "  row " + std::to_string(r) + "\n    want: " + want[static_cast<size_t>(r - 1)] +
              "\n    got:  " + row + "\n";
    rows += row + "\n";
  }
  if (diff.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the screen is not tests/screens/" << name << ".txt:\n"
                                       << diff << "the screen, as that file would hold it:\n"
                                       << rows;
}

Screen withoutBoxContents(const Screen& screen) {
  Screen s = screen;
  for (int r : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 19, 22}) {
    s.locate(r, 32);
    // 46 blanks from column 32 end at column 77 (32 + 46 - 1); only the copy is changed.
    s.print(std::string(46, ' '));
  }
  return s;
}

}  // namespace kvmr::test
