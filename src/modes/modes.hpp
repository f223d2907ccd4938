#pragma once
// The four browsing modes and the find prompt.

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kvmr {

struct Program;
struct KeyAction;

void runItemMode(Program& p);
void runNameMode(Program& p);
void runKeywordMode(Program& p);
void runGeoMode(Program& p);

// The main screen: its legend, and its frames with the four boxes as the modes fill them.
// The main loop's keys F1..F9 are its actions (F10 ends the loop, which is the caller's);
// they make its legend.
std::span<const KeyAction> mainKeyActions();
void drawMainLegend(Program& p);
void drawMainScreen(Program& p);

// Shared with the main screen.
void buildKeywordItems(Program& p);
void selectGeoEntry(Program& p);
// The number of items at the current GEO row, when the row has one.
std::optional<int> geoItemCount(const Program& p);

// ITEM mode. Besides the function keys, / finds a text in the items after the one shown
// and n finds the last such text again.
void drawItemLegend(Program& p);
// The first item after `from`, going round from the last item to the first and ending on
// `from` itself, whose expanded text holds `text` once folded as the find prompt folds
// (`text` is folded already); 0 when none does. Reads the data file a run at a time.
int findItemHolding(Program& p, int from, const std::string& text);

// NAME mode. A trace, when given, receives every name position the search reads, in order.
using NameProbes = std::vector<int>;
void drawNameLegend(Program& p);
void showNamePosition(Program& p);
void findName(Program& p, const std::string& findText, NameProbes* probes = nullptr);
void searchNameRange(Program& p, int lo, int hi, const std::string& findText,
                     NameProbes* probes = nullptr);
void nextAlphabetLetter(Program& p);

// KEYWORD mode.
void drawKeywordLegend(Program& p);
void showKeyword(Program& p);
void readKeywordPointers(Program& p, int startRecord);
void findKeyword(Program& p, const std::string& keywordSearchText);

// GEO mode.
void drawGeoLegend(Program& p);
void showGeoEntry(Program& p);
bool findGeo(Program& p, const std::string& geoSearchText);

// The find prompt. The kind picks the word of the instruction; below 1 there is no
// instruction at all, and any kind without a word of its own (3, say) leaves the word out.
inline constexpr int kFindKeyword = 1;
inline constexpr int kFindName = 2;
inline constexpr int kFindGeo = 4;      // 3 stays the wordless instruction
inline constexpr int kFindInItems = 5;  // ITEM mode's find in any text: an instruction of its own
inline constexpr int kFindTextLimit = 255;
void showFindPrompt(Program& p, int kind);
std::string readFindText(Program& p, int kind, int boxRow);
// ITEM mode's prompt: the instruction in the ITEM box, then the bar over its first line.
std::string readFindTextInItemBox(Program& p);

// Keys of today's terminals that stand for function keys: in the modes Home, Down, Up, End,
// PgDn, PgUp and q for F2, F3, F4, F5, F7, F8 and F10; in the main loop q alone, where the
// arrows would open modes. A key that stands for one becomes that function key's code.
enum class AliasScope { kModes, kMainLoop };
void applyKeyAliases(Program& p, AliasScope scope);

}  // namespace kvmr
