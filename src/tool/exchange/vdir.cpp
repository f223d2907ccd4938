/*
 * Brings a folder of card files in line with a list of cards, touching only what differs. The
 * names from the last run are read from the record file, the new names are derived and checked for
 * duplicates, and cards whose bytes already match are skipped. Changed cards, removals and the new
 * record then go out together in one writeOutputFolder call.
 */
#include "tool/exchange/vdir.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "text/printable.hpp"
#include "tool/support/input.hpp"

namespace kvmr::tool {

namespace {

// '%' is not in the set, so a literal one becomes %25 and cannot pass for an escape.
bool safeByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.' || c == '@' || c == '+';
}

std::string inFolder(const std::string& folder, const std::string& name) {
  return folder + (folder.ends_with('/') ? "" : "/") + name;
}

// A file's bytes, or nothing when it is not there (or no regular file, which is then no card
// of ours to compare with).
bool fileBytes(const std::string& path, std::string& bytes) {
  struct stat st {};
  // lstat does not follow a symbolic link, so a link counts as absent and its card is written
  // again.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  try {
    bytes = readInputFile(path, kMaxBookBytes);
  } catch (const Failure&) {
    return false;
  }
  return true;
}

}  // namespace

std::string vdirFileName(std::string_view uid) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string name;
  for (size_t i = 0; i < uid.size(); ++i) {
    const auto c = static_cast<unsigned char>(uid[i]);
    // For example, ".a/b" becomes "%2Ea%2Fb.vcf".
    if (safeByte(c) && !(i == 0 && c == '.')) {
      name += static_cast<char>(c);
    } else {
      name += '%';
      name += kHex[c >> 4];
      name += kHex[c & 15];
    }
  }
  // A file name is at most 255 bytes: a longer UID keeps its start and ends in a digest of
  // the rest, still one name for one UID.
  if (name.size() > 200) {
    // The hash covers the whole UID; the name comes to 180 + 1 + 16 bytes, 201 with ".vcf".
    size_t h = std::hash<std::string_view>{}(uid);
    std::string tail;
    for (int i = 0; i < 16; ++i, h >>= 4) tail += kHex[h & 15];
    name = name.substr(0, 180) + "-" + tail;
  }
  return name + ".vcf";
}

VdirWritten writeVdir(const std::string& folder, const std::vector<VdirCard>& cards,
                      const WriteOptions& options) {
  VdirWritten result;
  std::set<std::string> before;  // the names the last export wrote
  if (std::string record; fileBytes(inFolder(folder, kVdirRecord), record)) {
    size_t at = 0;
    while (at < record.size()) {
      // The min turns npos into the record's end, so a last line without a newline still counts.
      const size_t end = std::min(record.find('\n', at), record.size());
      if (end > at) before.insert(record.substr(at, end - at));
      at = end + 1;
    }
  }
  std::vector<std::string> names;
  std::set<std::string> now;
  for (const VdirCard& c : cards) {
    names.push_back(vdirFileName(c.uid));
    if (!now.insert(names.back()).second)
      throw Failure("two items have the UID " + printable(c.uid, 200) + "; nothing written");
  }
  std::vector<OutputFile> files;
  for (size_t i = 0; i < cards.size(); ++i) {
    std::string there;
    if (fileBytes(inFolder(folder, names[i]), there) && there == cards[i].card) {
      ++result.kept;
      continue;
    }
    files.push_back({names[i], cards[i].card});
    ++result.written;
  }
  // A name with a slash is ignored, so a changed record cannot cause a removal outside the folder.
  for (const auto& name : before)
    if (!now.count(name) && name.ends_with(".vcf") && name.find('/') == std::string::npos &&
        name != "." && name != "..") {
      struct stat st {};
      if (::lstat(inFolder(folder, name).c_str(), &st) != 0) continue;
      files.push_back({name, "", true});
      ++result.removed;
    }
  std::string record;
  // The set is sorted, so the order of the cards does not change the record's bytes.
  for (const auto& name : now) record += name + "\n";
  std::string old;
  const bool recordSame = fileBytes(inFolder(folder, kVdirRecord), old) && old == record;
  if (!recordSame) files.push_back({kVdirRecord, record});
  if (!files.empty()) writeOutputFolder(folder, files, {}, options);
  return result;
}

}  // namespace kvmr::tool
