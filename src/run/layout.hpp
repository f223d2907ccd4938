#pragma once
// Laying an item out in the ITEM box, and the NAME and KEYWORD box lines.

#include <string_view>

namespace kvmr {

struct Program;

void showItem(Program& p);
void splitLines(Program& p, std::string_view text, std::string_view separator);
void showNameBox(Program& p);
void showKeywordBox(Program& p);

}  // namespace kvmr
