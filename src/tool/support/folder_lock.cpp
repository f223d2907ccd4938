#include "tool/support/folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <ostream>
#include <utility>

#include "tool/support/words.hpp"

namespace kvmr::tool {

namespace {

// The folders this process holds, by device and inode: the descriptor that holds the lock
// and how many holders share it. A second flock of the same folder through another
// descriptor would wait for the process itself.
struct Held {
  int fd = -1;
  int holders = 0;
};
std::mutex heldMutex;
std::map<std::pair<unsigned long long, unsigned long long>, Held> held;

std::string reason(int error) { return std::strerror(error); }

int openFolder(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw Failure("cannot lock " + dir + " for writing: " + reason(errno));
  return fd;
}

// A reader's look takes the lock shared for an instant; a writer that may not wait tries
// a few times over a tenth of a second before it calls the folder busy.
bool tryLock(int fd) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    ::usleep(5000);
  }
  return false;
}

}  // namespace

FolderLock::FolderLock(const std::string& dir, LockWait wait, std::ostream* notes) {
  bool told = false;
  for (;;) {
    const int fd = openFolder(dir);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      const int error = errno;
      ::close(fd);
      throw Failure("cannot lock " + dir + " for writing: " + reason(error));
    }
    const auto key = std::make_pair(static_cast<unsigned long long>(st.st_dev),
                                    static_cast<unsigned long long>(st.st_ino));
    {
      const std::lock_guard<std::mutex> guard(heldMutex);
      auto it = held.find(key);
      if (it != held.end()) {
        ::close(fd);
        ++it->second.holders;
        device_ = key.first;
        inode_ = key.second;
        return;
      }
    }
    if (!tryLock(fd)) {
      if (errno != EWOULDBLOCK && errno != EINTR) {
        const int error = errno;
        ::close(fd);
        throw Failure("cannot lock " + dir + " for writing: " + reason(error));
      }
      if (wait == LockWait::kNoWait) {
        ::close(fd);
        throw Failure(dir + " is being written by another kvmr-edition; nothing done (without " +
                      "--no-wait the run waits for it)");
      }
      if (notes && !told)
        say(*notes, "kvmr-edition: waiting for another kvmr-edition writing " + dir);
      told = true;
      while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
          const int error = errno;
          ::close(fd);
          throw Failure("cannot lock " + dir + " for writing: " + reason(error));
        }
      }
    }
    // The writer before may have taken the folder away (a failed first build removes the
    // folder it made) or put another in its place: then lock the one that is there now.
    struct stat now {};
    if (::stat(dir.c_str(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
      ::close(fd);
      if (::stat(dir.c_str(), &now) != 0)
        throw FolderGone("cannot lock " + dir + " for writing: " + reason(errno));
      continue;
    }
    const std::lock_guard<std::mutex> guard(heldMutex);
    held[key] = Held{fd, 1};
    device_ = key.first;
    inode_ = key.second;
    return;
  }
}

bool FolderLock::heldHere(const std::string& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return false;
  const std::lock_guard<std::mutex> guard(heldMutex);
  return held.count({static_cast<unsigned long long>(st.st_dev),
                     static_cast<unsigned long long>(st.st_ino)}) != 0;
}

FolderLock::~FolderLock() {
  const std::lock_guard<std::mutex> guard(heldMutex);
  auto it = held.find({device_, inode_});
  if (it == held.end()) return;
  if (--it->second.holders > 0) return;
  ::close(it->second.fd);  // closing the last descriptor lets the lock go
  held.erase(it);
}

}  // namespace kvmr::tool
