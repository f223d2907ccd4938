#pragma once
// Reading what the edition tool is given: only regular files, never more than a stated size,
// so a folder, a FIFO, a device or a huge file is refused in words instead of read for ever.

#include <cstddef>
#include <string>

#include "tool/support/failure.hpp"

namespace kvmr::tool {

// A source may be at most this long: twice the source of an edition of 32,767 items.
inline constexpr size_t kMaxSourceBytes = size_t{64} << 20;

// The bytes of the regular file at `path`. Throws Failure, in words, when it is missing, is
// a folder, a FIFO or a device, cannot be read, or is longer than `limit` bytes (told
// before any of it is read).
std::string readInputFile(const std::string& path, size_t limit);

// Throws Failure, in words, unless `dir` is a folder that exists: a folder that is missing
// is told as missing, not as every file it should hold.
void requireFolder(const std::string& dir);

}  // namespace kvmr::tool
