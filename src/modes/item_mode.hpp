#pragma once
// ITEM mode: the items in their stored order. Besides the function keys, / finds a text in
// the items after the one shown and n finds the last such text again.

#include <string>

namespace kvmr {

struct Program;

void runItemMode(Program& p);
void drawItemLegend(Program& p);
// The first item after `from`, going round from the last item to the first and ending on
// `from` itself, whose expanded text holds `text` once folded as the find prompt folds
// (`text` is folded already); 0 when none does. Reads the data file a run at a time.
int findItemHolding(Program& p, int from, const std::string& text);

}  // namespace kvmr
