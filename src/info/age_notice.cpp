/*
 * Shows the database's name and age text with a beep and the maker's ordering details, then waits
 * for a key. `ageText` follows the name directly, so any space between them must come with it.
 */
#include "info/age_notice.hpp"

#include "info/maker.hpp"
#include "run/key_reading.hpp"
#include "run/program.hpp"
#include "screen/primitives.hpp"

namespace kvmr {

void showAgeNotice(Program& p, std::string_view ageText) {
  Screen& s = p.screen;
  s.clear();
  beep(p);
  s.locate(2, 1);
  s.print("This database:  ");
  s.print(p.state.databaseName);
  s.print(ageText);
  printPlaced(s, {{5, 1, "You can order the latest version from:"}});
  printMakerBlock(s, 7, 29, false);
  printPlaced(s, {{13, 1, "for $29.95, postage paid, by check, money order or COD."}});
  waitToReturn(p);
}

}  // namespace kvmr
