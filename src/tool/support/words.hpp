#pragma once
// How the edition tool writes numbers and outside text into its messages.

#include <iosfwd>
#include <string>
#include <string_view>

namespace kvmr::tool {

// "1,234": capacities and sizes as a reader takes them in at a glance.
std::string grouped(long long n);

// "1 item", "2 items", "3 name prefixes": a count with its noun.
std::string plural(long n, const std::string& one, const std::string& many = "");

// Every line the tool writes about something goes through here: whatever from outside it
// repeats (a path, an argument, a line of a source) reaches the terminal escaped, a line
// feed too. `text` is one line; its line end is said here.
void say(std::ostream& stream, std::string_view text);
// A value from outside in a message, in double quotes: at most a few hundred bytes of it,
// and then how long it was, so that a 5 MB property makes a message of one line.
std::string quotedValue(std::string_view value);
inline constexpr size_t kQuotedBytes = 200;

}  // namespace kvmr::tool
