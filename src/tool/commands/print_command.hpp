#pragma once
// `kvmr-edition print`: an edition's items as mailing labels or as a printed directory, in
// a PDF file.

#include <iosfwd>
#include <string>
#include <vector>

namespace kvmr::tool {

// The words after the program name (args[0] is "print"); returns the exit status. Throws
// UsageError for wrong words, Failure (or the store's RuntimeError) when it cannot go on.
int printCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kvmr::tool
