/*
 * Sorts a command's words into positional arguments, options and flags, and looks them up by name.
 * parseArguments checks each name against the caller's lists before storing it. Names keep their
 * leading dashes, both in those lists and in later lookups.
 */
#include "tool/support/arguments.hpp"

#include <algorithm>

namespace kvmr::tool {

// The pointer is into `options` and holds only while that vector is unchanged. For a repeated
// option it is the first value.
const std::string* Arguments::option(const std::string& name) const {
  for (const auto& [k, v] : options)
    if (k == name) return &v;
  return nullptr;
}

std::vector<std::string> Arguments::values(const std::string& name) const {
  std::vector<std::string> all;
  for (const auto& [k, v] : options)
    if (k == name) all.push_back(v);
  return all;
}

bool Arguments::flag(const std::string& name) const {
  return std::find(flags.begin(), flags.end(), name) != flags.end();
}

Arguments parseArguments(const std::vector<std::string>& args, size_t from,
                         const std::vector<std::string>& allowed,
                         const std::vector<std::string>& allowedFlags,
                         const std::vector<std::string>& repeatable) {
  Arguments a;
  for (size_t i = from; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Only two dashes at the start make an option; "-x" is positional.
    if (arg.rfind("--", 0) != 0) {
      a.positional.push_back(arg);
      continue;
    }
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    if (std::find(allowedFlags.begin(), allowedFlags.end(), name) != allowedFlags.end()) {
      if (equals != std::string::npos) throw UsageError(name + " takes no value");
      if (a.flag(name)) throw UsageError(name + " given twice");
      a.flags.push_back(name);
      continue;
    }
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end())
      throw UsageError("unknown option " + name);
    // Tested here so that args[++i] below stays within the vector.
    if (equals == std::string::npos && i + 1 >= args.size())
      throw UsageError(name + " needs a value");
    const bool repeats = std::find(repeatable.begin(), repeatable.end(), name) != repeatable.end();
    if (a.option(name) && !repeats) throw UsageError(name + " given twice");
    // The next word is taken as the value even if it begins with dashes; "--name=" gives an empty
    // value.
    a.options.emplace_back(name, equals == std::string::npos ? args[++i] : arg.substr(equals + 1));
  }
  return a;
}

}  // namespace kvmr::tool
