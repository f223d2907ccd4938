#pragma once
// The help pages of the four modes and the author page, each until a key is pressed.

namespace kvmr {

struct Program;

void showItemHelp(Program& p);
void showItemKeysHelp(Program& p);
void showNameHelp(Program& p);
void showKeywordHelp(Program& p);
void showGeoHelp(Program& p);
void showAuthorPage(Program& p);

}  // namespace kvmr
