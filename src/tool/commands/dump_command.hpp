#pragma once
// `kvmr-edition dump`: an edition's items in other formats.

#include <iosfwd>
#include <string>
#include <vector>

namespace kvmr::tool {

// The words after the program name (args[0] is "dump"); returns the exit status. Throws
// UsageError for wrong words, Failure (or the store's RuntimeError) when it cannot go on.
int dumpCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kvmr::tool
