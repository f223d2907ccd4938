#include "tool/support/input.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tool/support/words.hpp"

namespace kvmr::tool {

namespace {

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a directory";
  if (S_ISFIFO(mode)) return "it is a FIFO";
  if (S_ISSOCK(mode)) return "it is a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
  return "it is not a regular file";
}

}  // namespace

std::string readInputFile(const std::string& path, size_t limit) {
  auto refuse = [&](const std::string& why) { return Failure("cannot read " + path + ": " + why); };
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw refuse(std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw refuse(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) throw refuse(kindOf(st.st_mode));
  const auto tooLong = [&] {
    return refuse("it is longer than " + grouped(static_cast<long long>(limit)) +
                  " bytes, the most a source may be");
  };
  if (static_cast<unsigned long long>(st.st_size) > limit) throw tooLong();
  std::string bytes;
  bytes.resize(static_cast<size_t>(st.st_size));
  size_t have = 0;
  // The file may grow while it is read: read at most one byte past the limit to tell it.
  for (;;) {
    if (have == bytes.size()) {
      if (bytes.size() > limit) throw tooLong();
      bytes.resize(std::min(limit + 1, std::max<size_t>(bytes.size() * 2, 4096)));
    }
    const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw refuse(std::strerror(errno));
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  if (have > limit) throw tooLong();
  bytes.resize(have);
  return bytes;
}

void requireFolder(const std::string& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) {
    if (errno == ENOENT) throw Failure(dir + ": no such folder");
    throw Failure("cannot read " + dir + ": " + std::strerror(errno));
  }
  if (!S_ISDIR(st.st_mode)) throw Failure(dir + ": not a folder");
}

}  // namespace kvmr::tool
