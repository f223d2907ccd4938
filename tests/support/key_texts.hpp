#pragma once
// Key texts as the key tests print them: each in brackets, its bytes outside printable ASCII
// as their numbers, so that a failure shows which bytes differ.

#include <string>
#include <vector>

namespace kvmr::test {

using Keys = std::vector<std::string>;

inline std::string show(const Keys& keys) {
  std::string out;
  for (const auto& k : keys) {
    out += "[";
    for (unsigned char c : k)
      out += (c < 0x20 || c >= 0x7f) ? "\\" + std::to_string(c) : std::string(1, c);
    out += "]";
  }
  return out;
}

}  // namespace kvmr::test
