#include "console/legend_click.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "console/console.hpp"
#include "info/help_menu.hpp"
#include "modes/main_screen.hpp"
#include "run/edition_reading.hpp"
#include "run/program.hpp"
#include "screen/screen.hpp"
#include "support/fixtures.hpp"

namespace kvmr {
namespace {

struct Click {
  int row, column;
  std::string key;  // "" for none
};

void expectClicks(const Screen& s, const std::vector<Click>& clicks) {
  for (const Click& c : clicks)
    EXPECT_EQ(keyText(legendKeyAt(s, c.row, c.column)), c.key)
        << "row " << c.row << " column " << c.column << ": " << s.rowText(c.row);
}

// Where a click lands on the screens that show legends, as they are drawn: the text of a legend
// line and the blanks inside it are its key, the second line of F10 is F10; beside a line, on
// a frame, on a box (even a box line that starts "F1 ") and outside the screen, nothing.
TEST(LegendClick, TheLineUnderTheClickNamesTheKey) {
  if (!std::filesystem::exists(test::sampleEditionDir() + "/KVMR.RP"))
    GTEST_SKIP() << "no sample edition";
  test::Harness h(test::sampleEditionDir());
  Program& p = h.p();
  openDatabase(p);
  drawMainScreen(p);
  Screen& s = p.screen;
  expectClicks(s, {{3, 3, keys::F(1)},
                   {3, 5, keys::F(1)},  // the blanks between key and words
                   {3, 8, keys::F(1)},
                   {11, 20, keys::F(5)},
                   {13, 3, keys::F(6)},
                   {21, 18, keys::F(10)},
                   {22, 9, keys::F(10)},  // "program"
                   {3, 12, ""},
                   {13, 9, ""},
                   {4, 5, ""},
                   {3, 1, ""},
                   {3, 31, ""},
                   {3, 40, ""},
                   {0, 5, ""},
                   {26, 5, ""},
                   {3, 81, ""}});
  s.locate(3, 33);
  s.print("F1 MOTORS");
  expectClicks(s, {{3, 34, ""}});
  drawHelpMenu(p);
  expectClicks(
      s,
      {{4, 15, keys::F(2)}, {6, 22, keys::F(3)}, {20, 40, keys::F(10)}, {1, 5, ""}, {5, 16, ""}});
}

}  // namespace
}  // namespace kvmr
