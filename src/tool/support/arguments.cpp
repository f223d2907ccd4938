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
  // The first wrong word is told once all of them are read, so that a --help further on
  // still gives the help that was asked for.
  std::string wrong;
  const auto fault = [&wrong](std::string why) {
    if (wrong.empty()) wrong = std::move(why);
  };
  for (size_t i = from; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Past a bare `--` every word is positional, so a TEXT or FILE that begins with `--`
    // can still be given.
    if (arg == "--") {
      a.positional.insert(a.positional.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    }
    if (arg == "--help" || arg == "-h") throw HelpRequested();
    if (arg.rfind("--", 0) != 0) {
      a.positional.push_back(arg);
      continue;
    }
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    if (std::find(allowedFlags.begin(), allowedFlags.end(), name) != allowedFlags.end()) {
      if (equals != std::string::npos) fault(name + " takes no value");
      if (a.flag(name)) fault(name + " given twice");
      a.flags.push_back(name);
      continue;
    }
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
      fault("unknown option " + name);
      continue;
    }
    if (equals == std::string::npos && i + 1 >= args.size()) {
      fault(name + " needs a value");
      continue;
    }
    const bool repeats = std::find(repeatable.begin(), repeatable.end(), name) != repeatable.end();
    if (a.option(name) && !repeats) fault(name + " given twice");
    a.options.emplace_back(name, equals == std::string::npos ? args[++i] : arg.substr(equals + 1));
  }
  if (!wrong.empty()) throw UsageError(wrong);
  return a;
}

}  // namespace kvmr::tool
