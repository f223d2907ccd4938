#pragma once
// Letters of every script spelled in plain Latin letters, by ICU's transliterators. Only the
// edition tool links this unit (and ICU); the browser folds with the code page alone.

#include <string>
#include <string_view>

namespace kvmr {

// `utf8` in Latin letters and ASCII signs where ICU knows a way (NFKC, then Any-Latin, then
// Latin-ASCII): "Иван" -> "Ivan", "ﬃ" -> "ffi". What it cannot spell stays as it was.
std::string latinAscii(std::string_view utf8);

}  // namespace kvmr
