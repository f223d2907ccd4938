/*
 * Writes a whole number with a comma between groups of three digits, counted from the right.
 */
#include "tool/words.hpp"

namespace kvmr::tool {

std::string grouped(long long n) {
  const std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out = n < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    // In "1234567", 6 digits remain at index 1 and 3 at index 4.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace kvmr::tool
