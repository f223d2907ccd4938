#pragma once
// How the edition tool writes numbers into its messages.

#include <string>

namespace kvmr::tool {

// "1,234": capacities and sizes as a reader takes them in at a glance.
std::string grouped(long long n);

}  // namespace kvmr::tool
