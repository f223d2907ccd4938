#include "tool/support/words.hpp"

#include <algorithm>
#include <ostream>

#include "text/printable.hpp"

namespace kvmr::tool {

std::string grouped(long long n) {
  const std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out = n < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string plural(long n, const std::string& one, const std::string& many) {
  return grouped(n) + " " + (n == 1 ? one : many.empty() ? one + "s" : many);
}

void say(std::ostream& stream, std::string_view text) {
  size_t at = 0;
  while (at <= text.size()) {
    const size_t end = std::min(text.find('\n', at), text.size());
    stream << printable(text.substr(at, end - at)) << "\n";
    if (end == text.size()) break;
    at = end + 1;
  }
}

}  // namespace kvmr::tool
