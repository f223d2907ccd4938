// The edition tool's romanisation: ICU linked in.
#include "text/transliteration.hpp"

#include "text/romanisation.hpp"

namespace kvmr {

namespace {

// One table serves every call, because the transliterators made for latinAscii and latinSpelling
// are kept inside it; a new IcuCalls for each call would have to make them again each time.
IcuCalls& linkedIcu() {
  static IcuCalls calls = [] {
    IcuCalls c;
    c.getScript = uscript_getScript;
    c.charName = u_charName;
    c.isAlpha = u_isalpha;
    c.charType = u_charType;
    c.open = utrans_openU;
    c.transliterate = utrans_transUChars;
    return c;
  }();
  return calls;
}

}  // namespace

std::string latinAscii(std::string_view utf8) { return latinAsciiBy(linkedIcu(), utf8); }

std::string latinSpelling(std::string_view utf8) { return latinSpellingBy(linkedIcu(), utf8); }

}  // namespace kvmr
