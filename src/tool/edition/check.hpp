#pragma once
// `check`: every damage of an edition, in words.

#include <string>
#include <vector>

#include "store/edition.hpp"

namespace kvmr::tool {

// Every damage found in the edition in `dir` read with `tables`, in words; empty when sound.
std::vector<std::string> checkEdition(const std::string& dir, const CarriedEdition& tables);

}  // namespace kvmr::tool
