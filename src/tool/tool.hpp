#pragma once
// kvmr-edition's command line. The commands live in tool/commands, apart from main(), so
// tests can call them directly.

#include <iosfwd>
#include <string>
#include <vector>

namespace kvmr::tool {

// The command line without the program name; returns the exit status
// (0 done, 1 source errors / damage / failure, 2 bad usage).
int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kvmr::tool
