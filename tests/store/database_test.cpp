/*
 * Writes small editions into temporary folders, opens them and checks the bytes, record values,
 * error numbers and read counts that come back. The first tests cover opening the four files, the
 * next ones the single record and data reads of DatabaseFiles, and the last ones reading items
 * through a Store, where a step to the following item fetches a block ahead. Expected values
 * follow from the few bytes each test writes: item positions count from 1, and the pointer records
 * are little-endian, four bytes in .RP and two in .KP and .NP.
 */
#include "store/database.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <numeric>
#include <set>
#include <vector>

#include "store/errors.hpp"
#include "store/store.hpp"
#include "support/fixtures.hpp"

namespace kvmr {
namespace {

namespace fs = std::filesystem;
using test::EditionFiles;
using test::le16;
using test::le32;
using test::TempDir;

// In the order in which they are opened; the test of that order walks this list.
const char* const kFileNames[] = {"KVMR.CDB", "KVMR.RP", "KVMR.KP", "KVMR.NP"};

// Three items of 5, 0 and 7 bytes: records 1, 6, 6 and a data file of 12 bytes.
void writeSmallEdition(const fs::path& dir) {
  // The last argument gives the .KP records. The empty item takes no bytes, so it has the same
  // position as the item after it.
  test::makeEdition({"ABCDE", "", "FGHIJKL"}, {}, {2, -3}).writeTo(dir);
}

// A set is sorted, so two listings compare equal whatever order the directory gives its entries
// in.
std::set<std::string> listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Gives 0 when the open succeeds, and then leaves the message untouched.
int errorNumberOfOpen(const std::string& dir, std::string* message = nullptr) {
  DatabaseFiles files;
  try {
    files.open(dir);
  } catch (const RuntimeError& e) {
    if (message) *message = e.what();
    return e.number();
  }
  return 0;
}

// Runs `body` in a child process under an unprivileged user id (nobody), so permission bits
// mean what they say even when the suite runs as root. Returns the child's exit status, or
// -1 when no unprivileged identity can be taken here.
int runUnprivileged(const std::function<int()>& body) {
  // Without root the permission bits already apply, so the body runs in this process.
  if (::geteuid() != 0) return body();
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  // The child leaves by _exit on both paths: it must not return into the test run it was forked
  // from, nor run the exit handlers and flush the buffers it inherited.
  if (pid == 0) {
    // The group goes first, because once the user id is given up the process may no longer change
    // its group. Status 200 stands for a failure here, so a body must not return 200 itself.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(200);
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  const int code = WEXITSTATUS(status);
  return code == 200 ? -1 : code;
}

TEST(DatabaseOpen, EachMissingFileIsError53NamingItAndNothingIsCreated) {
  for (const char* missing : kFileNames) {
    SCOPED_TRACE(missing);
    TempDir dir;
    writeSmallEdition(dir.path());
    fs::remove(dir.path() / missing);
    // Compared again after the failed open, since opening with a create flag would leave a new
    // file behind.
    const auto before = listing(dir.path());
    std::string message;
    EXPECT_EQ(errorNumberOfOpen(dir.str(), &message), kFileNotFound);
    EXPECT_NE(message.find(missing), std::string::npos) << message;
    EXPECT_EQ(listing(dir.path()), before);
  }
}

TEST(DatabaseOpen, FilesAreOpenedInOrderCdbRpKpNp) {
  // With every file missing, the first one tried is the one the error names; removing the
  // files one by one from the front walks the order.
  TempDir dir;
  std::string message;
  for (const char* expected : kFileNames) {
    SCOPED_TRACE(expected);
    EXPECT_EQ(errorNumberOfOpen(dir.str(), &message), kFileNotFound);
    EXPECT_NE(message.find(expected), std::string::npos) << message;
    // An empty file is enough to be found, so the next round fails at the next name in the list.
    test::writeFile(dir.path() / expected, "");
  }
  // Four empty files open without an error; their length is no concern of the open.
  EXPECT_EQ(errorNumberOfOpen(dir.str()), 0);
}

TEST(DatabaseOpen, AMissingFolderIsError53) {
  TempDir dir;
  EXPECT_EQ(errorNumberOfOpen((dir.path() / "nowhere").string()), kFileNotFound);
  EXPECT_FALSE(fs::exists(dir.path() / "nowhere"));
}

TEST(DatabaseOpen, SomethingOtherThanAFileIsError75) {
  TempDir dir;
  writeSmallEdition(dir.path());
  fs::remove(dir.path() / "KVMR.RP");
  fs::create_directory(dir.path() / "KVMR.RP");
  EXPECT_EQ(errorNumberOfOpen(dir.str()), kPathFileAccessError);

  // A FIFO must neither hang the open nor be read as a file.
  fs::remove(dir.path() / "KVMR.RP");
  // Opening a FIFO for reading normally blocks until a writer comes, so an open that does not
  // guard against it would hang here and not merely fail.
  ASSERT_EQ(::mkfifo((dir.path() / "KVMR.RP").c_str(), 0644), 0);
  EXPECT_EQ(errorNumberOfOpen(dir.str()), kPathFileAccessError);
}

TEST(DatabaseOpen, FilesAreOpenedForReadingOnly) {
  TempDir dir;
  writeSmallEdition(dir.path());
  DatabaseFiles files;
  files.open(dir.str());
  int seen = 0;
  for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(fd.path(), ec);
    // The links in /proc hold resolved paths, so the folder has to be resolved too before
    // comparing. Descriptors that belong to something else are passed over.
    if (ec || target.parent_path() != fs::canonical(dir.path())) continue;
    ++seen;
    const std::string info = test::readFile(fs::path("/proc/self/fdinfo") / fd.path().filename());
    const auto at = info.find("flags:");
    ASSERT_NE(at, std::string::npos);
    // The kernel prints the flags in octal, hence base 8. The 6 skips the word flags and its
    // colon, and stol skips the white space after it.
    const long flags = std::stol(info.substr(at + 6), nullptr, 8);
    // The mask leaves the access mode and drops the other open flags.
    EXPECT_EQ(flags & O_ACCMODE, O_RDONLY) << target;
  }
  // Without this count the test would pass if the loop had found none of the files.
  EXPECT_EQ(seen, 4);
}

TEST(DatabaseOpen, ReadOnlyFilesInAReadOnlyFolderOpen) {
  TempDir dir;
  writeSmallEdition(dir.path());
  for (const char* name : kFileNames) fs::permissions(dir.path() / name, fs::perms(0444));
  // Read and search but no write, so an open that asks for write access or creates a file fails
  // for the unprivileged user.
  fs::permissions(dir.path(), fs::perms(0555));
  const int status = runUnprivileged([&] {
    DatabaseFiles files;
    try {
      files.open(dir.str());
      // Reads something as well: record 2 is the empty item's, at position 6.
      return files.dataFileLength() == 12 && files.readRecordPointer(2) == 6 ? 0 : 1;
    } catch (const RuntimeError& e) {
      // An exit status keeps eight bits. This maps an error to 10 to 109, clear of 0 and 1 and of
      // the 200 used for a failed change of user.
      return 10 + e.number() % 100;
    }
  });
  if (status < 0) GTEST_SKIP() << "no unprivileged user to open the files as";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(listing(dir.path()).size(), 4U);
}

TEST(DatabaseOpen, AFileThatMayNotBeReadIsError70) {
  TempDir dir;
  writeSmallEdition(dir.path());
  fs::permissions(dir.path() / "KVMR.KP", fs::perms::none);
  // The other user has to be able to enter the folder, so that it is the file's own bits that
  // refuse the open.
  fs::permissions(dir.path(), fs::perms(0755));
  const int status = runUnprivileged([&] { return errorNumberOfOpen(dir.str()); });
  if (status < 0) GTEST_SKIP() << "no unprivileged user to open the files as";
  EXPECT_EQ(status, kPermissionDenied);
}

// Gives each test the small edition, newly written and open. Its data file holds the letters A to
// L at positions 1 to 12.
class DatabaseReads : public ::testing::Test {
 protected:
  void SetUp() override {
    writeSmallEdition(dir.path());
    files.open(dir.str());
  }
  TempDir dir;
  DatabaseFiles files;
};

TEST_F(DatabaseReads, LengthsAreTheFileLengths) {
  EXPECT_EQ(files.dataFileLength(), 12);
  EXPECT_EQ(files.recordPointerFileLength(), 12);
  EXPECT_EQ(files.keywordPointerFileLength(), 4);
  EXPECT_EQ(files.namePointerFileLength(), 6);
}

TEST_F(DatabaseReads, RecordsPastTheEndReadAsZero) {
  EXPECT_EQ(files.readRecordPointer(1), 1);
  EXPECT_EQ(files.readRecordPointer(3), 6);
  EXPECT_EQ(files.readRecordPointer(4), 0);
  EXPECT_EQ(files.readRecordPointer(1000000), 0);
  EXPECT_EQ(files.readKeywordPointer(2), -3);
  EXPECT_EQ(files.readKeywordPointer(3), 0);
  EXPECT_EQ(files.readNamePointer(3), 3);
  EXPECT_EQ(files.readNamePointer(4), 0);
}

TEST(DatabaseRecords, APartRecordAtTheEndIsCompletedWithZeros) {
  TempDir dir;
  auto e = test::makeEdition({"A"});
  // One whole record and half of another. The bytes 05 06 become 05 06 00 00, which is 0x0605 with
  // the low byte first.
  e.rp = le32({0x01020304}) + std::string("\x05\x06", 2);
  // The single byte ff is completed to ff 00 and reads as 255; extending its sign would give -1.
  e.np = le16({7}) + std::string("\xff", 1);
  e.writeTo(dir.path());
  DatabaseFiles files;
  files.open(dir.str());
  EXPECT_EQ(files.readRecordPointer(2), 0x0605);
  EXPECT_EQ(files.readNamePointer(2), 0xff);
}

// A .KP file held in memory reads record for record as the file does: signed values, a part
// record at the end completed with zeros, records past the end zero, and below one error 63.
TEST(DatabaseRecords, AHeldKeywordFileReadsAsTheFile) {
  TempDir dir;
  EditionFiles f = test::makeEdition({"A", "B"});
  // Seven bytes: three whole records and the single byte of a fourth, which reads as 5. Records 5
  // and 6 of the loop lie past the end.
  f.kp = le16({7, -2, 32767}) + std::string("\x05");
  f.writeTo(dir.path());
  DatabaseFiles read, held;
  read.open(dir.str());
  held.open(dir.str());
  held.holdKeywordPointers();
  for (long n = 1; n <= 6; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(held.readKeywordPointer(n), read.readKeywordPointer(n));
  }
  EXPECT_EQ(held.readKeywordPointer(4), 5);
  EXPECT_EQ(test::errorOf([&] { held.readKeywordPointer(0); }), kBadRecordNumber);
  // After the six reads of the loop the held file was asked twice more, for records 4 and 0, so
  // the request that failed is counted too.
  EXPECT_EQ(held.counts.kpRecords, read.counts.kpRecords + 2);  // each asked for counts
}

TEST(DatabaseRecords, NegativeValuesAreSigned) {
  TempDir dir;
  auto e = test::makeEdition({"A"});
  e.rp = le32({-2});
  // The lowest and highest values that two bytes can hold.
  e.kp = le16({-32768, 32767});
  e.writeTo(dir.path());
  DatabaseFiles files;
  files.open(dir.str());
  EXPECT_EQ(files.readRecordPointer(1), -2);
  EXPECT_EQ(files.readKeywordPointer(1), -32768);
  EXPECT_EQ(files.readKeywordPointer(2), 32767);
}

// Past the end gives zero, but below the first record is an error, in all three pointer files
// alike.
TEST_F(DatabaseReads, RecordNumbersBelowOneAreError63) {
  for (long n : {0L, -1L, -100000L}) {
    SCOPED_TRACE(n);
    for (const auto& read : std::vector<std::function<void()>>{[&] { files.readRecordPointer(n); },
                                                               [&] { files.readKeywordPointer(n); },
                                                               [&] { files.readNamePointer(n); }}) {
      EXPECT_EQ(test::errorOf(read), kBadRecordNumber);
    }
  }
}

TEST_F(DatabaseReads, DataReads) {
  // Ten bytes asked for at position 10 give the three that are left. A start just past the end, at
  // 13, or far beyond it gives an empty string and no error.
  struct Case {
    long start, length;
    const char* bytes;
  } cases[] = {
      {1, 5, "ABCDE"},   {6, 0, ""},
      {6, 7, "FGHIJKL"}, {10, 10, "JKL"},  // fewer bytes past the end
      {13, 4, ""},       {1000, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    EXPECT_EQ(files.readData(c.start, c.length), c.bytes);
  }
}

TEST_F(DatabaseReads, BadDataReadsAreRunTimeErrors) {
  // A start below 1 is a bad record number; a length below 0 or above 32767 is an illegal function
  // call.
  struct Case {
    long start, length;
    int error;
  } cases[] = {
      {0, 3, kBadRecordNumber},         {-5, 1, kBadRecordNumber},
      {1, -1, kIllegalFunctionCall},    {7, -100, kIllegalFunctionCall},
      {1, 32768, kIllegalFunctionCall},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    EXPECT_EQ(test::errorOf([&] { files.readData(c.start, c.length); }), c.error);
  }
  // The longest length allowed, which shows that the limit lies between 32767 and 32768. The
  // file's end still cuts the result to 12 bytes.
  EXPECT_EQ(files.readData(1, 32767), "ABCDEFGHIJKL");
}

TEST_F(DatabaseReads, ReadsAreCounted) {
  files.readRecordPointer(1);
  files.readRecordPointer(2);
  files.readNamePointer(1);
  files.readKeywordPointer(1);
  files.readData(1, 5);
  files.readData(10, 10);
  EXPECT_EQ(files.counts.rpRecords, 2);
  EXPECT_EQ(files.counts.npRecords, 1);
  EXPECT_EQ(files.counts.kpRecords, 1);
  EXPECT_EQ(files.counts.dataReads, 2);
  // Bytes delivered and not bytes asked for: 5 from the first read and 3 from the second, which
  // wanted 10.
  EXPECT_EQ(files.counts.dataBytes, 8);
}

// 300 items of 1 to 50 bytes but item 200, of 5,000: longer than a block read ahead.
std::vector<std::string> aheadTexts() {
  std::vector<std::string> texts;
  // Item 7 gets 49 + 1 = 50 bytes and item 50 gets 0 + 1 = 1. Neighbours have different letters,
  // so a read that starts or ends in the wrong item shows in the text.
  for (int n = 1; n <= 300; ++n)
    texts.emplace_back(n == 200 ? 5000 : n * 7 % 50 + 1, static_cast<char>('A' + n % 26));
  return texts;
}

// An item's stored bytes, or its error: number, place and words.
struct Outcome {
  std::string bytes;
  int error = 0, location = 0;
  std::string words;
  // Compares every member, so two failures are equal just when number, place and words all agree.
  bool operator==(const Outcome&) const = default;
};

Outcome outcomeOf(Store& store, int item) {
  try {
    return {readStoredText(store, item), 0, 0, ""};
  } catch (const RuntimeError& e) {
    return {"", e.number(), e.location(), e.what()};
  }
}

TEST(DataReadAhead, AStepFromTheItemBeforeReadsAheadAnyOtherReadJustTheItem) {
  const std::vector<std::string> texts = aheadTexts();
  TempDir dir;
  test::makeEdition(texts).writeTo(dir.path());
  const long fileLength = std::accumulate(texts.begin(), texts.end(), 0L,
                                          [](long sum, const auto& t) { return sum + t.size(); });
  auto size = [&](int n) { return static_cast<long>(texts[static_cast<size_t>(n - 1)].size()); };
  auto rest = [&](int n) {  // from item n's start to the end of the file
    long before = 0;
    for (int k = 1; k < n; ++k) before += size(k);
    return fileLength - before;
  };
  // What one read ahead brings: a full block, or less where the file ends first.
  auto block = [&](int n) { return std::min(DatabaseFiles::kReadAheadBytes, rest(n)); };
  auto run = [](int from, int to) {
    std::vector<int> items(static_cast<size_t>(to - from + 1));
    std::iota(items.begin(), items.end(), from);
    return items;
  };
  // In the third case item 10 is read alone, the step to 11 brings a block from the start of 11,
  // and 15, 12, 11 and 13 are all found in it: two reads. Going back to 10 leaves the block and
  // costs a third. Item 200 is longer than a block, so it is read whole by itself, and the step to
  // 201 starts a new block that also holds 202.
  struct Case {
    const char* what;
    std::vector<int> items;
    long reads, bytes;
  } cases[] = {
      {"jumps", {150, 10, 290, 40}, 4, size(150) + size(10) + size(290) + size(40)},
      {"an item again", {7, 7}, 2, 2 * size(7)},
      {"a step, then reads inside what it brought, back and on",
       {10, 11, 15, 12, 11, 13},
       2,
       size(10) + block(11)},
      {"back from inside what a step brought", {10, 11, 10}, 3, 2 * size(10) + block(11)},
      {"a step near the end: no further than the file", run(297, 300), 2, size(297) + rest(298)},
      {"past an item longer than a block",
       {198, 199, 200, 201, 202},
       4,
       size(198) + block(199) + size(200) + block(201)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new store for each case, so that neither an item before nor a block from an earlier case
    // counts.
    Store store;
    openStore(store, dir.str());
    for (int n : c.items)
      ASSERT_EQ(readStoredText(store, n), texts[static_cast<size_t>(n - 1)]) << n;
    EXPECT_EQ(store.files.counts.dataReads, c.reads);
    EXPECT_EQ(store.files.counts.dataBytes, c.bytes);
  }

  // A walk through all of them reads a block at a time, each byte once but for the start of
  // the long item that the block before it brought.
  Store store;
  openStore(store, dir.str());
  for (int n = 1; n <= 300; ++n)
    ASSERT_EQ(readStoredText(store, n), texts[static_cast<size_t>(n - 1)]) << n;
  // The 1 is the first item, which has none before it and is read alone; beyond the whole blocks
  // there is room for two more reads. Item by item the walk would take 300.
  EXPECT_LE(store.files.counts.dataReads, 1 + fileLength / DatabaseFiles::kReadAheadBytes + 2);
  EXPECT_LE(store.files.counts.dataBytes, fileLength + DatabaseFiles::kReadAheadBytes);
}

TEST(DataReadAhead, DamageEndsAWalkAsItEndsEachReadAlone) {
  // Ten items of 600 bytes; the walk reads them in order, then one alone in a store opened
  // afresh for it says how each must end.
  std::vector<std::string> texts;
  // Item n starts at position (n - 1) * 600 + 1, so item 10 starts at 5401.
  for (int n = 1; n <= 10; ++n) texts.emplace_back(600, static_cast<char>('0' + n));
  const EditionFiles whole = test::makeEdition(texts);
  // Changes the start of item n, which is also where item n - 1 ends. That is why the item before
  // the changed record is the first to fail.
  auto withRecord = [&](int n, long value) {
    EditionFiles f = whole;
    f.rp.replace(static_cast<size_t>(n - 1) * 4, 4, le32({value}));
    return f;
  };
  // Shortens the data file alone; the position records still point where they did.
  auto cutAt = [&](size_t length) {
    EditionFiles f = whole;
    f.cdb.resize(length);
    return f;
  };
  // An item between two records reads short without an error when the data ends early, so a cut
  // file first fails at item 10, whose end comes from the file's length. Cut to 5399 bytes, that
  // end gives a length of 5400 - 5401 = -1. With record 6 set to 100, item 5 runs from 2401 to
  // 100, again a negative length. With record 4 at 1048576, item 3 would be over a million bytes
  // long.
  struct Case {
    const char* what;
    EditionFiles files;
    int failing;  // the item that fails, 0 for none
  } cases[] = {
      {"a data file cut inside item 7", cutAt(6 * 600 + 250), 10},
      {"a data file cut where item 4 starts", cutAt(3 * 600), 10},
      {"a data file one byte short of item 9's end", cutAt(9 * 600 - 1), 10},
      {"positions that go back at item 6", withRecord(6, 100), 5},
      {"a position of 0 at item 5", withRecord(5, 0), 4},
      {"an item longer than an item can be", withRecord(4, 1L << 20), 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.files.writeTo(dir.path());
    Store walk;
    openStore(walk, dir.str());
    int failed = 0;
    for (int n = 1; n <= 10; ++n) {
      SCOPED_TRACE(n);
      // Opened anew for each item, so it has no item before and nothing read ahead: its outcome is
      // that of the single read.
      Store alone;
      openStore(alone, dir.str());
      const Outcome want = outcomeOf(alone, n);
      EXPECT_EQ(outcomeOf(walk, n), want);
      // Keeps the first failure and lets the walk go on, so the items after a damaged one are
      // compared as well.
      if (want.error != 0 && failed == 0) failed = n;
    }
    EXPECT_EQ(failed, c.failing);
    EXPECT_LT(walk.files.counts.dataReads, 10);  // the walk did read ahead
  }
}

}  // namespace
}  // namespace kvmr
