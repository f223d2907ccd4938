#pragma once
// `kvmr-edition query`: the items that hold a text, as a mail reader's query command wants
// their e-mail addresses, or whole in the formats of dump.

#include <iosfwd>
#include <string>
#include <vector>

namespace kvmr::tool {

// The words after the program name (args[0] is "query"); returns the exit status: 0 when
// something matched, 1 when nothing did (or the edition is damaged). Throws UsageError for
// wrong words, Failure (or the store's RuntimeError) when it cannot go on.
int queryCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kvmr::tool
