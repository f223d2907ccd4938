/*
 * Runs the browser from the title to the final beep. runProgram picks the edition, derives the age
 * limits from its date, opens the database and hands over to mainLoop, which reads keys until an
 * action answers Next::kLeave and then shuts down. A RuntimeError passes through all of this to
 * the caller, for which the last two functions print and word it.
 */
#include "shell/shell.hpp"

#include <cstdio>
#include <string_view>

#include "info/age_notice.hpp"
#include "modes/main_screen.hpp"
#include "run/edition_reading.hpp"
#include "run/key_reading.hpp"
#include "run/program.hpp"
#include "shell/title_screen.hpp"
#include "store/errors.hpp"
#include "text/printable.hpp"

namespace kvmr {

namespace {

std::string twoDigits(int n) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02d", n % 100);
  return buffer;
}
}  // namespace

void setDateThresholds(Program& p) {
  // The edition's own date where it records one; the first edition's otherwise.
  const EditionDates d = editionDates(p.edition->madeOn);
  BrowseState& s = p.state;
  s.creationDateText = d.creationDateText;
  s.sixMonthThreshold = d.sixMonths;
  s.oneYearThreshold = d.oneYear;
  s.twoYearThreshold = d.twoYears;
}

void computeToday(Program& p) {
  const LocalTime t = p.console.now();
  char buffer[16];
  // Zero padding makes eight digits, year first, so comparing two such texts compares the dates: 5
  // March 1993 gives 19930305.
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", t.year % 10000, t.month % 100, t.day % 100);
  p.state.today = buffer;
}

void runProgram(Program& p) {
  // The handler is in place from here on: every RuntimeError reaches the caller's catch.
  printTitleBlock(p);
  // May switch p.edition to the folder's tables, so it comes before setDateThresholds, which reads
  // the edition's date.
  takeCarriedTables(p);
  setDateThresholds(p);
  computeToday(p);
  const BrowseState& s = p.state;
  // The three tests are independent: an edition past two years shows all three notices, one after
  // the other.
  if (s.today > s.sixMonthThreshold) showAgeNotice(p, ",  is now more than 6 months old!");
  if (s.today > s.oneYearThreshold) showAgeNotice(p, ",  is now more than one year old!");
  if (s.today > s.twoYearThreshold) showAgeNotice(p, ",  is now more than two years old!");
  showTitleScreen(p);
  openDatabase(p);
  drawMainScreen(p);
  mainLoop(p);
}

void mainLoop(Program& p) {
  for (;;) {
    // Set again on each pass, so a keys line set during an action does not outlast it.
    p.console.setKeysLine(kMainKeysLine);
    if (actOnMainKey(p, readKey(p)) == Next::kLeave) break;
  }
  shutdown(p);
}

void shutdown(Program& p) {
  p.store.files.close();
  p.screen.clear();
  beep(p);
}

// Both run once, for the error that ends the program: cold, so compiled for size.
[[gnu::cold]] void handleRuntimeError(Program& p, const RuntimeError& error) {
  Screen& s = p.screen;
  beep(p);
  pauseSeconds(p, 0.5);
  const LocalTime t = p.console.now();
  s.print(twoDigits(t.hour) + ":" + twoDigits(t.minute) + ":" + twoDigits(t.second));
  s.endLine();
  beep(p);
  pauseSeconds(p, 0.5);
  s.printNumber(error.number());
  // Lines up the second number: 53 is written as blank, digits, blank and leaves the cursor at
  // column 5, which moves on to column 15.
  s.nextZone();
  s.printNumber(error.location());
  s.endLine();
  beep(p);
  p.store.files.close();
}

[[gnu::cold]] std::string describeRuntimeError(const RuntimeError& error) {
  std::string text = "kvmr: run-time error " + std::to_string(error.number());
  if (const char* words = errorWords(error.number())) text += std::string(" (") + words + ")";
  text += " at location " + std::to_string(error.location());
  if (const char* words = locationWords(error.location())) text += std::string(" (") + words + ")";
  const std::string what = error.what();
  if (!what.empty()) text += ": " + what;
  return printable(text);
}

}  // namespace kvmr
