#pragma once
// KEYWORD mode: the items filed under each subject keyword.

#include <string>

namespace kvmr {

struct Program;

void runKeywordMode(Program& p);
void drawKeywordLegend(Program& p);
// Makes `row` the current keyword and shows it, its count and its first item.
void showKeywordAt(Program& p, int row);
// The current keyword's items into the shared list; the main screen's KEYWORD box shows them.
void buildKeywordItems(Program& p);
void readKeywordPointers(Program& p, int startRecord);
// Makes the keyword the text finds the current one and shows it in the box; returns its row.
int findKeyword(Program& p, const std::string& keywordSearchText);

}  // namespace kvmr
