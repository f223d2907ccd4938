#pragma once
// The pages that tell how to order this and other databases, each until a key is pressed.

namespace kvmr {

struct Program;

void showOrderingPage(Program& p);
void showOtherDatabasesPage(Program& p);
void showYourDatabasePage(Program& p);

}  // namespace kvmr
