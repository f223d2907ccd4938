/*
 * Draws the title page into p.screen. printTitleBlock also works alone, as the first thing
 * runProgram puts on the screen, and sets databaseName on the way.
 */
#include "shell/title_screen.hpp"

#include "run/program.hpp"
#include "screen/primitives.hpp"

namespace kvmr {

void printTitleBlock(Program& p) {
  p.state.databaseName = kDatabaseName;
  Screen& s = p.screen;
  s.locate(5, 35);
  s.print("     The");
  s.locate(7, 35);
  s.print("Thessalvornikan");
  s.locate(9, 35);
  s.print("   Database");
}

void showTitleScreen(Program& p) {
  Screen& s = p.screen;
  // The frame blanks its inside, so it must come before the title block and the texts.
  drawFrame(s, 1, 1, 25, 80);
  printTitleBlock(p);
  s.locate(14, 25);
  s.print("Press  ");
  s.setColour(kHighlightColour);
  s.print("F1");
  s.setColour(kNormalColour);
  s.print("  for help.");
  s.endLine();
  s.locate(18, 16);
  s.print("Press  ");
  s.setColour(kHighlightColour);
  s.print("F10");
  s.setColour(kNormalColour);
  s.print("  to return to the previous screen.");
  s.endLine();
  s.locate(22, 22);
  s.print("Copyright (c) 1992 Marrowind Software.");
  s.endLine();
  s.locate(24, 5);
  s.print("Marrowind Software - directories for the people who make it happen.");
  // Returns without waiting for a key, so the title stays up while runProgram opens the database.
  p.console.present(s);
}

}  // namespace kvmr
