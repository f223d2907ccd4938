#include "store/database.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "store/errors.hpp"

namespace kvmr {

namespace {

// Read-only and never O_CREAT: a missing file must stay missing, and read-only files and
// folders must open. O_NONBLOCK keeps a FIFO put in a file's place from hanging the open;
// it is refused just below as not a regular file.
int openForReading(const EditionFolder& folder, const std::string& name, const std::string& path,
                   long& length) {
  const int fd = folder.openFile(name.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) {
    const int e = errno;
    if (e == ENOENT)
      throw RuntimeError(kFileNotFound, kAtOpenDatabase, "database file " + path + " not found");
    if (e == EACCES || e == EPERM)
      throw RuntimeError(kPermissionDenied, kAtOpenDatabase,
                         "permission denied opening database file " + path);
    throw RuntimeError(kPathFileAccessError, kAtOpenDatabase,
                       "cannot open database file " + path + ": " + std::strerror(e));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw RuntimeError(kPathFileAccessError, kAtOpenDatabase,
                       "database file " + path + " is not a regular file");
  }
  length = static_cast<long>(st.st_size);
  return fd;
}

// Reads up to `size` bytes at `offset`; returns how many were there.
long readAt(int fd, void* buffer, long size, long offset, const std::string& name, int location) {
  long done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, static_cast<char*>(buffer) + done,
                              static_cast<size_t>(size - done), offset + done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw RuntimeError(kPathFileAccessError, location,
                         "cannot read database file " + name + ": " + std::strerror(errno));
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

void checkRecordNumber(long n, const std::string& name, int location) {
  if (n < 1)
    throw RuntimeError(kBadRecordNumber, location,
                       "record " + std::to_string(n) + " of " + name + " does not exist");
}

// A little-endian record of 2 or 4 bytes, signed.
long decodeRecord(const unsigned char* bytes, int width) {
  if (width == 2) return static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
      (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24));
}

}  // namespace

DatabaseFiles::~DatabaseFiles() { close(); }

// Once, at start-up: cold, so compiled for size.
[[gnu::cold]] void DatabaseFiles::open(const EditionFolder& folder, const std::string& baseName) {
  close();
  const std::string& directory = folder.path();
  const std::string base = (directory.empty() ? std::string(".") : directory) + "/" + baseName;
  dataName_ = base + ".CDB";
  rpName_ = base + ".RP";
  kpName_ = base + ".KP";
  npName_ = base + ".NP";
  try {
    data_ = openForReading(folder, baseName + ".CDB", dataName_, dataLength_);
    rp_ = openForReading(folder, baseName + ".RP", rpName_, rpLength_);
    kp_ = openForReading(folder, baseName + ".KP", kpName_, kpLength_);
    np_ = openForReading(folder, baseName + ".NP", npName_, npLength_);
  } catch (...) {
    close();
    throw;
  }
}

void DatabaseFiles::open(const std::string& directory, const std::string& baseName) {
  open(EditionFolder(directory), baseName);
}

void DatabaseFiles::close() {
  for (int* fd : {&data_, &rp_, &kp_, &np_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  windowFirst_ = windowSize_ = 0;
  aheadFrom_ = aheadSize_ = dataEnd_ = 0;
  kpHeld_.clear();
  kpIsHeld_ = false;
}

long DatabaseFiles::readRecord(int fd, long n, int width, const std::string& name, int location) {
  checkRecordNumber(n, name, location);
  unsigned char bytes[4] = {0, 0, 0, 0};
  readAt(fd, bytes, width, (n - 1) * width, name, location);  // past the end: zeros
  return decodeRecord(bytes, width);
}

std::int32_t DatabaseFiles::readRecordPointer(long n) {
  ++counts.rpRecords;
  ++counts.rpReads;
  return static_cast<std::int32_t>(readRecord(rp_, n, 4, rpName_, kAtReadItem));
}

std::vector<std::int32_t> DatabaseFiles::readRecordPointers(long first, long count) {
  checkRecordNumber(first, rpName_, kAtReadItem);
  if (count <= 0) return {};
  counts.rpRecords += count;
  ++counts.rpReads;
  std::vector<unsigned char> bytes(static_cast<size_t>(count) * 4, 0);  // past the end: zeros
  readAt(rp_, bytes.data(), count * 4, (first - 1) * 4, rpName_, kAtReadItem);
  std::vector<std::int32_t> records(static_cast<size_t>(count));
  for (size_t i = 0; i < records.size(); ++i)
    records[i] = static_cast<std::int32_t>(decodeRecord(&bytes[i * 4], 4));
  return records;
}

void DatabaseFiles::fillWindow(long first, long count) {
  windowSize_ = 0;                               // until the read has succeeded
  unsigned char bytes[kWindowRecords * 4] = {};  // past the end: zeros
  readAt(rp_, bytes, count * 4, (first - 1) * 4, rpName_, kAtReadItem);
  for (long i = 0; i < count; ++i)
    window_[static_cast<size_t>(i)] = static_cast<std::int32_t>(decodeRecord(&bytes[i * 4], 4));
  counts.rpRecords += count;
  ++counts.rpReads;
  windowFirst_ = first;
  windowSize_ = count;
}

std::array<std::int32_t, 2> DatabaseFiles::itemRecordPointers(long n, bool withNext) {
  checkRecordNumber(n, rpName_, kAtReadItem);
  const long last = withNext ? n + 1 : n;
  const long windowEnd = windowFirst_ + windowSize_;
  if (n < windowFirst_ || last >= windowEnd) {
    // A step from the items last read (the next, the one before, ten on) takes the window
    // of records around it, mostly ahead; a jump takes only what the item needs, so a mode
    // that jumps about reads no more than it uses.
    const bool step =
        windowSize_ > 0 && n >= windowFirst_ - kWindowRecords && n < windowEnd + kWindowRecords;
    if (step)
      fillWindow(std::max(1L, n - kWindowRecords / 4), kWindowRecords);
    else
      fillWindow(n, last - n + 1);
  }
  return {window_[static_cast<size_t>(n - windowFirst_)],
          withNext ? window_[static_cast<size_t>(n + 1 - windowFirst_)] : 0};
}

void DatabaseFiles::holdKeywordPointers() {
  if (kpIsHeld_ || kp_ < 0) return;
  std::vector<unsigned char> bytes(static_cast<size_t>(kpLength_));
  try {
    if (readAt(kp_, bytes.data(), kpLength_, 0, kpName_, kAtReadKeywordPointers) != kpLength_)
      return;
  } catch (const RuntimeError&) {
    return;
  }
  kpHeld_ = std::move(bytes);
  kpIsHeld_ = true;
}

std::int16_t DatabaseFiles::readKeywordPointer(long n) {
  ++counts.kpRecords;
  if (kpIsHeld_ && n >= 1) {
    // Past the end of the file a record reads as zero, as a read of the file gives it.
    const size_t at = static_cast<size_t>(n - 1) * 2;
    unsigned char bytes[2] = {0, 0};
    if (at + 1 < kpHeld_.size()) {
      bytes[0] = kpHeld_[at];
      bytes[1] = kpHeld_[at + 1];
    } else if (at < kpHeld_.size()) {
      bytes[0] = kpHeld_[at];
    }
    return static_cast<std::int16_t>(decodeRecord(bytes, 2));
  }
  return static_cast<std::int16_t>(readRecord(kp_, n, 2, kpName_, kAtReadKeywordPointers));
}

std::int16_t DatabaseFiles::readNamePointer(long n) {
  ++counts.npRecords;
  return static_cast<std::int16_t>(readRecord(np_, n, 2, npName_, kAtReadItemAtNamePosition));
}

void DatabaseFiles::checkItemSpan(long start, long length) const {
  if (isSoundItemSpan(start, length)) return;
  if (start < 1)
    throw RuntimeError(
        kBadRecordNumber, kAtReadItem,
        "an item of " + dataName_ + " starts at byte position " + std::to_string(start));
  // The last item ends with the file: one that starts past the end says the file is
  // shorter than the records, which is what the user has to hear, not the length.
  if (length < 0 && start > dataLength_ + 1)
    throw RuntimeError(kIllegalFunctionCall, kAtReadItem,
                       dataName_ + " is shorter than its records say: it is " +
                           std::to_string(dataLength_) +
                           " bytes long, and an item starts at byte " + std::to_string(start) +
                           " (the file was cut short, or the records " + "are another edition's)");
  if (length < 0)
    throw RuntimeError(kIllegalFunctionCall, kAtReadItem,
                       "an item of " + dataName_ + " has a negative length (" +
                           std::to_string(length) + " bytes)");
  throw RuntimeError(kIllegalFunctionCall, kAtReadItem,
                     "an item of " + dataName_ + " is longer than 32,767 bytes");
}

std::string DatabaseFiles::readData(long start, long length) {
  std::string bytes;
  readData(start, length, bytes);
  return bytes;
}

void DatabaseFiles::readData(long start, long length, std::string& bytes) {
  checkItemSpan(start, length);
  const long from = start - 1;
  bytes.clear();
  if (length > 0 && from >= aheadFrom_ && from + length <= aheadFrom_ + aheadSize_)
    bytes.assign(ahead_.get() + (from - aheadFrom_), static_cast<size_t>(length));
  else if (start != dataEnd_ || length == 0 || length > kReadAheadBytes ||
           !readAhead(start, length, bytes))
    readBytes(start, length, bytes);
  dataEnd_ = start + length;
}

// The item's bytes and up to kReadAheadBytes from its start, within the file, with one read.
// A read that fails is not the item's to report: the item is then read alone, and fails, or
// not, just as it would have.
bool DatabaseFiles::readAhead(long start, long length, std::string& bytes) {
  const long from = start - 1;
  const long size = std::max(length, std::min(kReadAheadBytes, dataLength_ - from));
  if (!ahead_) ahead_ = std::make_unique_for_overwrite<char[]>(kReadAheadBytes);
  aheadSize_ = 0;  // until the read has succeeded
  ++counts.dataReads;
  long got = 0;
  try {
    got = readAt(data_, ahead_.get(), size, from, dataName_, kAtReadItem);
  } catch (const RuntimeError&) {
    return false;
  }
  counts.dataBytes += got;
  aheadFrom_ = from;
  aheadSize_ = got;
  bytes.assign(ahead_.get(), static_cast<size_t>(std::min(got, length)));
  return true;
}

long DatabaseFiles::readDataInto(long start, long length, char* buffer) {
  // Its items' checks have bounded the block; an item past the end reads fewer bytes, and a
  // file whose reads fail fails here as one item's read would.
  checkItemSpan(start, length < 0 ? length : 0);
  ++counts.dataReads;
  const long got =
      length > 0 ? readAt(data_, buffer, length, start - 1, dataName_, kAtReadItem) : 0;
  counts.dataBytes += got;
  return got;
}

void DatabaseFiles::readBytes(long start, long length, std::string& bytes) {
  ++counts.dataReads;
  bytes.resize(static_cast<size_t>(length));
  if (length == 0) return;
  const long got = readAt(data_, bytes.data(), length, start - 1, dataName_, kAtReadItem);
  bytes.resize(static_cast<size_t>(got));
  counts.dataBytes += got;
}

bool noDatabaseFilesIn(const EditionFolder& folder) {
  for (const char* extension : {".CDB", ".RP", ".KP", ".NP"}) {
    int error = 0;
    if (folder.has((std::string(kDatabaseName) + extension).c_str(), error) || error != ENOENT)
      return false;
  }
  return true;
}

bool noDatabaseFilesIn(const std::string& directory) {
  return noDatabaseFilesIn(EditionFolder(directory));
}

}  // namespace kvmr
