#pragma once
// `dump`: an edition's items in the formats other programs read.

#include <iosfwd>
#include <string>
#include <vector>

#include "store/edition.hpp"

namespace kvmr::tool {

enum class DumpFormat { kText, kCsv, kJson, kVcard, kItems };
// Writes every item of the edition; returns what could not be read, in words (the rest has
// been written). Throws when the edition cannot be opened at all.
std::vector<std::string> dumpEdition(const std::string& dir, const CarriedEdition& tables,
                                     DumpFormat format, std::ostream& out);

}  // namespace kvmr::tool
