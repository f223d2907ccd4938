/*
 * Runs a browsing mode from its ModeKeys description, so the modes differ in data and not in loop
 * code. Each key read is first turned into the function key it stands for, then tried as F10,
 * help, a move or the copy key, and last as one of the mode's own actions. Moves check their guard
 * before computing a target. The legend is built from the same tables, and the number of the item
 * shown is kept in the shared state for copying.
 */
#include "modes/mode_support.hpp"

#include <string>
#include <vector>

#include "modes/boxes.hpp"
#include "modes/find_prompt.hpp"
#include "modes/main_screen.hpp"
#include "run/edition_reading.hpp"
#include "run/key_reading.hpp"
#include "run/program.hpp"
#include "screen/primitives.hpp"
#include "store/store.hpp"
#include "text/cp437.hpp"

namespace kvmr {

namespace {

// Looser than afterFirst: a cursor of 0 may still go to row 1, but may not step back to -1.
bool notFirst(int cursor, int) { return cursor != 1; }
bool beforeLast(int cursor, int count) { return count > cursor; }
bool afterFirst(int cursor, int) { return cursor > 1; }
bool always(int, int) { return true; }
// The skips are strict: they need more than 10 (100) rows after the cursor.
bool moreThan10Follow(int cursor, int count) { return cursor + 10 < count; }
// With 120 rows, a skip from row 20 is refused although row 120 exists; from row 19 it lands on
// 119.
bool moreThan100Follow(int cursor, int count) { return cursor + 100 < count; }

// The targets check no bounds themselves; they rely on the guard having passed for the same cursor
// and count.
int first(const Program&, int, int) { return 1; }
int next(const Program&, int cursor, int) { return cursor + 1; }
int previous(const Program&, int cursor, int) { return cursor - 1; }
int last(const Program&, int, int count) { return count; }
int skip10(const Program&, int cursor, int) { return cursor + 10; }
int skip100(const Program&, int cursor, int) { return cursor + 100; }

// Shows the blinking pointer beside the mode's box line, then waits for and reads a key.
Key readModeKey(Program& p, int boxRow) {
  showModePointer(p.screen, boxRow, kLayout.markerColumn());
  return readKey(p);
}

}  // namespace

// Set before any table of a mode is built from them.
constinit const Move kFirstMove{2, notFirst, first};
constinit const Move kNextMove{3, beforeLast, next};
constinit const Move kPreviousMove{4, afterFirst, previous};
constinit const Move kLastMove{5, beforeLast, last};
// With an empty table the guard still passes, but the target is then 0, which moves nothing.
constinit const Move kLastAgainMove{5, always, last};
constinit const Move kSkip10Move{7, moreThan10Follow, skip10};
constinit const Move kSkip100Move{8, moreThan100Follow, skip100};

namespace {

// y: the item the ITEM box shows, all its lines with the characters the screen shows, on the
// clipboard; the screen stays as it is.
void copyShownItem(Program& p) {
  // Below 1 there is no item number to read, so the clipboard keeps what it holds.
  if (p.state.itemBoxItem < 1) return;
  // Read again: the text read last may be another box's item.
  std::string read;
  readItemText(p.store, p.state.itemBoxItem, read);
  std::string text;
  // Each line is converted from the screen's code page to UTF-8 and ends in a newline, the last
  // one too.
  for (const std::string& line : allDisplayLines(read)) text += cp437ToUtf8(line) + "\n";
  p.console.copyText(text);
}

}  // namespace

Next actOnModeKey(Program& p, const ModeKeys& mode, Key key) {
  // Done before anything else, so that PgDn, for one, meets the same guard and target as F7.
  key = functionKeyFor(key, AliasScope::kModes);
  const int cursor = p.state.*mode.cursor;
  if (key.kind == KeyKind::kFunction) {
    const int n = static_cast<int>(key.code);
    if (n == 10) return Next::kLeave;
    if (n == 1) {
      mode.help(p);
      // This draws the main legend too, so the mode's own legend has to come after it.
      drawMainScreen(p);
      drawModeLegend(p, mode);
      return Next::kStay;
    }
    // The first move with this key settles it, even when its guard refuses. An action on the same
    // function key would never run, so a key belongs in one of the two tables.
    for (const Move& move : mode.moves) {
      if (move.key != n) continue;
      const int count = mode.count(p);
      if (!move.allowed(cursor, count)) return Next::kStay;
      const int target = move.target(p, cursor, count);
      if (target != 0) mode.moveTo(p, target);
      return Next::kStay;
    }
  } else if (key.is('y')) {
    copyShownItem(p);
    return Next::kStay;
  }
  for (const ModeAction& action : mode.actions)
    if (action.key == key) return action.act(p, cursor);
  return Next::kStay;
}

void runModeKeys(Program& p, const ModeKeys& mode) {
  // ITEM mode's find keys are its own typed actions.
  bool finds = false;
  // Having an action on '/' is what marks a mode as one with find keys.
  for (const ModeAction& action : mode.actions) finds = finds || action.key.is('/');
  for (;;) {
    // Set again on every turn, because readOneKey empties this line when a page waits for any key.
    p.console.setKeysLine(finds ? kItemModeKeysLine : kModeKeysLine);
    if (actOnModeKey(p, mode, readModeKey(p, mode.boxRow)) == Next::kLeave) return;
  }
}

// A number outside 1 to itemCount is replaced by 1 in readItem, so asking for item 0 shows item 1.
void showItemNumber(Program& p, int item) {
  p.state.requestedItem = item;
  readItem(p);
  drawItemBoxOfItemRead(p);
}

void drawItemBoxOfItemRead(Program& p) {
  drawItemBox(p.screen, p.state.itemText);
  // Taken from currentItem, which the read has already corrected; copying with y later reads the
  // item by this number.
  p.state.itemBoxItem = p.state.currentItem;
}

void drawLegend(Screen& s, const Legend& legend) {
  const ScreenLayout& l = kLayout;
  clearLegendArea(s);
  for (int k = 0; k < 10; ++k) {
    s.locate(l.legendRow + 2 * k, l.legendColumn);
    // Both forms are four characters wide, so the words line up.
    s.print(k < 9 ? "F" + std::to_string(k + 1) + "  " : std::string("F10 "));
    s.print(legend.words[static_cast<size_t>(k)]);
  }
  // F10 stands 18 rows below the first line, so this is the row right under it.
  s.locate(l.legendRow + 19, legend.secondLineColumn);
  s.print(legend.secondLine);
}

namespace {

Legend legendOf(const ModeKeys& mode) {
  Legend legend;
  // Gives the entry to write to for a function key's number; only 1 to 10 stay inside the array.
  // Keys no table names keep empty words.
  auto words = [&legend](int key) -> std::string_view& {
    return legend.words[static_cast<size_t>(key - 1)];
  };
  words(1) = "Help";
  for (const Move& move : mode.moves) words(move.key) = move.legend;
  for (const ModeAction& action : mode.actions)
    if (action.key.kind == KeyKind::kFunction)
      words(static_cast<int>(action.key.code)) = action.legend;
  words(10) = "Return to the";
  legend.secondLine = "previous screen";
  legend.secondLineColumn = mode.returnColumn;
  return legend;
}

}  // namespace

void drawModeLegend(Program& p, const ModeKeys& mode) { drawLegend(p.screen, legendOf(mode)); }

std::string readFindTextOverBox(Program& p, int kind, int boxRow) {
  const ScreenLayout& l = kLayout;
  std::string text = readFindText(p, kind, boxRow);
  p.screen.locate(boxRow, l.boxTextColumn);
  // Only the copy on screen is cut to the box width; the caller searches with the whole text.
  p.screen.print(firstChars(text, l.boxTextWidth));
  p.screen.endLine();
  return text;
}

}  // namespace kvmr
