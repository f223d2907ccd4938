#pragma once
// What stops a command of the edition tool: thrown where it happens, in words a user can act
// on, and caught once by runTool, which prints it and ends with status 1. The store's own
// RuntimeError reaches the same handler, so the tool has one way of failing.

#include <stdexcept>
#include <string>

namespace kvmr::tool {

class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& sentence) : std::runtime_error(sentence) {}
};

}  // namespace kvmr::tool
