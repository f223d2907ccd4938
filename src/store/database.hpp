#pragma once
// The four database files of an edition, opened for reading only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/edition_folder.hpp"

namespace kvmr {

inline constexpr const char* kDatabaseName = "KVMR";
inline constexpr long kMaxDataFileLength = 16777216;
inline constexpr int kMaxItems = 32767;
inline constexpr long kMaxStoredTextLength = 32767;

// Counters of the reads made, so tests and benchmarks can show what a key costs.
struct ReadCounts {
  long rpRecords = 0;  // records the reads of the .RP file brought
  long kpRecords = 0;
  long npRecords = 0;
  long dataReads = 0;
  long dataBytes = 0;
  long rpReads = 0;
};

class DatabaseFiles {
 public:
  DatabaseFiles() = default;
  DatabaseFiles(const DatabaseFiles&) = delete;
  DatabaseFiles& operator=(const DatabaseFiles&) = delete;
  ~DatabaseFiles();

  // Opens DIR/KVMR.CDB, .RP, .KP, .NP in that order. A missing or unreadable file is a
  // run-time error naming it; nothing is ever created.
  // Each file is looked up in the folder held, by its name.
  void open(const EditionFolder& folder, const std::string& baseName = kDatabaseName);
  void open(const std::string& directory, const std::string& baseName = kDatabaseName);
  void close();
  bool isOpen() const { return data_ >= 0; }

  long dataFileLength() const { return dataLength_; }
  long recordPointerFileLength() const { return rpLength_; }
  long keywordPointerFileLength() const { return kpLength_; }
  long namePointerFileLength() const { return npLength_; }
  // The open descriptor of file `index`: 0 the data file, 1 .RP, 2 .KP, 3 .NP (to take a
  // digest of what was opened, not of what a path names by then).
  int descriptor(int index) const {
    const int fds[] = {data_, rp_, kp_, np_};
    return fds[index & 3];
  }

  // Record n (from 1); a record past the end of its file reads as zero.
  std::int32_t readRecordPointer(long n);
  std::int16_t readKeywordPointer(long n);
  // Reads the whole .KP file once, so that every later readKeywordPointer takes its record
  // from memory: for a reader that walks every keyword's list (the tool's exports), one read
  // instead of one for each record. The browser reads only the lists it shows, record by
  // record. A file that cannot be read whole is left to be read record by record.
  void holdKeywordPointers();
  std::int16_t readNamePointer(long n);
  // Records first..first+count-1 of the .RP file with one read; past the end zeros.
  std::vector<std::int32_t> readRecordPointers(long first, long count);
  // Records n and, when `withNext`, n + 1 of the .RP file, as readRecordPointer gives them,
  // kept in a small window of nearby records: a walk through the items in their order
  // reads the .RP file once every few dozen items, and an item read again not at all.
  // The files of an open edition never change (the tool replaces them by renaming), so
  // what the window holds is what the file holds.
  std::array<std::int32_t, 2> itemRecordPointers(long n, bool withNext);
  // `length` bytes of one item from 1-based byte position `start`; fewer past the end of
  // the file. The span is checked as checkItemSpan does. A read that starts where the one
  // before it ended (a walk through the items in their stored order) brings up to
  // kReadAheadBytes from there, within the file, and the reads whose bytes all lie in what
  // it brought take them from there, with no read of the file; any other read reads just
  // the bytes asked. Like the window of records, what was read ahead is what the file holds.
  std::string readData(long start, long length);
  // The same into `bytes`, whose room is used again: a move reads an item on every key.
  void readData(long start, long length, std::string& bytes);
  static constexpr long kReadAheadBytes = 4096;
  // A run-time error unless one item's bytes may start at `start` and be `length` long.
  void checkItemSpan(long start, long length) const;
  static bool isSoundItemSpan(long start, long length) {
    return start >= 1 && length >= 0 && length <= kMaxStoredTextLength;
  }
  // Up to `length` bytes from `start` into `buffer` with one read, for a run of items whose
  // spans are checked; returns how many there were.
  long readDataInto(long start, long length, char* buffer);

  ReadCounts counts{};

 private:
  long readRecord(int fd, long n, int width, const std::string& name, int location);
  void readBytes(long start, long length, std::string& bytes);
  bool readAhead(long start, long length, std::string& bytes);
  void fillWindow(long first, long count);

  // Records windowFirst_ .. windowFirst_ + windowSize_ - 1 of the .RP file.
  static constexpr long kWindowRecords = 64;
  std::array<std::int32_t, kWindowRecords> window_{};
  long windowFirst_ = 0, windowSize_ = 0;

  // Bytes aheadFrom_ .. aheadFrom_ + aheadSize_ - 1 (from 0) of the data file, read ahead;
  // the buffer is taken at the first walk. dataEnd_ is the byte position just past the
  // last item read, 0 before the first.
  std::unique_ptr<char[]> ahead_;
  long aheadFrom_ = 0, aheadSize_ = 0;
  long dataEnd_ = 0;

  std::vector<unsigned char> kpHeld_;  // the .KP file's bytes, when held
  bool kpIsHeld_ = false;

  int data_ = -1, rp_ = -1, kp_ = -1, np_ = -1;
  long dataLength_ = 0, rpLength_ = 0, kpLength_ = 0, npLength_ = 0;
  std::string dataName_, rpName_, kpName_, npName_;
};

// True when `directory` holds none of the four database files (or is no folder at all):
// there is no edition there to read, as opposed to one whose files are damaged or missing.
bool noDatabaseFilesIn(const std::string& directory);
bool noDatabaseFilesIn(const EditionFolder& folder);

}  // namespace kvmr
