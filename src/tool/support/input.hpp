#pragma once
// Reading what the edition tool is given: only regular files, never more than a stated size,
// so a folder, a FIFO, a device or a huge file is refused in words instead of read for ever.

#include <cstddef>
#include <string>
#include <vector>

#include "tool/support/failure.hpp"

namespace kvmr::tool {

// An address book may be at most this long (a file, a folder of cards, standard input).
inline constexpr size_t kMaxBookBytes = size_t{64} << 20;
// A source may be at most this long: it holds each contact's card beside its item, so the
// source of a whole address book is larger than the book (records, the items themselves).
inline constexpr size_t kMaxSourceBytes = size_t{256} << 20;

// Whether a link named as the file to read is followed to what it names.
enum class Links { kFollowed, kRefused };

// The bytes of the regular file at `path`. Throws Failure, in words, when it is missing, is
// a folder, a FIFO or a device, cannot be read, or is longer than `limit` bytes (told
// before any of it is read); with Links::kRefused, also when it is a link.
std::string readInputFile(const std::string& path, size_t limit, Links links = Links::kFollowed);

// The bytes `fd` gives up to its end (standard input: a pipe, a file, a terminal), `name` in
// the messages. Throws Failure as readInputFile does, longer than `limit` bytes told as soon
// as the byte after the limit is read.
std::string readInputStream(int fd, const std::string& name, size_t limit);

// Whether `path` names a pipe (a FIFO, `<(command)`) or this process's standard input
// (/dev/stdin, /dev/fd/0), which are read as streams are, not refused as files that are not
// regular.
bool isStreamInput(const std::string& path);
// The bytes of such a stream, read as readInputStream reads them: standard input through
// `stdinFd`, a pipe opened (waiting for its writer, as any reader of a pipe does) and read
// to its end.
std::string readStreamInput(const std::string& path, int stdinFd, size_t limit);

// One name in a folder and what it is itself (a link is a link, whatever it points to).
struct FolderEntry {
  std::string name;
  enum Kind { kFile, kFolder, kLink, kOther } kind = kOther;
};

// The names in `dir` but . and .., sorted by their bytes. Throws Failure, in words, when the
// folder cannot be read.
std::vector<FolderEntry> listFolder(const std::string& dir);

// Whether `path` is a folder, or a link to one.
bool isFolder(const std::string& path);

// Throws Failure, in words, unless `dir` is a folder that exists: a folder that is missing
// is told as missing, not as every file it should hold.
// The edition a command opens when its DIR is not given: $KVMR_EDITION, else
// ~/.local/share/kvmr/edition (under $XDG_DATA_HOME when set). Throws Failure, saying how to
// name or make one, when that folder is not there.
std::string defaultEditionFolder();
// The same folder for `build` to write, whether it is there yet or not.
std::string defaultEditionTarget();

void requireFolder(const std::string& dir);

// For an output that is a folder of its own (an edition, a site), made when missing: throws
// as requireFolder does when `dir` is missing and so is the folder it would be made in, so
// that a mistyped path is told rather than made.
void requireFolderAbove(const std::string& dir);

}  // namespace kvmr::tool
