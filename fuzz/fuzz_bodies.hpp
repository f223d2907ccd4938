#pragma once
// The bodies of the fuzz targets. libFuzzer's entry point calls them, and so does the plain
// test that replays the committed corpus on every test run, so a case found once keeps being
// checked without clang.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace kvmr::fuzz {

// A property of the store or the layout that did not hold. Damaged input may only ever end
// in a RuntimeError; anything else escaping a body (this included) is a finding.
struct Finding : std::logic_error {
  using std::logic_error::logic_error;
};

// The message is made only when the property fails: the checks run on every cell and every
// read of every input, and the fuzzer's speed is theirs.
inline void require(bool holds, const char* what) {
  if (!holds) throw Finding(what);
}
template <typename Message>
void require(bool holds, Message&& what) {
  if (!holds) throw Finding(std::string(what()));
}

// The four database files from one input: opened and read item by item and by name.
int fuzzEdition(const std::uint8_t* data, std::size_t size);
// The carried-table loaders and the pair table on arbitrary bytes.
int fuzzTables(const std::uint8_t* data, std::size_t size);
// Expansion through a pair table from the input, then the item layout on the screen.
int fuzzExpand(const std::uint8_t* data, std::size_t size);
// The edition source reader of `build`, and the vCard and CSV importers: the input is the file.
int fuzzSource(const std::uint8_t* data, std::size_t size);
int fuzzVcard(const std::uint8_t* data, std::size_t size);
int fuzzCsv(const std::uint8_t* data, std::size_t size);
// A source, a zero byte and an address book: the book merged into the source.
int fuzzMerge(const std::uint8_t* data, std::size_t size);
// The terminal's bytes through the key decoder, whole and in pieces, and through the input
// that reads them as the browser does: keys, escape sequences, mouse reports, pastes.
int fuzzInput(const std::uint8_t* data, std::size_t size);

}  // namespace kvmr::fuzz
