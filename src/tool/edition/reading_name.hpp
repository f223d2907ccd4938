#pragma once
// An item's name as a person writes it. Items file a person and a name that begins with an
// article in sort form, so that the name order finds them by their first word that counts:
// "SMITH/JOHN" and "COYOTE BOOKSHOP/THE". Labels, the directory's entries, the exports and
// the site give them back in reading order: "JOHN SMITH", "THE COYOTE BOOKSHOP".

#include <string>
#include <string_view>

namespace kvmr::tool {

struct NameForm {
  enum class Kind { kPlain, kPerson, kArticle };
  Kind kind = Kind::kPlain;   // no sort form; a person's (LAST/FIRST); NAME/THE
  std::string reading;        // the name in reading order
  std::string family, given;  // a person's parts (N's first two), else empty
};

// The name taken apart at its last '/', when text stands on both sides of it and neither
// side begins or ends with a blank: "THE" (or "A", "AN") after it makes an article's name,
// anything else a person's. "AC/DC FAN CLUB" has text on both sides too and so reads
// "DC FAN CLUB AC": a name that holds a '/' of its own is best filed as "AC/DC FAN CLUB/"
// which has nothing after it and stays as it is (less its closing '/').
NameForm nameForm(std::string_view name);

// nameForm(name).reading.
std::string readingName(std::string_view name);

// The name as a list in name order shows it, its first word that counts first and the rest
// after a comma: "SMITH, JOHN", "COYOTE BOOKSHOP, THE"; a plain name as it reads.
std::string listedName(std::string_view name);

}  // namespace kvmr::tool
