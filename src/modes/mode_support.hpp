#pragma once
// What the four key loops share: the loop itself, the cursor moves as data, showing one
// item, the legend.

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "run/key_reading.hpp"

namespace kvmr {

class Screen;
struct Program;
struct BrowseState;

// One cursor move of a mode: the function key, whether it may move from `cursor` when the
// cursor's table holds `count` rows, where it goes, and the words of its legend line. A
// target of 0 is nowhere: the key then does nothing, as when its guard fails.
struct Move {
  int key;
  bool (*allowed)(int cursor, int count);
  int (*target)(const Program& p, int cursor, int count);
  std::string_view legend{};
};

// The moves every mode makes: first, next, previous and last, and skips of 10 and 100 that
// need more than 10 (100) rows after the cursor. Each mode names them in its legend.
extern const Move kFirstMove, kNextMove, kPreviousMove, kLastMove, kSkip10Move, kSkip100Move;
// Last, also when already there, so the boxes are drawn again.
extern const Move kLastAgainMove;
inline Move withLegend(Move move, std::string_view legend) {
  move.legend = legend;
  return move;
}

// What a key loop's legend shows, one line per function key from the legend's first row,
// every other row: "F1  " to "F10 ", then the key's words (none for a key the loop leaves
// alone). F10's line goes on on the row below it, at its own column.
struct Legend {
  std::array<std::string_view, 10> words{};  // F1..F10 as entries 0..9
  std::string_view secondLine;
  int secondLineColumn = 0;
};
void drawLegend(Screen& screen, const Legend& legend);

// A key of a mode's own beyond its moves: what it does, given the mode's cursor, and the words
// of its legend line (for a function key; typed keys have none).
struct ModeAction {
  Key key;
  Next (*act)(Program& p, int cursor);
  std::string_view legend{};
};
// An action that does `run` from the cursor and stays in the mode.
template <void (*run)(Program&, int)>
Next stayFrom(Program& p, int cursor) {
  run(p, cursor);
  return Next::kStay;
}

// Everything that tells one mode's key loop from another's.
struct ModeKeys {
  int boxRow;                           // the box line the pointer stands beside
  void (*help)(Program& p);             // F1's pages, before the main screen is redrawn
  int BrowseState::*cursor;             // what the moves move
  int (*count)(const Program& p);       // its upper bound
  void (*moveTo)(Program& p, int row);  // sets the cursor and shows what stands there
  std::span<const Move> moves;
  std::span<const ModeAction> actions;
  int returnColumn;  // where the second line of F10's legend, "previous screen", starts
};
// Blanks the legend area and draws the mode's legend: F1 is help and F10 returns, the other
// lines come from its moves and its function-key actions.
void drawModeLegend(Program& p, const ModeKeys& mode);

// The key loop of a mode, once its legend and entry are drawn: until F10 (or a key that
// stands for it), each key read and acted on.
void runModeKeys(Program& p, const ModeKeys& mode);
// What one key does in the mode: F1 its help, its moves and its own actions (each given the
// mode's cursor), y the copy of the item shown, F10 back to the caller.
Next actOnModeKey(Program& p, const ModeKeys& mode, Key key);

// The ITEM box drawn from the item read last, which it is then known to show: the NAME box's
// read that follows (on the main screen, after F2) changes the text read last, not the box.
void drawItemBoxOfItemRead(Program& p);
// Makes item n the requested one, reads it and shows it in the ITEM box.
void showItemNumber(Program& p, int item);
// The find prompt of NAME and GEO mode: reads the text, then writes its first characters back
// on the box line over the bar, as the search begins.
std::string readFindTextOverBox(Program& p, int kind, int boxRow);

}  // namespace kvmr
