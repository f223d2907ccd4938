#pragma once
// Digests of whole files, remembered between runs. Checking an edition's stamp in full reads
// every byte of its 16 MB data file; a file that has not been touched since its digest was
// taken need not be read again. A file is known by what any change to it changes: its device
// and inode, its size, its modification and its status-change times (the last of which no
// program can set back). Only digests of files left alone for a while are kept, so that a
// write within one tick of the file system's clock cannot pass for no change.

#include <string>

namespace kvmr {

// Where the digests are kept: $XDG_CACHE_HOME/kvmr/digests, else ~/.cache/kvmr/digests;
// empty when neither names an absolute folder (then nothing is kept).
std::string digestCachePath();

// The SHA-256 of the open regular file `fd`, read whole through it, as 64 hex digits; empty
// when it cannot be read. Taken from the cache at `cachePath` when the file is the one a
// digest was kept for, and kept there when it was read and may be trusted later. A cache
// that is missing, damaged or cannot be written only costs the reading.
std::string fileDigest(int fd, const std::string& cachePath = digestCachePath());

}  // namespace kvmr
