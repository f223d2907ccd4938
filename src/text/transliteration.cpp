/*
 * Runs text through a single ICU transliterator, converting from UTF-8 to ICU's UTF-16 string and
 * back.
 */
#include "text/transliteration.hpp"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>

namespace kvmr {

std::string latinAscii(std::string_view utf8) {
  // Made once: building the rules takes far longer than using them.
  static const std::unique_ptr<icu::Transliterator> kToAscii = [] {
    UErrorCode error = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> t(
        icu::Transliterator::createInstance("NFKC; Any-Latin; Latin-ASCII", UTRANS_FORWARD, error));
    // A failed creation is kept as null for the rest of the run; it is not tried again.
    return U_FAILURE(error) ? nullptr : std::move(t);
  }();
  // Without a transliterator the input comes back unchanged, so callers may still receive
  // non-ASCII text.
  if (!kToAscii) return std::string(utf8);
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  kToAscii->transliterate(text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace kvmr
