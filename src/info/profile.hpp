#pragma once
// The database profile: what the edition holds, until a key is pressed.

namespace kvmr {

struct Program;

void showProfile(Program& p);

}  // namespace kvmr
