#pragma once
// NAME mode: the items in the alphabetical order of their names.

#include <string>
#include <vector>

namespace kvmr {

struct Program;

void runNameMode(Program& p);
// A trace, when given, receives every name position the search reads, in order.
using NameProbes = std::vector<int>;
void drawNameLegend(Program& p);
// Makes `position` the name position and shows its name and its item.
void showNameAt(Program& p, int position);
void findName(Program& p, const std::string& findText, NameProbes* probes = nullptr);
void searchNameRange(Program& p, int lo, int hi, const std::string& findText,
                     NameProbes* probes = nullptr);
// From the name at `position`, the first name of the next initial letter.
void nextAlphabetLetter(Program& p, int position);

}  // namespace kvmr
