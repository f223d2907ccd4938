#include "store/edition_folder.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace kvmr {

EditionFolder::EditionFolder(std::string path) : path_(std::move(path)) {
  // O_PATH asks only to look into the folder, as opening a file in it by its path did: a
  // folder that can be searched but not listed is held as well.
  fd_ = ::open(path_.empty() ? "." : path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) error_ = errno;
}

EditionFolder::~EditionFolder() {
  if (fd_ >= 0) ::close(fd_);
}

EditionFolder::EditionFolder(EditionFolder&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)), error_(other.error_) {}

EditionFolder& EditionFolder::operator=(EditionFolder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
    error_ = other.error_;
  }
  return *this;
}

EditionFolder EditionFolder::again() const {
  EditionFolder copy;
  copy.path_ = path_;
  copy.error_ = error_;
  if (fd_ >= 0) {
    copy.fd_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (copy.fd_ < 0) copy.error_ = errno;
  }
  return copy;
}

int EditionFolder::openFile(const char* name, int flags) const {
  if (fd_ < 0) {
    errno = error_;
    return -1;
  }
  return ::openat(fd_, name, flags | O_CLOEXEC);
}

bool EditionFolder::has(const char* name, int& error) const {
  struct stat st {};
  if (fd_ < 0) {
    error = error_;
    return false;
  }
  const bool there = ::fstatat(fd_, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
  error = there ? 0 : errno;
  return there;
}

int EditionFolder::openForLock() const {
  if (fd_ < 0) {
    errno = error_;
    return -1;
  }
  return ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace kvmr
