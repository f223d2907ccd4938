#pragma once
// The maker's contact block, shown on the notices and the ordering pages.

#include <array>
#include <string_view>

namespace kvmr {

inline constexpr std::array<std::string_view, 3> kMakerAddress = {
    "Post Office Box 4417", "112 Quarry Hill Road", "Millbrook, VT 05999"};
inline constexpr std::string_view kMakerFax = "FAX: (802) 555-0147";
inline constexpr std::string_view kMakerMail = "E-mail: orders@marrowind.example.com";

}  // namespace kvmr
