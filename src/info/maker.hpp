#pragma once
// The maker's and the author's contact details, shown on the notices, the ordering pages and
// the author page. Kept together so that a change of address is made in one place.

#include <array>
#include <string_view>

namespace kvmr {

class Screen;

// The maker's name as every screen shows it.
inline constexpr std::string_view kMakerName = "Marrowind Software";

inline constexpr std::array<std::string_view, 3> kMakerAddress = {
    "Post Office Box 4417", "112 Quarry Hill Road", "Millbrook, VT 05999"};
inline constexpr std::string_view kMakerFax = "FAX: (802) 555-0147";
inline constexpr std::string_view kMakerMail = "E-mail: orders@marrowind.example.com";

// The author answers his mail at the maker's box.
inline constexpr std::array<std::string_view, 2> kAuthorAddress = {
    "Ambrose Quillfeather, Marrowind Software", "Post Office Box 4417, Millbrook, VT 05999"};
inline constexpr std::string_view kAuthorMail = "E-mail: ambrose@marrowind.example.com";

// "Marrowind Software" at (row, column) and its postal address on the three rows below; with
// fax and mail, the fax line two rows under the address and the mail line two rows further.
// Column 15 and 29 are reached by print-zone advances, as on every page.
void printMakerBlock(Screen& screen, int row, int column, bool withFaxAndMail);

}  // namespace kvmr
