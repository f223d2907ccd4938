#pragma once
// An edition's folder held open while the edition is opened: every file of it is looked up by
// its name in the folder held, never by a path again, so one opening reads one folder's files
// whatever the path comes to name meanwhile, and the path is resolved once.

#include <sys/stat.h>

#include <string>

namespace kvmr {

class EditionFolder {
 public:
  EditionFolder() = default;
  // Holds the folder at `path` (empty: the current one). A folder that cannot be held is
  // remembered as such: each of its files then fails as a lookup of it would have, with the
  // folder's own error, so that what is said of it stays what is said of a missing file.
  explicit EditionFolder(std::string path);
  ~EditionFolder();
  EditionFolder(EditionFolder&& other) noexcept;
  EditionFolder& operator=(EditionFolder&& other) noexcept;
  EditionFolder(const EditionFolder&) = delete;
  EditionFolder& operator=(const EditionFolder&) = delete;
  // The same folder held again, through a descriptor of its own; no path is looked up.
  EditionFolder again() const;

  // The path it was held by, as given: what messages name.
  const std::string& path() const { return path_; }
  bool held() const { return fd_ >= 0; }

  // The file NAME of the folder, opened as open(2) would with `flags`: -1 with errno set.
  int openFile(const char* name, int flags) const;
  // Whether there is something of that name in the folder, whatever it is (a dangling link
  // too), not following a link; `error` is errno when there is not.
  bool has(const char* name, int& error) const;
  // The folder opened for reading, as a lock is taken on it (-1 with errno set when not).
  int openForLock() const;

 private:
  std::string path_;
  int fd_ = -1;
  int error_ = 0;  // why the folder could not be held
};

}  // namespace kvmr
