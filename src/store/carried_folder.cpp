/*
 * Loads the tables an edition folder carries and turns an edition's date into the texts its age is
 * judged by. carriesTables looks first; readCarriedFolder then reads each file whole through
 * readCarriedFile, checks the counts and the date, and fills a CarriedFolder whose edition member
 * the rest of the program uses. What cannot be read or does not check out is thrown as a
 * RuntimeError at kAtLoadTables. stampChangedSince later compares the stamp file with the bytes
 * kept from loading.
 */
#include "store/carried_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "store/errors.hpp"
#include "store/stamp.hpp"

namespace kvmr {

namespace {

// Far above any table an edition can hold (1,699 keywords of at most 255 characters and
// the rest), so a wrong file is refused before it is read whole.
constexpr long kMaxCarriedFileLength = 4L * 1024 * 1024;

[[noreturn]] void fail(int number, const std::string& sentence) {
  throw RuntimeError(number, kAtLoadTables, sentence);
}

// Reads a whole small file; O_NONBLOCK keeps a FIFO in its place from hanging the open.
std::string readCarriedFile(const EditionFolder& folder, const char* name,
                            const std::string& path) {
  const int fd = folder.openFile(name, O_RDONLY | O_NONBLOCK);
  if (fd < 0) {
    const int e = errno;
    if (e == ENOENT) fail(kFileNotFound, "table file " + path + " not found");
    if (e == EACCES || e == EPERM)
      fail(kPermissionDenied, "permission denied opening table file " + path);
    fail(kPathFileAccessError, "cannot open table file " + path + ": " + std::strerror(e));
  }
  struct stat st {};
  std::string bytes;
  const char* problem = nullptr;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    problem = "is not a regular file";
  else if (st.st_size > kMaxCarriedFileLength)
    problem = "is larger than any table file can be";
  else
    bytes.resize(static_cast<size_t>(st.st_size));
  size_t done = 0;
  // A read may return less than asked, so it goes on until the size fstat gave is reached. A file
  // that has shrunk meanwhile ends the loop at 0 bytes, and the resize below drops the unfilled
  // tail.
  while (!problem && done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) problem = "cannot be read";
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  // Thrown only after the close, so a refused file does not leave its descriptor open.
  if (problem) fail(kPathFileAccessError, "table file " + path + " " + problem);
  bytes.resize(done);
  return bytes;
}

bool readCount(std::string_view& text, int& value) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\r')) ++i;
  const size_t start = i;
  long v = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 6)
    v = v * 10 + (text[i++] - '0');
  // A count has one to six digits, which always fits an int. For 1234567 the loop stops after
  // 123456, sees another digit and refuses the number instead of splitting it in two. On failure
  // text and value stay as they were.
  if (i == start || (i < text.size() && text[i] >= '0' && text[i] <= '9')) return false;
  value = static_cast<int>(v);
  text.remove_prefix(i);
  return true;
}

bool onlySpace(std::string_view text) {
  return text.find_first_not_of(" \r\n") == std::string_view::npos;
}

// DIR/NAME as a path; an empty DIR is the current folder.
std::string inFolder(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  return dir + (dir.back() == '/' ? "" : "/") + std::string(name);
}

// Expects digits only; callers run isEditionDate's digit check first.
int number(std::string_view digits) {
  int v = 0;
  for (char c : digits) v = v * 10 + (c - '0');
  return v;
}

}  // namespace

// Only what is seen to be there counts: a folder that cannot be looked into is left to the
// opening of its database files to report.
bool carriesTables(const EditionFolder& folder) {
  int error = 0;
  // One file is enough. A folder with an incomplete set therefore counts as carrying tables, and
  // readCarriedFolder throws for the missing one instead of the built-in tables being used
  // unnoticed.
  for (const char* name : kCarriedFiles)
    if (folder.has(name, error)) return true;
  return false;
}

bool carriesTables(const std::string& dir) { return carriesTables(EditionFolder(dir)); }

void readCarriedFolder(const std::string& dir, CarriedFolder& out) {
  readCarriedFolder(EditionFolder(dir), out);
}

void readCarriedFolder(const EditionFolder& folder, CarriedFolder& out) {
  const std::string& dir = folder.path();
  out.dir = dir;
  // The caller may pass out's own folder; it is then left alone, since folder and dir still refer
  // to it.
  if (&out.folder != &folder) out.folder = folder.again();
  out.tables = readCarriedFile(folder, "tables.txt", inFolder(dir, "tables.txt"));
  out.pairs = readCarriedFile(folder, "pairs.bin", inFolder(dir, "pairs.bin"));
  const std::string countsPath = inFolder(dir, "counts.txt");
  out.counts = readCarriedFile(folder, "counts.txt", countsPath);
  std::string_view rest(out.counts);
  int kw = 0, geo = 0, np = 0;
  // The order is fixed: keywords, geo entries, name prefixes. Only blanks and line ends may stand
  // between and after them.
  if (!readCount(rest, kw) || !readCount(rest, geo) || !readCount(rest, np) || !onlySpace(rest))
    fail(kIllegalFunctionCall, "table file " + countsPath + " does not hold three row counts");

  out.madeOn.clear();
  out.date.clear();
  const std::string datePath = inFolder(dir, kDateFile);
  // A date that is not there is no date; one that cannot be looked at is a fault to report.
  int error = 0;
  out.hasDate = folder.has(kDateFile, error) || error != ENOENT;
  if (out.hasDate) {
    out.date = readCarriedFile(folder, kDateFile, datePath);
    // Only this copy loses its line end; out.date keeps the bytes as read.
    std::string date = out.date;
    while (!date.empty() && (date.back() == '\n' || date.back() == '\r')) date.pop_back();
    if (!isEditionDate(date))
      fail(kIllegalFunctionCall, "table file " + datePath + " does not hold a date (YYYY-MM-DD)");
    out.madeOn = date;
  }
  out.stamp.clear();
  const std::string stampPath = inFolder(dir, kStampFile);
  // As with the date, a stamp that cannot be looked at counts as present, so that reading it
  // reports the fault.
  out.hasStamp = folder.has(kStampFile, error) || error != ENOENT;
  if (out.hasStamp) out.stamp = readCarriedFile(folder, kStampFile, stampPath);
  out.origin = "the tables in " + dir;
  // Built last, because it holds views into out's own strings and a pointer to out. While the
  // edition is in use, out must stay where it is and its strings unchanged.
  out.edition = CarriedEdition{out.tables, out.pairs, kw, geo, np, out.madeOn, out.origin, &out};
}

bool stampChangedSince(const CarriedFolder& folder) {
  // A folder loaded without a stamp reports no change, even if one has appeared since.
  if (!folder.hasStamp) return false;
  try {
    return readCarriedFile(folder.folder, kStampFile, inFolder(folder.dir, kStampFile)) !=
           folder.stamp;
  } catch (const RuntimeError&) {
    // A stamp that was there at loading and can no longer be read counts as changed.
    return true;
  }
}

bool isEditionDate(std::string_view t) {
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (t[i] < '0' || t[i] > '9') return false;
  const int year = number(t.substr(0, 4)), month = number(t.substr(5, 2)),
            day = number(t.substr(8, 2));
  // Up to 9997 the year still has four digits after editionDates adds two, which the text
  // comparison relies on. The month is checked before it indexes kDays.
  if (year < 1000 || year > 9997 || month < 1 || month > 12 || day < 1) return false;
  static constexpr std::array<int, 12> kDays = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The table gives February 29 days, cut to 28 outside leap years: 2000-02-29 passes, 1900-02-29
  // does not.
  const int last = month == 2 && !leap ? 28 : kDays[static_cast<size_t>(month - 1)];
  return day <= last;
}

EditionDates editionDates(std::string_view madeOn) {
  EditionDates d;
  if (madeOn.empty()) return d;
  if (!isEditionDate(madeOn))
    fail(kIllegalFunctionCall, "the edition's date " + std::string(madeOn) + " is not a date");
  static constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                            "May",       "June",     "July",     "August",
                                            "September", "October",  "November", "December"};
  const int year = number(madeOn.substr(0, 4)), month = number(madeOn.substr(5, 2)),
            day = number(madeOn.substr(8, 2));
  d.creationDateText =
      std::string(kMonths[month - 1]) + " " + std::to_string(day) + ", " + std::to_string(year);
  auto threshold = [&](int y, int m) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", y, m, day);
    return std::string(buffer);
  };
  // Past June the half year runs into the next year: 1999-08-31 gives month 2 of 2000 and the text
  // 20000231. No such day is needed, as the text only has to sort after 20000229 and before
  // 20000301.
  const int laterMonth = month + 6 > 12 ? month - 6 : month + 6;
  d.sixMonths = threshold(month + 6 > 12 ? year + 1 : year, laterMonth);
  d.oneYear = threshold(year + 1, month);
  d.twoYears = threshold(year + 2, month);
  return d;
}

}  // namespace kvmr
