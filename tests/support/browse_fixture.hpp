#pragma once
// Editions for the browsing modes' tests: the keyword and geo rows of the edition, items
// numbered by their place, and a Program opened over them with the main screen drawn.

#include <memory>
#include <string>
#include <vector>

#include "support/fixtures.hpp"

namespace kvmr::test {

// The function keys as the key loops read them, for tables of key presses.
namespace fkeys {
inline const std::string F1 = keys::F(1), F2 = keys::F(2), F3 = keys::F(3), F4 = keys::F(4),
                         F5 = keys::F(5), F6 = keys::F(6), F7 = keys::F(7), F8 = keys::F(8),
                         F9 = keys::F(9), F10 = keys::F(10);
}  // namespace fkeys

// The edition's 81 keyword rows, as carried.
const std::vector<std::string>& editionKeywordRows();
// The edition's 242 geo rows. Where the edition's own first items are not known they are
// made up, rising, so that the counts the browser is known to show hold ("MA" 19, "NY" 118,
// "CA" 79, "WA" 10, "984" 1, "AUSTRALIA" 13).
const std::vector<std::string>& editionGeoRows();
// .KP records for editionKeywordRows: each group runs from its start record to the next
// group's, the last one two records long; the items are made up.
std::vector<int> editionKeywordPointers();

// Stored texts "ITEM n*LINE TWO OF n" for items 1..count (literal characters only).
std::vector<std::string> numberedItems(int count);

struct EditionPlan {
  std::vector<std::string> items;  // stored texts, literal characters only
  CarriedTables tables;
  std::vector<int> nameOrder;  // empty: items are in name order
  std::vector<int> kp;
};

// The edition written to a temporary folder, opened, and the main screen drawn.
class Browse {
 public:
  explicit Browse(const EditionPlan& plan);
  Program& p() { return harness_->p(); }
  ScriptedConsole& console() { return harness_->console; }
  BrowseState& state() { return p().state; }
  const Screen& screen() { return p().screen; }
  ReadCounts& counts() { return p().store.files.counts; }

 private:
  TempDir dir_;
  std::unique_ptr<Harness> harness_;
};

// A plan over numberedItems(count) with one keyword, one geo row and one name-prefix row.
EditionPlan plainEdition(int count);

// Columns 33..76 of a box row, with the blanks at the end dropped.
std::string boxText(const Screen& screen, int row);
// A key table case of a mode that moves over a cursor from 1 to a count: from `start`, the
// keys leave the cursor at `end`.
struct MoveCase {
  const char* what;
  int start;
  std::vector<std::string> keys;
  int end;
};
// The first, next, previous, last and skip keys over 545 positions, ends and strict skips
// included, which ITEM and NAME mode share.
std::vector<MoveCase> movesOver545();

// Columns 72..76 of a row: where the KEYWORD and GEO boxes show their count.
std::string countField(const Screen& screen, int row);
// The ITEM box's eleven text rows, each as boxText.
std::vector<std::string> itemBox(const Screen& screen);
// The number n of the "ITEM n" that row 3 of a presented screen shows, or 0.
int presentedItem(const std::string& screenText);
// The rows that differ between two presented screens (Screen::toText).
std::vector<int> rowsChanged(const std::string& before, const std::string& after);
// The reads made between two snapshots of the counters.
ReadCounts readsSince(const ReadCounts& before, const ReadCounts& now);

}  // namespace kvmr::test
