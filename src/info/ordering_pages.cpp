/*
 * Draws three full-screen pages of ordering text and the block of maker's contact details they
 * share. Each page clears the screen, places its lines at fixed rows, has printMakerBlock fill the
 * gap left for the address, and returns once waitToContinue does. The ordering page also takes the
 * database's name and creation date from the run's state; the text of the other two is fixed.
 */
#include "info/ordering_pages.hpp"

#include "info/maker.hpp"
#include "run/key_reading.hpp"
#include "run/program.hpp"
#include "screen/primitives.hpp"

namespace kvmr {

// The rows count from `row` and are not checked here: a caller keeps four rows free, or eight
// (`row` to `row` + 7) with fax and mail.
void printMakerBlock(Screen& s, int row, int column, bool withFaxAndMail) {
  printPlaced(s, {{row, column, kMakerName},
                  {row + 1, column, kMakerAddress[0]},
                  {row + 2, column, kMakerAddress[1]},
                  {row + 3, column, kMakerAddress[2]}});
  if (withFaxAndMail) printPlaced(s, {{row + 5, column, kMakerFax}, {row + 7, column, kMakerMail}});
}

void showOrderingPage(Program& p) {
  Screen& s = p.screen;
  s.clear();
  s.locate(2, 1);
  // Printed piece by piece from the cursor, because the name and the date vary in length and leave
  // no fixed column for what follows.
  s.print("This database, ");
  s.print(p.state.databaseName);
  s.print(", was created ");
  s.print(p.state.creationDateText);
  s.print(".");
  printPlaced(s, {{4, 1, "You can order the latest version from:"}});
  // From row 6 the block ends with the mail line on row 13, so the price can start on row 15.
  printMakerBlock(s, 6, 15, true);
  printPlaced(s, {{15, 1, "for $29.95, with a check, Money Order, COD, or credit card."},
                  {17, 1, "Registered users can get an update for $10."},
                  {19, 1, "Or, as a registered user, you can get 6 updates, one every"},
                  {20, 1, "two months, for $48 ($8 each)."}});
  waitToContinue(p);
}

void showOtherDatabasesPage(Program& p) {
  Screen& s = p.screen;
  s.clear();
  // Each title follows its short code padded to 9 characters.
  printPlaced(s, {{1, 1, "Marrowind Software produces the following (and other) databases:"},
                  {3, 15, "KVMR     The Thessalvornikan Database"},
                  {4, 15, "SPRD     Small Press Review Directory"},
                  {5, 15, "FANZ     Fanzines & Amateur Press Associations"},
                  {6, 15, "GAMR     Games, Gamers & Game Publishers"},
                  {7, 15, "BKSL     Booksellers & Mail-Order Dealers"},
                  {8, 15, "CONV     Conventions & Gatherings Calendar"},
                  {10, 1, "Send $2 for a DEMO disk of any of the above, $4 for two disks,"},
                  {11, 1, "$6 for three disks, etc, to:"}});
  // Starting at 13 leaves row 12 blank under the text; the mail line falls on row 20.
  printMakerBlock(s, 13, 15, true);
  waitToContinue(p);
}

void showYourDatabasePage(Program& p) {
  Screen& s = p.screen;
  s.clear();
  printPlaced(s, {{1, 1, "You may have a database of names & addresses, and various other"},
                  {2, 1, "pieces of information, that you've been meaning to automate or"},
                  {3, 1, "computerize."},
                  {5, 1, "If so, send Marrowind Software a sample of what you have and get"},
                  {6, 1, "back a disk demonstrating just how easy it is!"},
                  {8, 1, "Send your information, in some sort of readable form, to:"}});
  // Fills rows 10 to 17; a line added to the text above means moving this start row down too.
  printMakerBlock(s, 10, 15, true);
  waitToContinue(p);
}

}  // namespace kvmr
