#pragma once
// The four database files of an edition, opened for reading only.

#include <cstdint>
#include <string>
#include <vector>

namespace kvmr {

inline constexpr const char* kDatabaseName = "KVMR";
inline constexpr long kMaxDataFileLength = 16777216;
inline constexpr int kMaxItems = 32767;
inline constexpr long kMaxStoredTextLength = 32767;

// Counters of the reads made, so tests and benchmarks can show what a key costs.
struct ReadCounts {
  long rpRecords = 0;
  long kpRecords = 0;
  long npRecords = 0;
  long dataReads = 0;
  long dataBytes = 0;
};

class DatabaseFiles {
 public:
  DatabaseFiles() = default;
  DatabaseFiles(const DatabaseFiles&) = delete;
  DatabaseFiles& operator=(const DatabaseFiles&) = delete;
  ~DatabaseFiles();

  // Opens DIR/KVMR.CDB, .RP, .KP, .NP in that order. A missing or unreadable file is a
  // run-time error naming it; nothing is ever created.
  void open(const std::string& directory, const std::string& baseName = kDatabaseName);
  void close();
  bool isOpen() const { return data_ >= 0; }

  long dataFileLength() const { return dataLength_; }
  long recordPointerFileLength() const { return rpLength_; }
  long keywordPointerFileLength() const { return kpLength_; }
  long namePointerFileLength() const { return npLength_; }

  // Record n (from 1); a record past the end of its file reads as zero.
  std::int32_t readRecordPointer(long n);
  std::int16_t readKeywordPointer(long n);
  std::int16_t readNamePointer(long n);
  // Records first..first+count-1 of the .RP file with one read; past the end zeros.
  std::vector<std::int32_t> readRecordPointers(long first, long count);
  // `length` bytes of one item from 1-based byte position `start`; fewer past the end of
  // the file. The span is checked as checkItemSpan does.
  std::string readData(long start, long length);
  // A run-time error unless one item's bytes may start at `start` and be `length` long.
  void checkItemSpan(long start, long length) const;
  // `length` bytes from `start` with one read, for a run of items whose spans are checked.
  std::string readDataBlock(long start, long length);

  ReadCounts counts{};

 private:
  long readRecord(int fd, long n, int width, const std::string& name, int location);
  std::string readBytes(long start, long length);

  int data_ = -1, rp_ = -1, kp_ = -1, np_ = -1;
  long dataLength_ = 0, rpLength_ = 0, kpLength_ = 0, npLength_ = 0;
  std::string dataName_, rpName_, kpName_, npName_;
};

}  // namespace kvmr
