#pragma once
// `kvmr-edition build`: an edition from its source.

#include <iosfwd>
#include <string>
#include <vector>

namespace kvmr::tool {

// The words after the program name (args[0] is "build"); returns the exit status. Throws
// UsageError for wrong words, Failure (or the store's RuntimeError) when it cannot go on.
int buildCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kvmr::tool
