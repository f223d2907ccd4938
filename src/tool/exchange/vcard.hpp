#pragma once
// vCard in (2.1, 3.0, 4.0) and out (4.0 or 3.0).

#include <iosfwd>
#include <string_view>
#include <vector>

#include "tool/edition/source.hpp"
#include "tool/exchange/contact.hpp"

namespace kvmr::tool {

// The cards of a vCard file (2.1, 3.0 or 4.0; several cards; folded lines; CRLF or LF).
ContactFile readVcard(std::string_view bytes);

// Items exported as vCard `version` 4 or 3 (CRLF, folded at 75 octets, UTF-8 from code
// page 437): the address in its parts, phones with their TYPEs, e-mail and web addresses,
// the organisation, title, nickname and note from the lines that hold them.
void writeVcard(const std::vector<SourceItem>& items, std::ostream& out, int version = 4);

}  // namespace kvmr::tool
