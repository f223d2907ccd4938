#pragma once
// `kvmr-edition list`: the keywords or the geo codes of an edition, one a line, for shell
// completion and for anyone who wants to know what a selection can name.

#include <iosfwd>
#include <string>
#include <vector>

namespace kvmr::tool {

// The words after the program name (args[0] is "list"); returns the exit status.
int listCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kvmr::tool
