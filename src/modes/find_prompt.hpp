#pragma once
// The find prompt the modes share: a blinking bar on the mode's box line, an instruction in
// the ITEM box, and a typed line read over the bar.

#include <string>

namespace kvmr {

struct Program;

// The kind picks the word of the instruction; below 1 there is no instruction at all, and
// any kind without a word of its own (3, say) leaves the word out.
inline constexpr int kFindKeyword = 1;
inline constexpr int kFindName = 2;
inline constexpr int kFindGeo = 4;      // 3 stays the wordless instruction
inline constexpr int kFindInItems = 5;  // ITEM mode's find in any text: an instruction of its own
inline constexpr int kFindTextLimit = 255;
void showFindPrompt(Program& p, int kind);
std::string readFindText(Program& p, int kind, int boxRow);
// ITEM mode's prompt: the instruction in the ITEM box, then the bar over its first line.
std::string readFindTextInItemBox(Program& p);

}  // namespace kvmr
