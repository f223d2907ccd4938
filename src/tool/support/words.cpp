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

std::string quotedValue(std::string_view value) {
  if (value.size() <= kQuotedBytes) return "\"" + std::string(value) + "\"";
  // Cut before a whole character, as printable cuts, its "..." inside the quotes.
  return "\"" + printable(value, kQuotedBytes) + "\" (" +
         grouped(static_cast<long long>(value.size())) + " bytes)";
}

void say(std::ostream& stream, std::string_view text) {
  // One message, one line: a line feed in it came from outside (a folder's name) and is
  // shown as \x0a like any other control.
  stream << printable(text) << "\n";
}

}  // namespace kvmr::tool
