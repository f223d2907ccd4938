#pragma once
// A command's words: positional arguments and --options with one value each, and the way a
// command says its words are wrong.

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kvmr::tool {

// Thrown by a command whose words are wrong; runTool prints it with the usage and ends with
// status 2.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& why) : std::runtime_error(why) {}
};

// Positional arguments and --options with one value each, as "--name VALUE" or
// "--name=VALUE".
struct Arguments {
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> options;
  const std::string* option(const std::string& name) const;
};

// The words of `args` from `from` on. Throws UsageError for an option not in `allowed`, one
// without its value, or one given twice.
Arguments parseArguments(const std::vector<std::string>& args, size_t from,
                         const std::vector<std::string>& allowed);

}  // namespace kvmr::tool
