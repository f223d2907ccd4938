#pragma once
// The four browsing modes and the find prompt.

#include <string>

namespace kvmr {

struct Program;

void runItemMode(Program& p);
void runNameMode(Program& p);
void runKeywordMode(Program& p);
void runGeoMode(Program& p);

// Shared with the main screen.
void buildKeywordItems(Program& p);
void selectGeoEntry(Program& p);
void drawGeoBox(Program& p);

// The find prompt: kind 1 KEYWORD, 2 NAME, 3 GEO's own word, 0 or less no prompt.
void showFindPrompt(Program& p, int kind);
std::string readFindText(Program& p, int kind, int boxRow);

}  // namespace kvmr
