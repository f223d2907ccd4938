#include "store/digest_cache.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <vector>

#include "store/digest.hpp"

namespace kvmr {

namespace {

// What a change to a file changes. The status-change time moves with every write, rename
// onto it and change of its times, and cannot be set back.
struct Identity {
  unsigned long long device = 0, inode = 0;
  long long size = 0, modifiedS = 0, modifiedNs = 0, changedS = 0, changedNs = 0;
  bool operator==(const Identity&) const = default;
};

Identity identityOf(const struct stat& st) {
  return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
          static_cast<long long>(st.st_size),         static_cast<long long>(st.st_mtim.tv_sec),
          static_cast<long long>(st.st_mtim.tv_nsec), static_cast<long long>(st.st_ctim.tv_sec),
          static_cast<long long>(st.st_ctim.tv_nsec)};
}

struct Entry {
  Identity file;
  std::string digest;
};

// A file written less than this long before its digest was taken may be written again within
// the same tick of the file system's clock (two seconds on FAT), its times unchanged.
constexpr long long kSettledSeconds = 2;
// Enough for the editions one user reads; the oldest go first.
constexpr size_t kMaxEntries = 64;
constexpr long kMaxCacheBytes = 64 * 1024;
constexpr std::string_view kHeading = "kvmr digests 1\n";

const char* variable(const char* name) {
  const char* value = std::getenv(name);
  return value && value[0] == '/' ? value : nullptr;
}

bool isDigest(std::string_view d) {
  return d.size() == 64 && d.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

template <typename Number>
bool takeNumber(std::string_view& line, Number& value) {
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
  if (error != std::errc() || end == line.data() || end == line.data() + line.size() || *end != ' ')
    return false;
  line.remove_prefix(static_cast<size_t>(end - line.data()) + 1);
  return true;
}

// DEVICE INODE SIZE MTIME-S MTIME-NS CTIME-S CTIME-NS DIGEST, a line each; a line not so is
// passed over, and a cache not headed so is none.
std::vector<Entry> parseCache(std::string_view text) {
  std::vector<Entry> entries;
  if (text.substr(0, kHeading.size()) != kHeading) return entries;
  text.remove_prefix(kHeading.size());
  while (!text.empty()) {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) break;  // a line cut short
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    Entry e;
    Identity& f = e.file;
    if (takeNumber(line, f.device) && takeNumber(line, f.inode) && takeNumber(line, f.size) &&
        takeNumber(line, f.modifiedS) && takeNumber(line, f.modifiedNs) &&
        takeNumber(line, f.changedS) && takeNumber(line, f.changedNs) && isDigest(line)) {
      e.digest = std::string(line);
      entries.push_back(std::move(e));
    }
  }
  return entries;
}

std::string readCache(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return "";
  struct stat st {};
  std::string text;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxCacheBytes) {
    text.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    text.resize(done);
  }
  ::close(fd);
  return text;
}

// The folders above the cache, made for this user alone where they are missing.
void makeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1))
    ::mkdir(path.substr(0, slash).c_str(), 0700);
}

// Written aside and renamed into place, so that a reader never sees half of it and two runs
// at once lose at most the other's entry.
void writeCache(const std::string& path, const std::vector<Entry>& entries) {
  std::string text(kHeading);
  for (const Entry& e : entries) {
    const Identity& f = e.file;
    for (const long long n : {static_cast<long long>(f.device), static_cast<long long>(f.inode),
                              f.size, f.modifiedS, f.modifiedNs, f.changedS, f.changedNs})
      text += std::to_string(n) + ' ';
    text += e.digest + '\n';
  }
  makeFolders(path);
  const std::string aside = path + "." + std::to_string(::getpid()) + ".new";
  const int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool whole = ::close(fd) == 0 && done == text.size();
  if (!whole || ::rename(aside.c_str(), path.c_str()) != 0) ::unlink(aside.c_str());
}

std::string readDigest(int fd) {
  Sha256 sha;
  std::string buffer(1 << 20, '\0');
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return "";
    if (n == 0) break;
    sha.add(std::string_view(buffer.data(), static_cast<size_t>(n)));
    at += n;
  }
  return sha.hex();
}

}  // namespace

std::string digestCachePath() {
  if (const char* cache = variable("XDG_CACHE_HOME")) return std::string(cache) + "/kvmr/digests";
  if (const char* home = variable("HOME")) return std::string(home) + "/.cache/kvmr/digests";
  return "";
}

std::string fileDigest(int fd, const std::string& cachePath) {
  struct stat before {};
  if (::fstat(fd, &before) != 0 || !S_ISREG(before.st_mode)) return readDigest(fd);
  const Identity file = identityOf(before);
  std::vector<Entry> entries;
  if (!cachePath.empty()) {
    entries = parseCache(readCache(cachePath));
    for (const Entry& e : entries)
      if (e.file == file) return e.digest;
  }
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const std::string digest = readDigest(fd);
  struct stat after {};
  const bool settled = file.modifiedS + kSettledSeconds <= now.tv_sec &&
                       file.changedS + kSettledSeconds <= now.tv_sec;
  if (digest.empty() || cachePath.empty() || !settled || ::fstat(fd, &after) != 0 ||
      !(identityOf(after) == file))
    return digest;
  std::vector<Entry> kept{{file, digest}};
  for (Entry& e : entries)
    if (kept.size() < kMaxEntries && !(e.file.device == file.device && e.file.inode == file.inode))
      kept.push_back(std::move(e));
  writeCache(cachePath, kept);
  return digest;
}

}  // namespace kvmr
