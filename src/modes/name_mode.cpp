// NAME mode: the items in the alphabetical order of their names.
#include "modes/name_mode.hpp"

#include "info/help_pages.hpp"
#include "modes/boxes.hpp"
#include "modes/find_prompt.hpp"
#include "modes/mode_support.hpp"
#include "run/edition_reading.hpp"
#include "run/program.hpp"
#include "screen/primitives.hpp"
#include "store/tables.hpp"

namespace kvmr {

namespace {

// Shows the name the last read left in nameBoxText, and its item.
void showNameJustRead(Program& p) {
  drawNameBox(p.screen, p.state.nameBoxText);
  showItemNumber(p, p.state.currentItem);
}

// Reads the name at `position` without showing it; the trace sees which one.
void probeName(Program& p, int position, NameProbes* probes) {
  p.state.namePosition = position;
  readItemAtNamePosition(p);
  if (probes) probes->push_back(p.state.namePosition);
}

void findNameFromPrompt(Program& p, int position) {
  const std::string findText = readFindTextOverBox(p, kFindName, kLayout.nameBoxRow);
  if (!findText.empty()) {
    findName(p, findText);
  } else {
    showNameAt(p, position);
  }
}

int itemCountOf(const Program& p) { return p.state.itemCount; }

// F5 shows the last name also when it is shown already: the boxes are drawn again.
const Move kNameMoves[] = {
    withLegend(kFirstMove, "First Name"),       withLegend(kNextMove, "Next Name"),
    withLegend(kPreviousMove, "Previous Name"), withLegend(kLastAgainMove, "Last Name"),
    withLegend(kSkip10Move, "Skip 10 Names"),   withLegend(kSkip100Move, "Skip 100 Names")};
const ModeAction kNameActions[] = {
    {Key::function(6), stayFrom<findNameFromPrompt>, "Find Name"},
    {Key::function(9), stayFrom<nextAlphabetLetter>, "Next Alphabet Letter"}};
const ModeKeys kNameKeys{kLayout.nameBoxRow,
                         showNameHelp,
                         &BrowseState::namePosition,
                         itemCountOf,
                         showNameAt,
                         kNameMoves,
                         kNameActions,
                         6};

}  // namespace

void drawNameLegend(Program& p) { drawModeLegend(p, kNameKeys); }

void showNameAt(Program& p, int position) {
  p.state.namePosition = position;
  readItemAtNamePosition(p);
  showNameJustRead(p);
}

void findName(Program& p, const std::string& findText, NameProbes* probes) {
  const Tables& t = p.store.tables;
  const int n = t.namePrefixCount();
  if (n < 1) {  // only a table that was never completed has no rows
    showNameAt(p, p.state.namePosition);
    return;
  }
  if (sortsBefore(findText, t.namePrefix(1).key)) {
    showNameAt(p, t.namePrefix(1).position);
    return;
  }
  if (sortsBefore(t.namePrefix(n).key, findText)) {
    showNameAt(p, t.namePrefix(n).position);
    return;
  }
  // A key typed exactly needs no name compared at all.
  for (int i = 1; i <= n; ++i) {
    if (findText == t.namePrefix(i).key) {
      showNameAt(p, t.namePrefix(i).position);
      return;
    }
  }
  // The keys ascend, so some pair of neighbours brackets the text.
  for (int i = 2; i <= n; ++i) {
    if (sortsBefore(t.namePrefix(i - 1).key, findText) &&
        sortsBefore(findText, t.namePrefix(i).key)) {
      searchNameRange(p, t.namePrefix(i - 1).position, t.namePrefix(i).position, findText, probes);
      return;
    }
  }
}

void searchNameRange(Program& p, int lo, int hi, const std::string& findText, NameProbes* probes) {
  BrowseState& s = p.state;
  if (hi < lo) hi = lo;  // a prefix table whose positions fall back: search the lower end
  while (hi - lo > 1) {
    const int mid = lo + (hi - lo) / 2;
    probeName(p, mid, probes);
    if (findText == s.nameBoxText) {
      showNameAt(p, mid);
      return;
    }
    if (sortsBefore(findText, s.nameBoxText)) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  // Downwards: the upper end is shown when it begins with the text, else the lower end.
  for (int t = hi; t >= lo; --t) {
    probeName(p, t, probes);
    if (beginsWith(s.nameBoxText, findText) || sortsBefore(s.nameBoxText, findText)) {
      showNameJustRead(p);
      return;
    }
  }
  // Nothing held: the name at lo was read last.
  showNameJustRead(p);
}

// Goes to the first name of the next initial letter present in the prefix table; on the
// last letter the position stays. Either way the name and its item are drawn again.
void nextAlphabetLetter(Program& p, int position) {
  BrowseState& s = p.state;
  const Tables& t = p.store.tables;
  s.namePosition = position;
  readItemAtNamePosition(p);
  // An empty name has no first letter: every letter comes after it.
  const int first = s.nameBoxText.empty() ? -1 : static_cast<unsigned char>(s.nameBoxText[0]);
  position = s.namePosition;  // as the read left it
  for (int i = 1; i <= t.namePrefixCount(); ++i) {
    const std::string& key = t.namePrefix(i).key;
    if (!key.empty() && static_cast<unsigned char>(key[0]) > first) {
      position = t.namePrefix(i).position;
      break;
    }
  }
  showNameAt(p, position);
}

void runNameMode(Program& p) {
  drawNameLegend(p);
  // The ITEM box changes at once to the item of the current name.
  showNameAt(p, p.state.namePosition);
  runModeKeys(p, kNameKeys);
}

}  // namespace kvmr
