#pragma once
// `kvmr-edition site`: an edition (or a selection of it) as a folder of static web pages.

#include <iosfwd>
#include <string>
#include <vector>

namespace kvmr::tool {

// The words after the program name (args[0] is "site"); returns the exit status. Throws
// UsageError for wrong words, Failure (or the store's RuntimeError) when it cannot go on.
int siteCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kvmr::tool
