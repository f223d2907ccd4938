// Opens an edition made of arbitrary bytes and reads it the way the browser does, checking
// every read against what the bytes say it must give.
//
// Input: byte 0 holds flags (bit 0: the embedded carried tables instead of a small set of
// our own; bits 1..4: KVMR.CDB, .RP, .KP, .NP left out), bytes 1..6 the lengths of the
// .RP, .KP and .NP files (16-bit little-endian), then those files' bytes, and the rest is
// the data file. Lengths longer than what is left are cut; missing header bytes count as 0.

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "console/scripted_console.hpp"
#include "fuzz_bodies.hpp"
#include "run/edition_reading.hpp"
#include "run/program.hpp"
#include "store/errors.hpp"
#include "store/expansion.hpp"

namespace kvmr::fuzz {

namespace {

// At most this many items are read by number and by name position per input, so one run
// stays short whatever the record pointer file claims.
constexpr int kItemsRead = 200;

constexpr std::array<const char*, 4> kFileNames = {"KVMR.CDB", "KVMR.RP", "KVMR.KP", "KVMR.NP"};

// One private folder per process, written afresh for every input.
class Workspace {
 public:
  Workspace() {
    // Memory-backed where there is such a folder: the files are rewritten for every input.
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp && *tmp ? tmp : "/tmp";
    if (!(tmp && *tmp) && ::access("/dev/shm", W_OK) == 0) folder = "/dev/shm";
    std::string pattern = folder + "/kvmr-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~Workspace() {
    for (const char* name : kFileNames) ::unlink((path_ + "/" + name).c_str());
    ::rmdir(path_.c_str());
  }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  const std::string& path() const { return path_; }
  std::string file(int i) const { return path_ + "/" + kFileNames[static_cast<size_t>(i)]; }

  // A new file each time: truncating one in place makes some file systems flush it to disk.
  void write(int i, std::string_view bytes) const {
    ::unlink(file(i).c_str());
    const int fd = ::open(file(i).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) std::abort();
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) std::abort();
      done += static_cast<size_t>(n);
    }
    ::close(fd);
  }
  void remove(int i) const { ::unlink(file(i).c_str()); }

  std::optional<std::string> read(int i) const {
    const int fd = ::open(file(i).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return bytes;
  }

  int entries() const {
    DIR* dir = ::opendir(path_.c_str());
    if (!dir) std::abort();
    int n = 0;
    while (const dirent* e = ::readdir(dir))
      if (std::string_view(e->d_name) != "." && std::string_view(e->d_name) != "..") ++n;
    ::closedir(dir);
    return n;
  }

 private:
  std::string path_;
};

Workspace& workspace() {
  static Workspace w;
  return w;
}

// Our own small carried tables: a keyword with a .KP group, one with a second item, one
// alone; a geo table closed by the "." row; name prefixes. The pairs use every printable
// character from 32 to 89, ":" and "*" among them, so expansions make line and block marks.
struct SmallEdition {
  std::string tables =
      "\"-1\",1,1\r\"ART\",2,-3\r\"BOOK\",1,0\r"
      "\"MA\",1\r\"010\",1\r\".\",3\r"
      "\"AB\",1\r\"C\",2\r\"ZE\",3\r\x1a";
  std::string pairs;
  CarriedEdition edition{};
  SmallEdition() {
    for (int i = 0; i < kPairCount; ++i) {
      pairs += static_cast<char>(kFirstPairCode + i);
      pairs += static_cast<char>(32 + i % 58);
      pairs += static_cast<char>(32 + i / 58);
    }
    edition = CarriedEdition{tables, pairs, 3, 3, 3};
  }
};

const CarriedEdition& smallEdition() {
  static const SmallEdition e;
  return e.edition;
}

std::int32_t le32At(std::string_view bytes, size_t offset) {
  std::uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i)
    if (offset + i < bytes.size())
      v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
  return static_cast<std::int32_t>(v);
}

std::int16_t le16At(std::string_view bytes, size_t offset) {
  std::uint16_t v = 0;
  for (size_t i = 0; i < 2; ++i)
    if (offset + i < bytes.size())
      v = static_cast<std::uint16_t>(
          v | static_cast<unsigned>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i));
  return static_cast<std::int16_t>(v);
}

// What the files say, worked out from the bytes alone: the record values (zero past the end
// of a file) and each item's stored text, or the error number reading it must end in.
struct Expected {
  std::string cdb, rp, kp, np;
  int itemCount() const { return static_cast<int>(rp.size() / 4); }
  long rpRecord(long n) const { return le32At(rp, static_cast<size_t>(n - 1) * 4); }
  int kpRecord(long n) const { return le16At(kp, static_cast<size_t>(n - 1) * 2); }
  int npRecord(long n) const { return le16At(np, static_cast<size_t>(n - 1) * 2); }

  struct Stored {
    int error = 0;  // 0 when the text can be read
    std::string bytes;
    long start = 0, end = 0;  // the byte positions of its span, end just past it
  };
  Stored stored(int item) const {
    const long start = rpRecord(item);
    const long next = item == itemCount() ? static_cast<long>(cdb.size()) + 1 : rpRecord(item + 1);
    const long length = next - start;
    if (start < 1) return {kBadRecordNumber, {}};
    if (length < 0 || length > kMaxStoredTextLength) return {kIllegalFunctionCall, {}};
    const auto from = static_cast<size_t>(start - 1);
    if (from >= cdb.size()) return {0, {}, start, next};
    return {0, cdb.substr(from, static_cast<size_t>(length)), start, next};
  }
  int itemAtNamePosition(int position) const {
    const int k = npRecord(position);
    return k < 1 || k > itemCount() ? 1 : k;
  }
};

std::string nameOf(const std::string& text) {
  const size_t end = text.find_first_of(":*");
  return end == std::string::npos ? text : text.substr(0, end);
}

// Runs one reader and checks its outcome against the expectation: the same error, or the
// same text; a reader that fails must fail as a RuntimeError. `dataEnd` is where the last
// item read ended.
template <typename Read>
void checkRead(Program& p, const Expected& e, long& dataEnd, int item, Read read,
               const char* what) {
  const Expected::Stored want = e.stored(item);
  const ReadCounts before = p.store.files.counts;
  int error = 0;
  try {
    read();
  } catch (const RuntimeError& err) {
    error = err.number();
  }
  auto where = [&] { return std::string(what) + " of item " + std::to_string(item) + ": "; };
  require(error == want.error, [&] {
    return where() + "error " + std::to_string(error) + ", expected " + std::to_string(want.error);
  });
  if (error != 0) return;
  require(p.state.currentItem == item,
          [&] { return where() + "currentItem is " + std::to_string(p.state.currentItem); });
  require(p.state.itemText == expandText(want.bytes, p.store.pairs),
          [&] { return where() + "wrong text"; });
  // At most one read of the pointer records (those of a nearby item are kept) and of the
  // data file. An item that starts where the last one ended may bring a block ahead, within
  // the file; any other brings its own bytes and no more, or none when they were read ahead.
  const long rpReads = p.store.files.counts.rpReads - before.rpReads;
  require(rpReads <= 1,
          [&] { return where() + "reads of the pointer records: " + std::to_string(rpReads); });
  const long dataReads = p.store.files.counts.dataReads - before.dataReads;
  const long dataBytes = p.store.files.counts.dataBytes - before.dataBytes;
  require(dataReads <= 1, [&] { return where() + "more than one data read"; });
  const auto size = static_cast<long>(want.bytes.size());
  const long most =
      want.start != dataEnd
          ? size
          : std::max(size, std::min(DatabaseFiles::kReadAheadBytes,
                                    static_cast<long>(e.cdb.size()) - (want.start - 1)));
  require(dataReads == 0 ? dataBytes == 0 : dataBytes >= size && dataBytes <= most, [&] {
    return where() + std::to_string(dataBytes) + " bytes read for " + std::to_string(size) +
           " stored, at most " + std::to_string(most);
  });
  dataEnd = want.end;
}

void readEverything(Program& p, const Expected& e) {
  BrowseState& s = p.state;
  const int itemCount = e.itemCount();
  const int last = std::min(itemCount, kItemsRead);
  // Opening has read the item last in name order.
  long dataEnd = e.stored(e.itemAtNamePosition(itemCount >= 1 ? itemCount : 1)).end;

  // By number, then the cursors a mode may leave out of range: they read item 1.
  for (int n = 1; n <= last; ++n) {
    s.requestedItem = n;
    checkRead(
        p, e, dataEnd, n, [&] { readItem(p); }, "readItem");
    require(s.requestedItem == n, "readItem changed an in-range requestedItem");
  }
  for (int outside : {0, -1, itemCount + 1, -32768}) {
    s.requestedItem = outside;
    checkRead(
        p, e, dataEnd, 1, [&] { readItem(p); }, "readItem out of range");
    require(s.requestedItem == 1, "an out-of-range requestedItem was not replaced by 1");
  }

  // By name position: the item the .NP record names (item 1 for a bad one), its NAME, and
  // requestedItem left alone.
  s.requestedItem = 1;
  for (int position = 0; position <= last + 1; ++position) {
    const bool inRange = position >= 1 && position <= itemCount;
    const int item = e.itemAtNamePosition(inRange ? position : 1);
    s.namePosition = position;
    s.nameBoxText = "stale";
    checkRead(
        p, e, dataEnd, item, [&] { readItemAtNamePosition(p); }, "readItemAtNamePosition");
    require(s.namePosition == (inRange ? position : 1), "namePosition moved");
    require(s.requestedItem == 1, "readItemAtNamePosition changed requestedItem");
    if (e.stored(item).error == 0)
      require(s.nameBoxText == nameOf(s.itemText), "nameBoxText is not the item's NAME");
    else
      require(s.nameBoxText.empty(), "a failed read left an old nameBoxText");
  }

  // The keyword pointer records, as the keyword lists read them: zero past the end, and a
  // record number below 1 an error.
  const long kpLast = std::min<long>(static_cast<long>(e.kp.size()) / 2 + 2, kItemsRead);
  for (long r = -1; r <= kpLast; ++r) {
    int error = 0;
    int value = 0;
    try {
      value = p.store.files.readKeywordPointer(r);
    } catch (const RuntimeError& err) {
      error = err.number();
    }
    require(error == (r < 1 ? kBadRecordNumber : 0),
            [&] { return "keyword pointer record " + std::to_string(r) + ": wrong outcome"; });
    if (r >= 1)
      require(value == e.kpRecord(r),
              [&] { return "keyword pointer record " + std::to_string(r); });
  }
}

}  // namespace

int fuzzEdition(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const unsigned flags = input.empty() ? 0 : static_cast<unsigned char>(input[0]);
  auto header16 = [&](size_t offset) {
    return static_cast<size_t>(static_cast<std::uint16_t>(le16At(input, offset)));
  };
  const size_t rpLength = header16(1), kpLength = header16(3), npLength = header16(5);
  size_t at = std::min<size_t>(7, input.size());
  auto take = [&](size_t length) {
    const std::string_view part = input.substr(at, length);
    at += part.size();
    return std::string(part);
  };
  Expected e;
  e.rp = take(rpLength);
  e.kp = take(kpLength);
  e.np = take(npLength);
  e.cdb = std::string(input.substr(at));

  const Workspace& w = workspace();
  const std::array<const std::string*, 4> files = {&e.cdb, &e.rp, &e.kp, &e.np};
  bool allPresent = true;
  for (int i = 0; i < 4; ++i) {
    const bool absent = (flags >> (i + 1)) & 1;
    allPresent = allPresent && !absent;
    if (absent)
      w.remove(i);
    else
      w.write(i, *files[static_cast<size_t>(i)]);
  }

  ScriptedConsole console;
  {
    Program p(console);
    p.databaseDirectory = w.path();
    p.edition = (flags & 1) ? &embeddedEdition() : &smallEdition();
    int openError = 0;
    try {
      openDatabase(p);
    } catch (const RuntimeError& err) {
      openError = err.number();
    }

    // Opening reads the item last in name order and fails exactly when that read fails.
    const int itemCount = e.itemCount();
    int wantOpenError = allPresent ? 0 : kFileNotFound;
    if (wantOpenError == 0 && itemCount > kMaxItems) wantOpenError = kIllegalFunctionCall;
    if (wantOpenError == 0)
      wantOpenError = e.stored(e.itemAtNamePosition(itemCount >= 1 ? itemCount : 1)).error;
    require(openError == wantOpenError, [&] {
      return "openDatabase ended in error " + std::to_string(openError) + ", expected " +
             std::to_string(wantOpenError);
    });
    // A file that cannot be opened leaves none open; later failures keep them for shutdown.
    require(p.store.files.isOpen() == (openError != kFileNotFound),
            "openDatabase left the files in the wrong state");
    if (openError == 0) {
      const Tables& t = p.store.tables;
      require(p.state.itemCount == itemCount, "itemCount is not the .RP length / 4");
      require(p.store.dataFileLength == static_cast<long>(e.cdb.size()), "dataFileLength");
      require(t.namePrefixCount() == p.edition->namePrefixCount + 1,
              "the closing name-prefix row is missing");
      require(t.namePrefixes.back().position == itemCount &&
                  t.namePrefixes.back().key == p.state.nameBoxText,
              "the closing name-prefix row is not the last name at itemCount");
      require(p.state.namePosition == 1 && p.state.requestedItem == 1,
              "the cursors do not start at 1");
      readEverything(p, e);
    }
  }

  // Whatever the bytes, the store changed nothing on disk and made nothing new.
  int present = 0;
  for (int i = 0; i < 4; ++i) {
    const bool absent = (flags >> (i + 1)) & 1;
    const std::optional<std::string> now = w.read(i);
    require(absent ? !now : (now && *now == *files[static_cast<size_t>(i)]),
            [&] { return std::string(kFileNames[static_cast<size_t>(i)]) + " changed on disk"; });
    present += absent ? 0 : 1;
  }
  require(w.entries() == present, "a file was created in the database folder");
  return 0;
}

}  // namespace kvmr::fuzz
