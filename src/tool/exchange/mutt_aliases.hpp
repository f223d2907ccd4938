#pragma once
// Mail readers' alias files: `alias KEY "NAME" <ADDRESS>` lines, written from an edition's
// e-mail addresses and read as an address book.

#include <iosfwd>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tool/exchange/contact.hpp"

namespace kvmr::tool {

// Whether the bytes are an alias file: its first line that is neither blank nor a comment
// begins with "alias".
bool isMuttAliasFile(std::string_view bytes);

// Each alias line a contact: the alias its nickname, the first address's name its name (the
// alias when it has none), every address its e-mail. Other lines are told and skipped.
ContactFile readMuttAliases(std::string_view bytes);

// Alias lines one item at a time. An alias is the item's name in reading order in small
// ASCII letters and digits, words joined by '-' ("john-smith"), made unique by -2, -3...;
// the name and address are quoted so that the reader's rc parser runs and expands nothing.
class MuttAliasWriter {
 public:
  // `name` and `addresses` in UTF-8; an address an alias cannot hold as it is (a blank,
  // <, >, quotes, parentheses, a comma) is left out and told in `problems`.
  void item(int number, const std::string& name, const std::vector<std::string>& addresses,
            std::ostream& out, std::vector<std::string>& problems);

 private:
  std::set<std::string> used_;
};

}  // namespace kvmr::tool
