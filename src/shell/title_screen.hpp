#pragma once
// The title screen that start-up shows, and its block of the database's and the maker's names.

namespace kvmr {

struct Program;

void printTitleBlock(Program& p);
void showTitleScreen(Program& p);

}  // namespace kvmr
