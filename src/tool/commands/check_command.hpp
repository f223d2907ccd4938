#pragma once
// `kvmr-edition check`: every damage of an edition, in words.

#include <iosfwd>
#include <string>
#include <vector>

namespace kvmr::tool {

// The words after the program name (args[0] is "check"); returns the exit status. Throws
// UsageError for wrong words, Failure (or the store's RuntimeError) when it cannot go on.
int checkCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kvmr::tool
