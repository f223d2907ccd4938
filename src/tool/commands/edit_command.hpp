#pragma once
// `kvmr-edition edit`: an edition's source in the user's editor, built again when it builds.

#include <iosfwd>
#include <string>
#include <vector>

namespace kvmr::tool {

// The words after the program name (args[0] is "edit"); returns the exit status. Throws
// UsageError for wrong words, Failure when it cannot go on.
int editCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kvmr::tool
