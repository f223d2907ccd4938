#include "tool/support/input.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "store/default_edition.hpp"
#include "tool/support/file_kind.hpp"
#include "tool/support/words.hpp"

namespace kvmr::tool {

namespace {

Failure tooLong(const std::string& name, size_t limit) {
  return Failure("cannot read " + name + ": it is longer than " +
                 grouped(static_cast<long long>(limit)) +
                 " bytes, the most kvmr-edition reads of one input");
}

// All `fd` gives up to its end, `expected` bytes to begin with; more than `limit` is refused
// as soon as it is read. A file may grow while it is read, and a pipe tells no size at all.
std::string readUpTo(int fd, const std::string& name, size_t expected, size_t limit) {
  std::string bytes;
  // A byte more than expected, so that the end is read without growing: a string doubled for
  // that one read would keep the room twice the file's size as long as it is held.
  bytes.resize(std::min(expected, limit) + 1);
  size_t have = 0;
  // At most one byte past the limit is read to tell it.
  for (;;) {
    if (have == bytes.size()) {
      if (bytes.size() > limit) throw tooLong(name, limit);
      bytes.resize(std::min(limit + 1, std::max<size_t>(bytes.size() * 2, 4096)));
    }
    const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Failure("cannot read " + name + ": " + std::strerror(errno));
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  if (have > limit) throw tooLong(name, limit);
  bytes.resize(have);
  return bytes;
}

}  // namespace

std::string readInputFile(const std::string& path, size_t limit, Links links) {
  auto refuse = [&](const std::string& why) { return Failure("cannot read " + path + ": " + why); };
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC |
                                          (links == Links::kRefused ? O_NOFOLLOW : 0));
  if (fd < 0) {
    if (errno == ELOOP && links == Links::kRefused)
      throw refuse("it is a link, and links are not followed");
    throw refuse(std::strerror(errno));
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw refuse(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) throw refuse(std::string("it is ") + kindOf(st.st_mode));
  if (static_cast<unsigned long long>(st.st_size) > limit) throw tooLong(path, limit);
  return readUpTo(fd, path, static_cast<size_t>(st.st_size), limit);
}

std::string readInputStream(int fd, const std::string& name, size_t limit) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw Failure("cannot read " + name + ": " + std::strerror(errno));
  if (S_ISDIR(st.st_mode)) throw Failure("cannot read " + name + ": it is a directory");
  // A file given as standard input tells its size; a pipe or a terminal does not.
  const size_t expected = S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0;
  if (expected > limit) throw tooLong(name, limit);
  return readUpTo(fd, name, expected, limit);
}

namespace {

bool namesStandardInput(const std::string& path) {
  return path == "/dev/stdin" || path == "/dev/fd/0" || path == "/proc/self/fd/0";
}

}  // namespace

bool isStreamInput(const std::string& path) {
  if (namesStandardInput(path)) return true;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

std::string readStreamInput(const std::string& path, int stdinFd, size_t limit) {
  if (namesStandardInput(path)) return readInputStream(stdinFd, path, limit);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Failure("cannot read " + path + ": " + std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // What was a pipe when looked at must still be one when opened.
  if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode))
    throw Failure("cannot read " + path + ": it is no longer a pipe");
  return readInputStream(fd, path, limit);
}

std::vector<FolderEntry> listFolder(const std::string& dir) {
  auto refuse = [&] { return Failure("cannot read " + dir + ": " + std::strerror(errno)); };
  DIR* d = ::opendir(dir.c_str());
  if (!d) throw refuse();
  struct Closer {
    DIR* d;
    ~Closer() { ::closedir(d); }
  } closer{d};
  std::vector<FolderEntry> entries;
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(d);
    if (!e) {
      if (errno != 0) throw refuse();
      break;
    }
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    FolderEntry entry{name, FolderEntry::kOther};
    struct stat st {};
    // The entry itself, not what a link points to.
    if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISREG(st.st_mode))
        entry.kind = FolderEntry::kFile;
      else if (S_ISDIR(st.st_mode))
        entry.kind = FolderEntry::kFolder;
      else if (S_ISLNK(st.st_mode))
        entry.kind = FolderEntry::kLink;
    }
    entries.push_back(std::move(entry));
  }
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

bool isFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void requireFolder(const std::string& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) {
    if (errno == ENOENT) throw Failure(dir + ": no such folder");
    throw Failure("cannot read " + dir + ": " + std::strerror(errno));
  }
  if (!S_ISDIR(st.st_mode)) throw Failure(dir + ": not a folder");
}

std::string defaultEditionTarget() {
  const DefaultEdition edition = defaultEdition();
  if (edition.folder.empty())
    throw Failure("no DIR given, and neither KVMR_EDITION nor HOME names a default edition");
  return edition.folder;
}

std::string defaultEditionFolder() {
  defaultEditionTarget();
  const DefaultEdition edition = defaultEdition();
  if (!isFolder(edition.folder))
    throw Failure("no DIR given, and no edition at " + describeDefaultEdition(edition) +
                  (edition.fromVariable ? std::string()
                                        : " (set KVMR_EDITION, or build one there with "
                                          "kvmr-edition build SOURCE)"));
  return edition.folder;
}

void requireFolderAbove(const std::string& dir) {
  std::string trimmed = dir;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  if (const std::filesystem::path parent = std::filesystem::path(trimmed).parent_path();
      !parent.empty() && !std::filesystem::exists(trimmed))
    requireFolder(parent.string());
}

}  // namespace kvmr::tool
