#pragma once
// The notice that the edition is getting old, until a key is pressed.

#include <string_view>

namespace kvmr {

struct Program;

void showAgeNotice(Program& p, std::string_view ageText);

}  // namespace kvmr
