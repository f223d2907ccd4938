#pragma once
// Expanding an item's stored text, and the name at its head.

#include <string>
#include <string_view>

#include "store/tables.hpp"

namespace kvmr {

std::string expandText(std::string_view stored, const PairTable& pairs);
// The same into `out`, whose room is used again.
void expandText(std::string_view stored, const PairTable& pairs, std::string& out);
std::string extractName(std::string_view itemText);

}  // namespace kvmr
