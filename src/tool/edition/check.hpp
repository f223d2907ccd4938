#pragma once
// `check`: every damage of an edition, in words.

#include <string>
#include <vector>

#include "store/carried_edition.hpp"

namespace kvmr::tool {

// Every damage found in the edition in `dir` read with `tables`, in words; empty when sound.
// A kind of damage found many times is told a few times and then counted in one line;
// `findings`, when given, is set to the number of damages found, the counted ones included.
std::vector<std::string> checkEdition(const std::string& dir, const CarriedEdition& tables,
                                      long* findings = nullptr);

}  // namespace kvmr::tool
