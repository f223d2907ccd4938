#pragma once
// `kvmr-edition merge`: the contacts of address books merged into a source that exists.

#include <iosfwd>
#include <string>
#include <vector>

namespace kvmr::tool {

// The words after the program name (args[0] is "merge"); returns the exit status. Throws
// UsageError for wrong words, Failure when it cannot go on.
int mergeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kvmr::tool
