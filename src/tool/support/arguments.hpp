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

// Thrown where a command's words ask for its help (--help or -h, where no option takes it as
// its value): runTool prints that command's usage and ends with status 0.
class HelpRequested : public std::exception {
 public:
  const char* what() const noexcept override { return "help requested"; }
};

// Positional arguments, --options with one value each, as "--name VALUE" or
// "--name=VALUE", and --flags without one; every word after a bare "--" is positional.
struct Arguments {
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> options;
  std::vector<std::string> flags;
  const std::string* option(const std::string& name) const;        // the value, or null
  std::vector<std::string> values(const std::string& name) const;  // each value, in order
  bool flag(const std::string& name) const;
};

// The words of `args` from `from` on. Throws HelpRequested for --help or -h, UsageError for an
// option not in `allowed` or `allowedFlags`, an option without its value, a flag with one, or
// either given twice (an option among `repeatable` may be given again).
Arguments parseArguments(const std::vector<std::string>& args, size_t from,
                         const std::vector<std::string>& allowed,
                         const std::vector<std::string>& allowedFlags = {},
                         const std::vector<std::string>& repeatable = {});

}  // namespace kvmr::tool
