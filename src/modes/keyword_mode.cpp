// KEYWORD mode: the items filed under each subject keyword.
#include "modes/keyword_mode.hpp"

#include <cstdlib>

#include "info/help_pages.hpp"
#include "modes/boxes.hpp"
#include "modes/find_prompt.hpp"
#include "modes/mode_support.hpp"
#include "run/program.hpp"
#include "screen/layout.hpp"
#include "store/errors.hpp"
#include "store/tables.hpp"

namespace kvmr {

namespace {

// A row outside 1..keywordCount() gives 0 instead of reaching into the table. With no keywords,
// buildKeywordItems sets the index to 1, and 1 > 0 still ends here.
int firstItemOfCurrentKeyword(const Program& p) {
  const int row = p.state.keywordIndex;
  if (row < 1 || row > p.store.tables.keywordCount()) return 0;  // readItem makes that item 1
  return p.store.tables.keyword(row).firstItem;
}

void findKeywordFromPrompt(Program& p, int row) {
  const std::string text = readFindText(p, kFindKeyword, kLayout.keywordBoxRow);
  showKeywordAt(p, text.empty() ? row : findKeyword(p, text));
}

// F9 cycles through the keyword's items, back to the first after the last: the keyword stays.
void nextItemOfKeyword(Program& p, int) {
  BrowseState& s = p.state;
  if (s.keywordListCount > s.keywordListPosition) {
    ++s.keywordListPosition;
  } else {
    s.keywordListPosition = 1;
  }
  showItemNumber(p, s.keywordItems[static_cast<size_t>(s.keywordListPosition)]);
}

int keywordCountOf(const Program& p) { return p.store.tables.keywordCount(); }

const Move kKeywordMoves[] = {
    withLegend(kFirstMove, "First Keyword"),       withLegend(kNextMove, "Next Keyword"),
    withLegend(kPreviousMove, "Previous Keyword"), withLegend(kLastMove, "Last Keyword"),
    withLegend(kSkip10Move, "Skip 10 Keywords"),   withLegend(kSkip100Move, "Skip 100 Keywords")};
const ModeAction kKeywordActions[] = {
    {Key::function(6), stayFrom<findKeywordFromPrompt>, "Find Keyword"},
    {Key::function(9), stayFrom<nextItemOfKeyword>, "Next Item<--Keyword"}};
const ModeKeys kKeywordKeys{kLayout.keywordBoxRow,
                            showKeywordHelp,
                            &BrowseState::keywordIndex,
                            keywordCountOf,
                            showKeywordAt,
                            kKeywordMoves,
                            kKeywordActions,
                            6};

}  // namespace

void drawKeywordLegend(Program& p) { drawModeLegend(p, kKeywordKeys); }

// Fills the list and sets its position to 1, so that the next F9 shows the second item if there is
// one. The row's rest tells where the other items are: 0 means there are none, a negative value is
// the one other item negated (-57 gives item 57 and a count of 2), and a positive value is the
// record where the pointers start.
void buildKeywordItems(Program& p) {
  BrowseState& s = p.state;
  s.keywordBoxText.clear();
  s.keywordListCount = 0;
  if (s.keywordIndex < 1 || s.keywordIndex > p.store.tables.keywordCount()) s.keywordIndex = 1;
  if (p.store.tables.keywordCount() < 1) return;  // no keywords: an empty box with the count 0
  const KeywordRow& row = p.store.tables.keyword(s.keywordIndex);
  s.keywordBoxText = row.keyword;
  s.keywordItems[1] = row.firstItem;
  s.keywordListPosition = 1;
  if (row.rest == 0) {
    s.keywordListCount = 1;
  } else if (row.rest < 0) {
    s.keywordItems[2] = -row.rest;
    s.keywordListCount = 2;
  } else {
    readKeywordPointers(p, row.rest);
  }
}

// Slot 1 must already hold the keyword's first item, as buildKeywordItems leaves it. The count
// starts at 1 and is raised before each store, so a group of 3 items fills slots 2 to 4 and the
// count ends at 4.
void readKeywordPointers(Program& p, int startRecord) {
  BrowseState& s = p.state;
  const KeywordList group = readKeywordGroup(p.store, startRecord);
  // A group that never ends (or runs past the end of the file, where records read as 0)
  // would overrun the list.
  if (group.end != KeywordListEnd::kMarked)
    throw RuntimeError(kSubscriptOutOfRange, kAtReadKeywordPointers,
                       "the keyword pointer run from record " + std::to_string(startRecord) +
                           " holds more than " + std::to_string(kKeywordItemsCapacity) + " items");
  s.keywordListCount = 1;
  for (int item : group.items) s.keywordItems[static_cast<size_t>(++s.keywordListCount)] = item;
}

int findKeyword(Program& p, const std::string& keywordSearchText) {
  BrowseState& s = p.state;
  const Tables& t = p.store.tables;
  s.keywordIndex = t.keywordCount();  // sorts after every keyword: the last one
  for (int i = 1; i <= t.keywordCount(); ++i) {
    const std::string& keyword = t.keyword(i).keyword;
    if (beginsWith(keyword, keywordSearchText)) {
      s.keywordIndex = i;
      break;
    }
    if (sortsBefore(keywordSearchText, keyword)) {
      s.keywordIndex = i - 1 < 1 ? 1 : i - 1;
      break;
    }
  }
  buildKeywordItems(p);
  drawKeywordBox(p.screen, s.keywordBoxText, s.keywordListCount);
  return s.keywordIndex;
}

void showKeywordAt(Program& p, int row) {
  p.state.keywordIndex = row;
  buildKeywordItems(p);
  drawKeywordBox(p.screen, p.state.keywordBoxText, p.state.keywordListCount);
  showItemNumber(p, firstItemOfCurrentKeyword(p));
}

void runKeywordMode(Program& p) {
  drawKeywordLegend(p);
  // The box and the list stay as they are, so F9 goes on from where it was.
  showItemNumber(p, firstItemOfCurrentKeyword(p));
  runModeKeys(p, kKeywordKeys);
}

}  // namespace kvmr
