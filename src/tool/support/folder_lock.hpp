#pragma once
// One writer at a time in a folder: builds, merges and edits of one edition take turns.
// The lock is flock(2) on the folder itself (no lock file to leave behind), so it ends with
// the process however the process ends. Readers never take it: they only look whether it
// is held (folderBeingWritten in store/commit.hpp).

#include <iosfwd>
#include <string>

#include "tool/support/failure.hpp"

namespace kvmr::tool {

// What a writer does when another one holds the folder.
enum class LockWait {
  kWait,    // wait for it, saying once that it waits
  kNoWait,  // end at once with a Failure in words (--no-wait)
};

// Thrown when the folder went away while the run waited for it (the writer before took
// away the folder it had made): a caller that makes the folder may make it again.
class FolderGone : public Failure {
 public:
  using Failure::Failure;
};

// The writers' lock of a folder, held while the object lives. The folder must exist.
// Taking it again in the same process (an edit that builds) only counts: the lock is the
// process's until the outermost holder lets it go.
class FolderLock {
 public:
  // Throws Failure when the folder cannot be opened or, with kNoWait, another writer holds
  // it. With kWait, `notes` (when given) is told once that the run waits for the other.
  FolderLock(const std::string& dir, LockWait wait, std::ostream* notes = nullptr);
  ~FolderLock();
  // Whether this process holds the lock of `dir` (then no other writer is at work there).
  static bool heldHere(const std::string& dir);
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  unsigned long long device_ = 0, inode_ = 0;
};

}  // namespace kvmr::tool
