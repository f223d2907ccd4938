#pragma once
// The plain ASCII tests and trims that item texts and address book lines are read with.

#include <string>
#include <string_view>

namespace kvmr {

inline bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Blanks and tabs: what a vCard line may carry around its parts.
inline constexpr std::string_view kBlanks = " \t";
// Every ASCII white space, line ends too: what a CSV cell may carry.
inline constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";

// `s` without the characters of `around` at either end.
inline std::string trimmed(std::string_view s, std::string_view around = kBlanks) {
  const size_t b = s.find_first_not_of(around);
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(around) - b + 1));
}

}  // namespace kvmr
