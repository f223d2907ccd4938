#pragma once
// How the edition tool writes numbers and outside text into its messages.

#include <iosfwd>
#include <string>
#include <string_view>

namespace kvmr::tool {

// "1,234": capacities and sizes as a reader takes them in at a glance.
std::string grouped(long long n);

// Every line the tool writes about something goes through here: whatever from outside it
// repeats (a path, an argument, a line of a source) reaches the terminal escaped.
void say(std::ostream& stream, std::string_view text);

}  // namespace kvmr::tool
