#pragma once
// Everything the edition tool writes goes through here, so that no command can leave half a
// file behind, write through a link planted in its folder, replace its own input, or report
// success when the disk was full.

#include <array>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "tool/support/failure.hpp"
#include "tool/support/folder_lock.hpp"

namespace kvmr::tool {

// One file of an output folder: a plain name inside the folder and its bytes; or, when
// `absent`, a file that must not be there afterwards (taken away with the others' renames).
struct OutputFile {
  std::string name;
  std::string_view bytes;
  bool absent = false;
};

// How a write goes about the folder's lock and whom it tells what it found there.
struct WriteOptions {
  LockWait wait = LockWait::kWait;
  std::ostream* notes = nullptr;  // told when the run waits for another writer
};

// Writes `files` into `dir`, making the folder if it is missing, while holding the folder's
// writers' lock (FolderLock). Each file goes to a
// temporary file created exclusively beside its place and flushed to the disk; only when
// every one is complete are they renamed into place, so a symbolic link standing in a
// file's place is replaced, never written through. A file of `inputs` (a path the run
// reads) that stands in an output's place is refused before anything is written. Any
// failure throws Failure and leaves the folder as it was; nothing but the named files and
// their temporary companions is ever touched.
void writeOutputFolder(const std::string& dir, const std::vector<OutputFile>& files,
                       const std::vector<std::string>& inputs = {},
                       const WriteOptions& options = {});

// The same refusal on its own, to be told before a long read: throws Failure when one of
// `inputs` is the file (the same device and inode) at one of `names` in `dir`.
void refuseInputsAmongOutputs(const std::string& dir, const std::vector<std::string>& names,
                              const std::vector<std::string>& inputs);

// Throws Failure, in words, when no file can be made in `dir` (a read-only folder or file
// system, a folder of someone else's), before a run that asks the user for work writes there;
// leaves nothing behind.
void requireWritableFolder(const std::string& dir);

// A stream buffer over a file descriptor (standard output) that keeps the reason of the
// first failed write, so a full disk is told as one.
class FileOutput : public std::streambuf {
 public:
  explicit FileOutput(int fd);
  ~FileOutput() override;
  FileOutput(const FileOutput&) = delete;
  FileOutput& operator=(const FileOutput&) = delete;
  int error() const { return error_; }  // errno of the first failed write; 0 if none

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  bool drain();
  int fd_;
  int error_ = 0;
  std::array<char, 1 << 16> buffer_{};
};

// Flushes `out` and throws Failure, naming `what`, when any of what was written to it did
// not arrive (a full disk, a closed pipe).
void finishOutput(std::ostream& out, const std::string& what);

}  // namespace kvmr::tool
