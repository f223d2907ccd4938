#pragma once
// What a path that should be a regular file is instead, as messages say it.

#include <sys/stat.h>

namespace kvmr::tool {

// "a directory", "a FIFO", "a socket", "a device" or "not a regular file".
const char* kindOf(mode_t mode);

}  // namespace kvmr::tool
