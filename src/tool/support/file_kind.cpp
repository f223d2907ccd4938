/*
 * Names a file's type from its mode bits, with a general phrase for types not singled out.
 */
#include "tool/support/file_kind.hpp"

namespace kvmr::tool {

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

}  // namespace kvmr::tool
