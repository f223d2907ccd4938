#pragma once
// KEYWORD mode: the items filed under each subject keyword.

#include <string>

namespace kvmr {

struct Program;

void runKeywordMode(Program& p);
void drawKeywordLegend(Program& p);
void showKeyword(Program& p);
// The current keyword's items into the shared list; the main screen's KEYWORD box shows them.
void buildKeywordItems(Program& p);
void readKeywordPointers(Program& p, int startRecord);
void findKeyword(Program& p, const std::string& keywordSearchText);

}  // namespace kvmr
