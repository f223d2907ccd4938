// The title screen, the main screen's frames and the main legend.
#include <gtest/gtest.h>

#include "modes/mode_support.hpp"
#include "modes/modes.hpp"
#include "run/program.hpp"
#include "run/reader.hpp"
#include "screen/primitives.hpp"
#include "shell/shell.hpp"
#include "support/fixtures.hpp"
#include "support/snapshot.hpp"

namespace kvmr {
namespace {

using test::rowsAre;

// Covers the whole screen with one character, so that any cell the code under test fails to redraw
// shows up in a later comparison. A test that began on a blank screen could not tell a cell that
// was blanked from one that was never touched.
void fill(Screen& s, char c) {
  for (int r = 1; r <= kRows; ++r) {
    // Each row is placed explicitly, so the fill does not depend on where the cursor goes after a
    // print that ends in column 80. From column 1 a text of kColumns characters just fits its row.
    s.locate(r, 1);
    s.print(std::string(kColumns, c));
  }
}

TEST(TitleScreen, BlanksWhatWasThereAndShowsTheTitle) {
  // The directory stays empty and openDatabase is not called, so the title screen has to draw
  // without a database.
  test::TempDir dir;
  test::Harness h(dir.str());
  fill(h.p().screen, 'x');  // what an age notice or the system left
  showTitleScreen(h.p());
  // The comparison is with what the console was last given, not with the program's own screen.
  // Drawing the title without presenting it would fail here.
  EXPECT_TRUE(rowsAre(
      h.console.lastPresented, 1,
      {
          "╔══════════════════════════════════════════════════════════════════════════════╗",
          "║                                                                              ║",
          "║                                                                              ║",
          "║                                                                              ║",
          "║                                      The                                     ║",
          "║                                                                              ║",
          "║                                 Thessalvornikan                              ║",
          "║                                                                              ║",
          "║                                    Database                                  ║",
          "║                                                                              ║",
          "║                                                                              ║",
          "║                                                                              ║",
          "║                                                                              ║",
          "║                       Press  F1  for help.                                   ║",
          "║                                                                              ║",
          "║                                                                              ║",
          "║                                                                              ║",
          "║              Press  F10  to return to the previous screen.                   ║",
          "║                                                                              ║",
          "║                                                                              ║",
          "║                                                                              ║",
          "║                    Copyright (c) 1992 Marrowind Software.                    ║",
          "║                                                                              ║",
          "║   Marrowind Software - directories for the people who make it happen.        ║",
          "╚══════════════════════════════════════════════════════════════════════════════╝",
      }));
}

// rowColours gives one character per column: in these rows w is the start-up colour, g the normal
// one, G the highlight and a dot a blank cell. substr counts from 0, so substr(34, 15) is columns
// 35 to 49, the fifteen letters of the title.
TEST(TitleScreen, StartUpColoursUntilTheFirstHighlightThenNormal) {
  test::TempDir dir;
  test::Harness h(dir.str());
  showTitleScreen(h.p());
  const Screen& s = h.p().screen;
  EXPECT_EQ(s.rowColours(1).substr(0, 3), "www");
  EXPECT_EQ(s.rowColours(7).substr(34, 15), std::string(15, 'w'));
  // The change falls inside this row, which reads "Press  F1  for help." from column 25. "Press"
  // still has the start-up colour, F1 is the first highlight, and the words after it are already
  // normal.
  EXPECT_EQ(s.rowColours(14).substr(24, 20), "wwwww..GG..ggg.ggggg");
  // Here "Press" is normal from its first letter, unlike the same word in row 14, because the
  // highlight on F1 has already ended the start-up colours.
  EXPECT_EQ(s.rowColours(18).substr(15, 14), "ggggg..GGG..gg");
  EXPECT_EQ(s.rowColours(22).substr(21, 9), "ggggggggg");
  EXPECT_EQ(s.colour(), kNormalColour);  // and they stay for the rest of the run
}

// The legend is drawn on a bare Program with no directory or opened database, so it may depend on
// neither.
TEST(MainLegend, TenLinesAndTheProgramLine) {
  ScriptedConsole console;
  Program p(console);
  drawMainLegend(p);
  std::vector<std::string> expected = {
      "  F1  Help",
      "",
      "  F2  Item",
      "",
      "  F3  Name",
      "",
      "  F4  Keyword",
      "",
      "  F5  Geo (State/SCF/Country)",
      "",
      "  F6",
      "",
      "  F7",
      "",
      "  F8",
      "",
      "  F9  Database profile",
      "",
      "  F10 Exit from this",
      "        program",
      "",
  };
  // The 21 entries are screen rows 3 to 23. Key n stands at row 2n + 1, so F1 is at 3 and F10 at
  // 21; the tenth line runs on into row 22, and row 23 is the blank one that closes the legend.
  EXPECT_TRUE(rowsAre(p.screen, 3, expected));
}

TEST(MainLegend, ReplacesALongerLegendCompletely) {
  ScriptedConsole console;
  Program p(console);
  for (int r = 3; r <= 23; ++r) {
    p.screen.locate(r, 3);
    // The text is 31 characters long and so ends in column 33, four past the legend's last column,
    // 29. That makes both faults visible: old text left inside the legend, and blanking that goes
    // too far to the right.
    p.screen.print("F9  Some much longer legend tex");  // columns 3 to 33 hold text
  }
  drawMainLegend(p);
  // Columns 2 to 5 are left to the next legend's key names; 30 on are not the legend's.
  EXPECT_EQ(test::cells(p.screen, 4, 1, 33), "  F9                          tex");
  // Row 22 holds only the second line of the F10 entry, which starts at column 9. The old F9 in
  // columns 3 and 4 therefore survives, while the rest up to column 29 is replaced.
  EXPECT_EQ(test::cells(p.screen, 22, 1, 29), "  F9    program              ");
  // The last legend row has no text of its own but must still be blanked, or the tail of a longer
  // legend would remain under this one.
  EXPECT_EQ(test::cells(p.screen, 23, 1, 29), "  F9                         ");
}

// A row of the legend stands for the key its line names; rows between lines, lines that name
// no action, and rows outside the legend stand for none.
TEST(MainLegend, EachRowStandsForTheKeyItsLineNames) {
  const Legend legend = mainLegend();
  // Rows 21 and 22 both give 10, because the F10 entry takes two rows and its second one must
  // answer as the first does. Rows 2 and 24 lie just outside the legend on either side.
  const std::pair<int, int> rowsAndKeys[] = {{2, 0},   {3, 1},   {4, 0},  {5, 2},  {11, 5},
                                             {13, 0},  {15, 0},  {17, 0}, {19, 9}, {20, 0},
                                             {21, 10}, {22, 10}, {23, 0}, {24, 0}};
  for (const auto& [row, key] : rowsAndKeys) EXPECT_EQ(legendKeyAt(legend, row), key) << row;
}

// The boxes' insides belong to the item layout and the modes; here only what this screen
// draws itself is compared.
Screen withoutBoxContents(const Screen& screen) {
  // Works on a copy, so the screen under test keeps its box contents.
  Screen s = screen;
  // These are the text rows inside the four boxes, whose frames span rows 2 to 14, 15 to 17, 18 to
  // 20 and 21 to 23. A box that moves or grows needs this list changed with it.
  for (int r : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 19, 22}) {
    s.locate(r, 32);
    // From column 32, 46 blanks reach column 77, just inside the borders at 31 and 78. One more
    // would wipe the right border and hide a frame fault from the comparison.
    s.print(std::string(46, ' '));
  }
  return s;
}

TEST(MainScreen, FrameFourBoxesAndTheLegend) {
  test::TempDir dir;
  // The item files have to be in the directory before openDatabase is called below. The small
  // tables that follow name only item 1, which this two-item edition has.
  test::makeEdition({"ACME*1 MAIN ST:", "BETA*2 ELM ST:"}).writeTo(dir.path());
  const test::CarriedTables tables{{"\"ART\",1,0"}, {"\"MA\",1"}, {"\"A\",1"}, ""};
  test::Harness h(dir.str(), &tables);
  // With every cell set to x first, the blank row 24 and the gaps between legend lines pass only
  // if the main screen clears them itself.
  fill(h.p().screen, 'x');
  openDatabase(h.p());
  drawMainScreen(h.p());
  EXPECT_TRUE(rowsAre(
      withoutBoxContents(h.p().screen), 1,
      {
          "╔══════════════════════════════════════════════════════════════════════════════╗",
          "║                             ╔══════════════════════════════════════════════╗ ║",
          "║ F1  Help                    ║                                              ║ ║",
          "║                             ║                                              ║ ║",
          "║ F2  Item                    ║                                              ║ ║",
          "║                             ║                                              ║ ║",
          "║ F3  Name                    ║                                              ║ ║",
          "║                             ║                                              ║ ║",
          "║ F4  Keyword                 ║                                              ║ ║",
          "║                             ║                                              ║ ║",
          "║ F5  Geo (State/SCF/Country) ║                                              ║ ║",
          "║                             ║                                              ║ ║",
          "║ F6                          ║                                              ║ ║",
          "║                             ╚══════════════════════════════════════════════╝ ║",
          "║ F7                          ╔══════════════════════════════════════════════╗ ║",
          "║                             ║                                              ║ ║",
          "║ F8                          ╚══════════════════════════════════════════════╝ ║",
          "║                             ╔══════════════════════════════════════════════╗ ║",
          "║ F9  Database profile        ║                                              ║ ║",
          "║                             ╚══════════════════════════════════════════════╝ ║",
          "║ F10 Exit from this          ╔══════════════════════════════════════════════╗ ║",
          "║       program               ║                                              ║ ║",
          "║                             ╚══════════════════════════════════════════════╝ ║",
          "║                                                                              ║",
          "╚══════════════════════════════════════════════════════════════════════════════╝",
      }));
}

}  // namespace
}  // namespace kvmr
