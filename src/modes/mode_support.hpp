#pragma once
// What the four key loops share: the loop itself, the cursor moves as data, showing one
// item, the legend.

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace kvmr {

struct Program;
struct BrowseState;
struct ScreenLayout;

// One cursor move of a mode: the function key, whether it may move from `cursor` when the
// cursor's table holds `count` rows, and where it goes. A target of 0 is nowhere: the key
// then does nothing, as when its guard fails.
struct Move {
  int key;
  bool (*allowed)(int cursor, int count);
  int (*target)(const Program& p, int cursor, int count);
};

// The moves every mode makes: first, next, previous and last, and skips of 10 and 100 that
// need more than 10 (100) rows after the cursor.
extern const Move kFirstMove, kNextMove, kPreviousMove, kLastMove, kSkip10Move, kSkip100Move;
// Last, also when already there, so the boxes are drawn again.
extern const Move kLastAgainMove;

// A key a mode gives to an action of its own: a function key (1..10), or a typed key when
// `functionKey` is 0.
struct KeyAction {
  int functionKey;
  std::string_view typed;
  void (*act)(Program& p);
};

// Everything that tells one mode's key loop from another's.
struct ModeKeys {
  int ScreenLayout::*boxRow;            // the box line the pointer stands beside
  void (*help)(Program& p);             // F1's pages, before the main screen is redrawn
  void (*drawLegend)(Program& p);       // after them
  int BrowseState::*cursor;             // what the moves move
  int (*count)(const Program& p);       // its upper bound
  void (*moveTo)(Program& p, int row);  // sets the cursor and shows what stands there
  std::span<const Move> moves;
  std::span<const KeyAction> actions;
};

// The key loop of a mode, once its legend and entry are drawn: until F10 (or an alias of
// it), each key read, aliases made their function keys, and acted on. Returns with lastKey
// empty.
void runModeKeys(Program& p, const ModeKeys& mode);

// Makes item n the requested one, reads it and shows it in the ITEM box.
void showItemNumber(Program& p, int item);
// Blanks the legend area and writes one line per function key from the legend's first row,
// every other row, and the second line of F10 at `returnColumn` on the row below it.
void drawModeLegend(Program& p, const std::array<std::string_view, 10>& lines, int returnColumn);
// The find prompt of NAME and GEO mode: reads the text, then writes its first characters back
// on the box line over the bar, as the search begins.
std::string readFindTextOverBox(Program& p, int kind, int boxRow);

}  // namespace kvmr
