#pragma once
// `kvmr-edition export`: an edition's cards into a folder a sync tool keeps in step.

#include <iosfwd>
#include <string>
#include <vector>

namespace kvmr::tool {

// The words after the program name (args[0] is "export"); returns the exit status.
int exportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kvmr::tool
