/*
 * Mends a folder where a run replacing several files was cut off, working from the record of those
 * replacements. commitRecordText turns entries into text and parseRecord reads it back strictly.
 * recoverFolder takes files back if an undo record stands, or else finishes what a commit record
 * lists, then drops the record and sweeps what is left under temporary names. Both record names
 * derive from the caller's list of names, so a later call finds a record only with a list that
 * gives the same record name.
 */
#include "tool/support/commit_record.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>

#include "text/printable.hpp"
#include "tool/support/failure.hpp"
#include "tool/support/words.hpp"

namespace kvmr::tool {

namespace {

// Must match the record's first line exactly: parseRecord refuses a text that begins otherwise, so
// changing this makes records already on disk unreadable.
constexpr const char* kFirstLine = "kvmr-edition commit 1";

// Names are written with their blanks, line ends and percent signs as %XX.
std::string encoded(const std::string& name) {
  // Upper case only, as hexValue accepts no small letters.
  static const char kHex[] = "0123456789ABCDEF";
  // An empty name would leave an empty field, so "-" stands for it; a name that is itself "-"
  // becomes "%2D" below to stay distinct.
  if (name.empty()) return "-";
  std::string out;
  for (char ch : name) {
    // As a signed char, a byte from 0x80 up could be negative, pass the `<= ' '` test and index
    // kHex out of range. Unsigned, such bytes go through unchanged.
    const auto c = static_cast<unsigned char>(ch);
    if (c <= ' ' || c == '%' || c == 0x7f || (c == '-' && name.size() == 1)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reverses encoded(): "a%20b" gives "a b". False for a cut or non-hex escape and for an empty
// field, since an empty name is only ever written "-".
bool decoded(const std::string& field, std::string& name) {
  name.clear();
  if (field == "-") return true;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '%') {
      name += field[i];
      continue;
    }
    // Both digits must be there: in "%4", i + 2 is 2, which is the size, so it is refused; "%41"
    // passes.
    if (i + 2 >= field.size()) return false;
    const int hi = hexValue(field[i + 1]), lo = hexValue(field[i + 2]);
    if (hi < 0 || lo < 0) return false;
    name += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return !name.empty();
}

// Splits at each single blank and keeps empty fields, so a doubled blank adds a field and the
// record line is refused rather than read loosely.
std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  size_t at = 0;
  for (;;) {
    const size_t blank = line.find(' ', at);
    fields.push_back(line.substr(at, blank == std::string::npos ? blank : blank - at));
    if (blank == std::string::npos) return fields;
    at = blank + 1;
  }
}

// The names are used relative to the folder's descriptor, so a slash or a dot name would reach
// outside the folder's own files.
bool plainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// A record read back; false when it is not one this program writes, or names anything but
// a file of its folder and that file's own temporary and second names. A file that is not
// among `names` is told in `stranger` (the record is then refused too).
bool parseRecord(const std::string& text, const std::vector<std::string>& names,
                 std::vector<CommitEntry>& entries, std::string& stranger) {
  size_t at = 0;
  bool first = true;
  while (at < text.size()) {
    // With no further line end, find gives npos and min turns it into the text's size, so a last
    // line without its line end is still read.
    const size_t end = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (first) {
      if (line != kFirstLine) return false;
      first = false;
      continue;
    }
    const std::vector<std::string> f = fieldsOf(line);
    if (f.size() != 5 || (f[0] != "replace" && f[0] != "remove") || (f[1] != "0" && f[1] != "1"))
      return false;
    CommitEntry e;
    e.remove = f[0] == "remove";
    e.hadFile = f[1] == "1";
    if (!decoded(f[2], e.name) || !decoded(f[3], e.temporary) || !decoded(f[4], e.previous))
      return false;
    // A removal has no temporary file and a replacement must have one; any other pairing is
    // refused.
    if (!plainName(e.name) || e.remove != e.temporary.empty()) return false;
    if (std::find(names.begin(), names.end(), e.name) == names.end()) {
      stranger = e.name;
      return false;
    }
    if (!e.temporary.empty() && !isBesideName(e.temporary, e.name, "new")) return false;
    if (!e.previous.empty() && !isBesideName(e.previous, e.name, "old")) return false;
    entries.push_back(std::move(e));
  }
  // Still true for an empty text, which is how a record that could not be opened comes to be
  // refused.
  return !first;
}

// A symbolic link counts as present itself, even when its target is gone.
bool presentAt(int dirFd, const std::string& name) {
  struct stat st {};
  return ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

std::string readSmall(int dirFd, const char* name) {
  // O_NOFOLLOW refuses a link in the record's place, and O_NONBLOCK keeps the open from hanging on
  // a FIFO.
  const int fd = ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return "";
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // Stops once more than 1 MiB is held, so a huge file under the record's name does not fill
    // memory.
    if (n <= 0 || text.size() > (1 << 20)) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

std::string joinedNames(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

std::vector<std::string> namesIn(int dirFd) {
  std::vector<std::string> out;
  // closedir closes the descriptor it was given, so it gets a copy and the caller's stays open.
  // The copy shares its read position, hence the rewind before reading.
  const int copy = ::dup(dirFd);
  if (copy < 0) return out;
  DIR* d = ::fdopendir(copy);
  if (!d) {
    ::close(copy);
    return out;
  }
  ::rewinddir(d);
  while (const dirent* e = ::readdir(d)) out.emplace_back(e->d_name);
  ::closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

// Lists the records themselves, the "new" and "old" files beside each name, and the "new" files
// beside the commit record.
std::vector<std::string> leftoversAt(int dirFd, const std::vector<std::string>& names) {
  std::vector<std::string> found;
  const std::string record = commitRecordFor(names), undo = undoRecordFor(names);
  for (const std::string& entry : namesIn(dirFd)) {
    if (entry == record || entry == undo) {
      found.push_back(entry);
      continue;
    }
    for (const std::string& name : names)
      if (isBesideName(entry, name, "new") || isBesideName(entry, name, "old")) {
        found.push_back(entry);
        break;
      }
    if (isBesideName(entry, record, "new")) found.push_back(entry);
  }
  return found;
}

// Owns the folder's descriptor, -1 if it could not be opened. Copying is barred because two owners
// would close it twice.
class Folder {
 public:
  explicit Folder(const std::string& dir)
      : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~Folder() {
    if (fd_ >= 0) ::close(fd_);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

// True for "." + name + "." + role + "-", then two runs of digits joined by a dash: ".a.new-12-3"
// is the "new" name of "a". ".a.new-12" and ".a.new-12-3-4" are not.
bool isBesideName(const std::string& candidate, const std::string& name, const char* role) {
  const std::string head = "." + name + "." + role + "-";
  if (candidate.size() <= head.size() || candidate.compare(0, head.size(), head) != 0) return false;
  const std::string tail = candidate.substr(head.size());
  const size_t dash = tail.find('-');
  auto digits = [](const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
  };
  return dash != std::string::npos && digits(tail.substr(0, dash)) && digits(tail.substr(dash + 1));
}

// One edition file among the names is enough for the shared record. Otherwise the first name
// decides, so the order of the list matters.
std::string commitRecordFor(const std::vector<std::string>& names) {
  for (const std::string& name : names)
    for (const char* own : kEditionFileNames)
      if (name == own) return kCommitRecord;
  return names.empty() ? std::string(kCommitRecord) : "." + names.front() + ".kvmr-commit";
}

// Cuts the 7 characters of "-commit": ".a.kvmr-commit" becomes ".a.kvmr-undo".
std::string undoRecordFor(const std::vector<std::string>& names) {
  const std::string record = commitRecordFor(names);
  return record == kCommitRecord ? std::string(kUndoRecord)
                                 : record.substr(0, record.size() - 7) + "-undo";
}

// One line an entry, such as "replace 1 a .a.new-12-3 .a.old-12-3"; the digit says whether the
// file existed before.
std::string commitRecordText(const std::vector<CommitEntry>& entries) {
  std::string out = std::string(kFirstLine) + "\n";
  for (const CommitEntry& e : entries)
    out += std::string(e.remove ? "remove" : "replace") + " " + (e.hadFile ? "1" : "0") + " " +
           encoded(e.name) + " " + encoded(e.temporary) + " " + encoded(e.previous) + "\n";
  return out;
}

// The folder is synced after the files are moved and before the record is unlinked, so the record
// does not vanish from disk ahead of the work it describes. A null `notes` means nothing is told.
void recoverFolder(const std::string& dir, const std::vector<std::string>& names,
                   std::ostream* notes) {
  const Folder folder(dir);
  if (folder.get() < 0) return;  // nothing there to mend; the write itself will say why
  const int fd = folder.get();
  auto tell = [&](const std::string& what) {
    if (notes) say(*notes, "kvmr-edition: " + dir + ": " + what);
  };
  const std::string undoName = undoRecordFor(names), commitName = commitRecordFor(names);
  // The undo record wins when both stand; the commit record is then not acted on, and the sweep at
  // the end removes it.
  const bool undo = presentAt(fd, undoName);
  const std::string recordName = undo ? undoName : commitName;
  // Grows by the names in the record, so that temporaries of files this run does not write are
  // swept too.
  std::vector<std::string> swept = names;
  if (undo || presentAt(fd, commitName)) {
    std::vector<CommitEntry> entries;
    std::string stranger;
    // The edition's record may name any file of an edition, whichever of them this run writes.
    std::vector<std::string> allowed = names;
    if (commitName == kCommitRecord)
      allowed.insert(allowed.end(), std::begin(kEditionFileNames), std::end(kEditionFileNames));
    if (!parseRecord(readSmall(fd, recordName.c_str()), allowed, entries, stranger))
      throw Failure(
          dir + "/" + recordName +
          (stranger.empty()
               ? " is not a record kvmr-edition writes"
               : " names " + printable(stranger, 200) + ", which is no file of " +
                     (commitName == kCommitRecord ? "an edition"
                                                  : "this write (" + names.front() + ")")) +
          "; nothing done (look at it, and remove it if nothing in it is wanted)");
    std::vector<std::string> mended;
    for (const CommitEntry& e : entries) {
      swept.push_back(e.name);
      if (undo) {
        // The old file back where it was; a file that was not there before goes again.
        if (!e.previous.empty() && presentAt(fd, e.previous)) {
          // The rename also replaces a new file already standing under the name.
          if (::renameat(fd, e.previous.c_str(), fd, e.name.c_str()) == 0) mended.push_back(e.name);
        } else if (!e.hadFile && !e.remove && !presentAt(fd, e.temporary)) {
          // The temporary is gone, so it had been renamed into place and the file under this name
          // is the new one. Were it still there, the replacement had not happened and the sweep
          // takes the temporary.
          if (::unlinkat(fd, e.name.c_str(), 0) == 0) mended.push_back(e.name);
        }
      } else if (e.remove) {
        // A file already gone was removed before the cut, so going through the record again does
        // no harm.
        if (presentAt(fd, e.name) && ::unlinkat(fd, e.name.c_str(), 0) == 0)
          mended.push_back(e.name);
      } else if (presentAt(fd, e.temporary)) {
        // A missing temporary means this replacement was already made. On failure the record
        // stays, as the throw comes before its unlink, and a later call can resume.
        if (::renameat(fd, e.temporary.c_str(), fd, e.name.c_str()) != 0)
          throw Failure("cannot finish the replacement of " + dir + "/" + e.name +
                        " that a run cut off: " + std::strerror(errno));
        mended.push_back(e.name);
      }
    }
    ::fsync(fd);
    ::unlinkat(fd, recordName.c_str(), 0);
    ::fsync(fd);
    tell(std::string(undo ? "took back" : "finished") +
         " the replacement of its files that a run cut off" +
         (mended.empty() ? std::string() : " (" + joinedNames(mended) + ")"));
  }
  // Must follow the record's handling: until then the temporaries are what the recovery works
  // from.
  std::vector<std::string> removed;
  for (const std::string& leftover : leftoversAt(fd, swept))
    if (::unlinkat(fd, leftover.c_str(), 0) == 0) removed.push_back(leftover);
  if (!removed.empty()) {
    ::fsync(fd);
    tell("removed " + plural(static_cast<long>(removed.size()), "file") +
         " left by a run that was cut off (" + joinedNames(removed) + ")");
  }
}

// Only looks, with the same matching as the sweep, and changes nothing; empty if the folder cannot
// be opened.
std::vector<std::string> leftoversIn(const std::string& dir,
                                     const std::vector<std::string>& names) {
  const Folder folder(dir);
  if (folder.get() < 0) return {};
  return leftoversAt(folder.get(), names);
}

}  // namespace kvmr::tool
