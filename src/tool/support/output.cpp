#include "tool/support/output.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "tool/support/commit_record.hpp"
#include "tool/support/file_kind.hpp"

namespace kvmr::tool {

namespace {

namespace fs = std::filesystem;

std::string reason(int error) { return std::strerror(error); }

// Writes all of `bytes`, or returns the errno that stopped it.
int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now, so that the close is checked: some file systems report a failed write here.
  int close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

std::optional<struct stat> statAt(int dirFd, const std::string& name) {
  struct stat st {};
  if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return st;
}

// The folders of `dir` that do not exist yet, outermost first, made one by one so that a
// failed run can take away exactly those it made.
class MadeFolders {
 public:
  explicit MadeFolders(const fs::path& dir) {
    std::vector<fs::path> missing;
    std::error_code ec;
    for (fs::path p = dir; !p.empty() && !fs::exists(fs::symlink_status(p, ec));
         p = p.parent_path()) {
      missing.push_back(p);
      if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
      if (::mkdir(it->c_str(), 0777) == 0) {
        made_.push_back(*it);
      } else if (errno != EEXIST) {
        const int error = errno;
        undo();
        throw Failure("cannot make the folder " + it->string() + ": " + reason(error));
      }
    }
  }
  ~MadeFolders() {
    if (!kept_) undo();
  }
  MadeFolders(const MadeFolders&) = delete;
  MadeFolders& operator=(const MadeFolders&) = delete;
  void keep() { kept_ = true; }

 private:
  void undo() {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) ::rmdir(it->c_str());
    made_.clear();
  }
  std::vector<fs::path> made_;
  bool kept_ = false;
};

// A new name beside `name` that nothing holds yet, taken by `take` (which fails with EEXIST
// while the name is held).
template <typename Take>
std::string besideName(const std::string& name, const char* role, Take take) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string candidate =
        "." + name + "." + role + "-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    const int error = take(candidate);
    if (error == 0) return candidate;
    if (error != EEXIST) throw Failure(reason(error));
  }
  throw Failure("no free temporary name");
}

// One output on its way into place.
struct Pending {
  std::string name;
  std::string temporary;  // the new bytes, complete and on disk
  std::string previous;   // a second name for the file it replaces, to put it back; or empty
  bool replaced = false;  // renamed into place
  bool hadFile = false;   // something stood at `name` before
  bool absent = false;    // to be taken away, not replaced
};

class FolderWrite {
 public:
  FolderWrite(const fs::path& dir, int dirFd, const std::vector<std::string>& names)
      : dir_(dir), dirFd_(dirFd), record_(commitRecordFor(names)), undo_(undoRecordFor(names)) {}
  ~FolderWrite() {
    if (!done_) rollBack();
  }
  FolderWrite(const FolderWrite&) = delete;
  FolderWrite& operator=(const FolderWrite&) = delete;

  void stage(const OutputFile& file) {
    Pending p;
    p.name = file.name;
    const std::optional<struct stat> old = statAt(dirFd_, file.name);
    p.hadFile = old.has_value();
    p.absent = file.absent;
    if (p.absent) {
      if (p.hadFile) pending_.push_back(p);
      return;
    }
    int fd = -1;
    p.temporary = named(file.name, "new", [&](const std::string& candidate) {
      fd = ::openat(dirFd_, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0666);
      return fd < 0 ? errno : 0;
    });
    pending_.push_back(p);
    Fd out(fd);
    // A file that is replaced keeps its permissions; a new one gets the umask's.
    if (old && S_ISREG(old->st_mode)) ::fchmod(out.get(), old->st_mode & 07777);
    if (int error = writeAll(out.get(), file.bytes)) fail(file.name, error);
    if (::fsync(out.get()) != 0) fail(file.name, errno);
    if (int error = out.close()) fail(file.name, error);
  }

  // Every output is complete: a second name for each file about to be replaced, then the
  // commit record on disk, then the renames. A run stopped at any instant after the record
  // is finished by the next (every new file is complete); one stopped before it changed
  // nothing. A failure the run sees takes the renames back from the second names, the
  // record renamed to say so first. A file system without hard links gives no second
  // name; its renames still never leave a file half written.
  void commit() {
    for (Pending& p : pending_) {
      if (!p.hadFile) continue;
      try {
        p.previous = besideName(p.name, "old", [&](const std::string& candidate) {
          return ::linkat(dirFd_, p.name.c_str(), dirFd_, candidate.c_str(), 0) == 0 ? 0 : errno;
        });
      } catch (const Failure&) {
        p.previous.clear();
      }
    }
    writeRecord();
    for (Pending& p : pending_) {
      const int done = p.absent ? ::unlinkat(dirFd_, p.name.c_str(), 0)
                                : ::renameat(dirFd_, p.temporary.c_str(), dirFd_, p.name.c_str());
      if (done != 0) fail(p.name, errno);
      p.replaced = true;
    }
    done_ = true;
    ::fsync(dirFd_);  // the renames on disk before the second names and the record go
    for (const Pending& p : pending_)
      if (!p.previous.empty()) ::unlinkat(dirFd_, p.previous.c_str(), 0);
    ::unlinkat(dirFd_, record_.c_str(), 0);
    ::fsync(dirFd_);
  }

 private:
  template <typename Take>
  std::string named(const std::string& name, const char* role, Take take) {
    try {
      return besideName(name, role, take);
    } catch (const Failure& error) {
      throw Failure("cannot write " + (dir_ / name).string() + ": " + error.what() +
                    "; the folder is as it was");
    }
  }

  // The record lists every file with its temporary and second names; it is written aside,
  // flushed, and renamed into place, and the folder flushed, before the first rename.
  void writeRecord() {
    std::vector<CommitEntry> entries;
    for (const Pending& p : pending_)
      entries.push_back({p.absent, p.hadFile, p.name, p.temporary, p.previous});
    const std::string text = commitRecordText(entries);
    int fd = -1;
    const std::string temporary = named(record_, "new", [&](const std::string& candidate) {
      fd = ::openat(dirFd_, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0666);
      return fd < 0 ? errno : 0;
    });
    Fd out(fd);
    int error = writeAll(out.get(), text);
    if (error == 0 && ::fsync(out.get()) != 0) error = errno;
    if (int closed = out.close(); error == 0) error = closed;
    if (error == 0 && ::renameat(dirFd_, temporary.c_str(), dirFd_, record_.c_str()) != 0)
      error = errno;
    if (error == 0 && ::fsync(dirFd_) != 0) error = errno;
    if (error != 0) {
      ::unlinkat(dirFd_, temporary.c_str(), 0);
      ::unlinkat(dirFd_, record_.c_str(), 0);
      fail(record_, error);
    }
    recorded_ = true;
  }

  [[noreturn]] void fail(const std::string& name, int error) {
    // Taken back from here on: a run stopped while it does is taken back by the next.
    if (recorded_ && ::renameat(dirFd_, record_.c_str(), dirFd_, undo_.c_str()) == 0)
      ::fsync(dirFd_);
    rollBack();
    if (recorded_) {
      ::unlinkat(dirFd_, undo_.c_str(), 0);
      ::unlinkat(dirFd_, record_.c_str(), 0);
      ::fsync(dirFd_);
    }
    throw Failure("cannot write " + (dir_ / name).string() + ": " + reason(error) +
                  "; the folder is as it was");
  }

  void rollBack() {
    for (Pending& p : pending_) {
      if (p.replaced) {
        if (!p.previous.empty())
          ::renameat(dirFd_, p.previous.c_str(), dirFd_, p.name.c_str());
        else if (!p.hadFile)
          ::unlinkat(dirFd_, p.name.c_str(), 0);
      } else {
        if (!p.temporary.empty()) ::unlinkat(dirFd_, p.temporary.c_str(), 0);
        if (!p.previous.empty()) ::unlinkat(dirFd_, p.previous.c_str(), 0);
      }
    }
    pending_.clear();
    done_ = true;
  }

  fs::path dir_;
  int dirFd_;
  std::string record_, undo_;  // this write's commit and undo records
  std::vector<Pending> pending_;
  bool done_ = false;
  bool recorded_ = false;
};

bool plainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

void refuseInputsAt(int dirFd, const fs::path& dir, const std::vector<std::string>& names,
                    const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs) {
    struct stat in {};
    if (::stat(input.c_str(), &in) != 0) continue;  // what cannot be found cannot be harmed
    for (const std::string& name : names) {
      const std::optional<struct stat> out = statAt(dirFd, name);
      if (out && out->st_dev == in.st_dev && out->st_ino == in.st_ino)
        throw Failure(input + " would be overwritten: it is the output " + (dir / name).string() +
                      "; nothing written (choose another output folder)");
    }
  }
}

Fd openFolder(const fs::path& dir) {
  Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) {
    const int error = errno;
    if (error == ENOTDIR) throw Failure("cannot write into " + dir.string() + ": not a folder");
    throw Failure("cannot write into " + dir.string() + ": " + reason(error));
  }
  return fd;
}

}  // namespace

void refuseInputsAmongOutputs(const std::string& dir, const std::vector<std::string>& names,
                              const std::vector<std::string>& inputs) {
  Fd folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return;  // a folder still to be made holds nothing to harm
  refuseInputsAt(folder.get(), dir, names, inputs);
}

void requireWritableFolder(const std::string& dirText) {
  const fs::path dir(dirText);
  const Fd folder = openFolder(dir);
  // A file without a name cannot be left behind; where the file system makes none, one of
  // the names a commit's cleaning knows, taken away at once.
  int fd = ::openat(folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  int error = fd < 0 ? errno : 0;
  if (fd >= 0) ::close(fd);
  if (error == EOPNOTSUPP || error == EISDIR || error == EINVAL) {
    try {
      const std::string probe = besideName(kCommitRecord, "new", [&](const std::string& name) {
        const int made = ::openat(folder.get(), name.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (made < 0) return errno;
        ::close(made);
        return 0;
      });
      ::unlinkat(folder.get(), probe.c_str(), 0);
      error = 0;
    } catch (const Failure& cannot) {
      throw Failure("cannot write into " + dir.string() + ": " + cannot.what());
    }
  }
  if (error != 0) throw Failure("cannot write into " + dir.string() + ": " + reason(error));
}

void writeOutputFolder(const std::string& dirText, const std::vector<OutputFile>& files,
                       const std::vector<std::string>& inputs, const WriteOptions& options) {
  const fs::path dir(dirText);
  std::vector<std::string> names;
  for (const OutputFile& f : files) {
    if (!plainName(f.name)) throw Failure("not a file name: " + f.name);
    names.push_back(f.name);
  }
  // The lock outlives the folders made, so that a failed run takes them away before the
  // next writer looks; one that finds its folder gone after waiting makes it again.
  std::optional<FolderLock> lock;
  std::optional<MadeFolders> made;
  for (int attempt = 0;; ++attempt) {
    made.emplace(dir);
    try {
      lock.emplace(dir.string(), options.wait, options.notes);
      break;
    } catch (const FolderGone&) {
      made.reset();
      if (attempt == 5) throw;
    }
  }
  const Fd folder = openFolder(dir);
  // What a run cut off before left here is finished or taken back first.
  recoverFolder(dir.string(), names, options.notes);
  refuseInputsAt(folder.get(), dir, names, inputs);
  for (const std::string& name : names) {
    const std::optional<struct stat> st = statAt(folder.get(), name);
    if (st && !S_ISREG(st->st_mode) && !S_ISLNK(st->st_mode))
      throw Failure("cannot write " + (dir / name).string() + ": it is " + kindOf(st->st_mode) +
                    "; nothing written");
  }
  FolderWrite write(dir, folder.get(), names);
  for (const OutputFile& f : files) write.stage(f);
  write.commit();
  made->keep();
}

FileOutput::FileOutput(int fd) : fd_(fd) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

FileOutput::~FileOutput() { drain(); }

bool FileOutput::drain() {
  const std::string_view held(pbase(), static_cast<size_t>(pptr() - pbase()));
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  if (error_ != 0) return false;  // after one failure the rest would only be a torn copy
  error_ = writeAll(fd_, held);
  return error_ == 0;
}

FileOutput::int_type FileOutput::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize FileOutput::xsputn(const char* s, std::streamsize n) {
  std::streamsize done = 0;
  while (done < n) {
    if (pptr() == epptr() && !drain()) return done;
    const std::streamsize room = epptr() - pptr();
    const std::streamsize part = std::min(room, n - done);
    std::memcpy(pptr(), s + done, static_cast<size_t>(part));
    pbump(static_cast<int>(part));
    done += part;
  }
  return done;
}

int FileOutput::sync() { return drain() ? 0 : -1; }

void finishOutput(std::ostream& out, const std::string& what) {
  out.flush();
  if (out) return;
  std::string why;
  if (const auto* file = dynamic_cast<const FileOutput*>(out.rdbuf()); file && file->error())
    why = ": " + reason(file->error());
  throw Failure("cannot write " + what + why);
}

}  // namespace kvmr::tool
