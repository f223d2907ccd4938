// The title screen, the main screen's frames and the main legend.
#include "modes/main_screen.hpp"

#include <gtest/gtest.h>

#include "run/edition_reading.hpp"
#include "run/program.hpp"
#include "screen/primitives.hpp"
#include "shell/title_screen.hpp"
#include "support/fixtures.hpp"
#include "support/snapshot.hpp"

namespace kvmr {
namespace {

using test::rowsAre;

void fill(Screen& s, char c) {
  for (int r = 1; r <= kRows; ++r) {
    s.locate(r, 1);
    s.print(std::string(kColumns, c));
  }
}

TEST(TitleScreen, BlanksWhatWasThereAndShowsTheTitle) {
  test::TempDir dir;
  test::Harness h(dir.str());
  fill(h.p().screen, 'x');  // what an age notice or the system left
  showTitleScreen(h.p());
  EXPECT_TRUE(test::showsGolden(h.console.lastPresented, "title_screen"));
}

TEST(TitleScreen, StartUpColoursUntilTheFirstHighlightThenNormal) {
  test::TempDir dir;
  test::Harness h(dir.str());
  showTitleScreen(h.p());
  const Screen& s = h.p().screen;
  EXPECT_EQ(s.rowColours(1).substr(0, 3), "www");
  EXPECT_EQ(s.rowColours(7).substr(34, 15), std::string(15, 'w'));
  EXPECT_EQ(s.rowColours(14).substr(24, 20), "wwwww..GG..ggg.ggggg");
  EXPECT_EQ(s.rowColours(18).substr(15, 14), "ggggg..GGG..gg");
  EXPECT_EQ(s.rowColours(22).substr(21, 9), "ggggggggg");
  EXPECT_EQ(s.colour(), kNormalColour);  // and they stay for the rest of the run
}

TEST(MainLegend, TenLinesAndTheProgramLine) {
  ScriptedConsole console;
  Program p(console);
  // The frames as the main screen draws them; the legend goes between them.
  drawFrame(p.screen, 1, 1, 25, 80);
  drawFrame(p.screen, 2, 31, 14, 78);
  drawFrame(p.screen, 15, 31, 17, 78);
  drawFrame(p.screen, 18, 31, 20, 78);
  drawFrame(p.screen, 21, 31, 23, 78);
  drawMainLegend(p);
  EXPECT_TRUE(test::showsGolden(p.screen, "main_screen"));
}

TEST(MainLegend, ReplacesALongerLegendCompletely) {
  ScriptedConsole console;
  Program p(console);
  for (int r = 3; r <= 23; ++r) {
    p.screen.locate(r, 3);
    p.screen.print("F9  Some much longer legend tex");  // columns 3 to 33 hold text
  }
  drawMainLegend(p);
  // Columns 2 to 5 are left to the next legend's key names; 30 on are not the legend's.
  EXPECT_EQ(test::cells(p.screen, 4, 1, 33), "  F9                          tex");
  EXPECT_EQ(test::cells(p.screen, 22, 1, 29), "  F9    program              ");
  EXPECT_EQ(test::cells(p.screen, 23, 1, 29), "  F9                         ");
}

// The boxes' insides belong to the item layout and the modes; here only what this screen
// draws itself is compared.
TEST(MainScreen, FrameFourBoxesAndTheLegend) {
  test::TempDir dir;
  test::makeEdition({"ACME*1 MAIN ST:", "BETA*2 ELM ST:"}).writeTo(dir.path());
  const test::CarriedTables tables{{"\"ART\",1,0"}, {"\"MA\",1"}, {"\"A\",1"}, ""};
  test::Harness h(dir.str(), &tables);
  fill(h.p().screen, 'x');
  openDatabase(h.p());
  drawMainScreen(h.p());
  EXPECT_TRUE(test::showsGolden(test::withoutBoxContents(h.p().screen), "main_screen"));
}

}  // namespace
}  // namespace kvmr
