#pragma once
// Letters of every script spelled in plain Latin letters, by ICU's transliterators. Only the
// edition tool links this unit (and ICU); the browser spells what is typed by the same rules
// with an ICU it loads when a typed letter first needs it (romanisation.hpp).

#include <string>
#include <string_view>

namespace kvmr {

// `utf8` in Latin letters and ASCII signs where ICU knows a way (NFKC, then Any-Latin, then
// Latin-ASCII): "Иван" -> "Ivan", "ﬃ" -> "ffi". What it cannot spell stays as it was.
std::string latinAscii(std::string_view utf8);

// `utf8` with each run of another script than Latin spelled in Latin letters and ASCII signs
// by the romanisation its names are written with abroad: Cyrillic by BGN/PCGN (Russian,
// Ukrainian or Belarusian, as the run's letters tell), Greek by UNGEGN, Arabic, Hebrew,
// Armenian and Georgian by BGN/PCGN, any other by Any-Latin. A run is the letters of one
// script with the blanks and signs between them, so "Микола Їжак" is read as Ukrainian
// whole. Latin letters, and the signs outside a run, stay as they were (with their marks).
std::string latinSpelling(std::string_view utf8);

}  // namespace kvmr
