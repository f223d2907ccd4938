#pragma once
// abook's own address book file (~/.abook/addressbook): a [format] section, then one section
// a contact, [0], [1], ..., of KEY=VALUE lines.

#include <string>
#include <string_view>

#include "tool/exchange/contact.hpp"

namespace kvmr::tool {

// Whether the bytes are such a file: its first line that is neither blank nor a comment is a
// section's head, [format] or [0].
bool isAbookFile(std::string_view bytes);

// abook keeps a line break in a note as the two characters \n, in its own file as in its CSV.
std::string abookLineBreaks(std::string note);

// Each numbered section a contact: name, email (several, by commas), address, address2, city,
// state, zip, country, phone (home), workphone, fax, mobile, nick, url, notes and groups; any
// other key is named as not kept.
ContactFile readAbookFile(std::string_view bytes);

}  // namespace kvmr::tool
