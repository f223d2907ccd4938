#pragma once
// A folder of vCards, one file a contact named by its UID, as a CardDAV sync tool keeps one
// (vdirsyncer's filesystem storage) and address books read (khard, aerc).

#include <string>
#include <string_view>
#include <vector>

#include "tool/support/output.hpp"

namespace kvmr::tool {

// The name of a contact's file: its UID with ".vcf", a UID that is no safe name (anything
// but letters, digits and - _ . @ +, or a first '.') written with %XX for those bytes.
std::string vdirFileName(std::string_view uid);

// The record of the files an edition wrote into a folder, which it alone may take away.
inline constexpr const char* kVdirRecord = ".kvmr-vdir";

struct VdirCard {
  std::string uid, card;
};
struct VdirWritten {
  long written = 0, kept = 0, removed = 0;
};

// Writes each card into its file in `folder` (made if missing, its parent must be there),
// each file aside and renamed into place, and only where its bytes differ from the file's, so
// that a sync tool uploads only what changed; the files of the record that no card names now
// are removed; no other file of the folder is touched. Throws Failure, leaving the folder as
// it was.
VdirWritten writeVdir(const std::string& folder, const std::vector<VdirCard>& cards,
                      const WriteOptions& options);

}  // namespace kvmr::tool
