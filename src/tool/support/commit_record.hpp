#pragma once
// The record a writer leaves in a folder while it puts its files in place, and what the next
// writer does about one left behind: a run cut off after the record is finished (its new
// files are all complete), one cut off while it took its renames back is taken back, and
// the temporary files and second names of cut-off runs are removed.

#include <iosfwd>
#include <string>
#include <vector>

#include "store/stamp.hpp"

namespace kvmr::tool {

struct CommitEntry {
  bool remove = false;    // the file is taken away, not replaced
  bool hadFile = false;   // something stood at `name` before
  std::string name;       // its place
  std::string temporary;  // the complete new file beside it (empty for a removal)
  std::string previous;   // a second name of the file it replaces; empty when none
};

std::string commitRecordText(const std::vector<CommitEntry>& entries);

// The records of a write of the files `names`: the edition's own (.kvmr-commit, .kvmr-undo,
// which readers of the edition look for) when it writes one of an edition's files, else
// .NAME.kvmr-commit and .NAME.kvmr-undo after the first name (a source beside an edition,
// say), so that a cut-off write of another file never makes the edition look cut off.
std::string commitRecordFor(const std::vector<std::string>& names);
std::string undoRecordFor(const std::vector<std::string>& names);

// The temporary and second names a writer gives a file NAME: .NAME.new-PID-N, .NAME.old-PID-N.
bool isBesideName(const std::string& candidate, const std::string& name, const char* role);

// Finishes or takes back a commit of `names` left in `dir` and removes the leftovers of
// `names` (and of the record itself). The caller holds the folder's lock. Each thing done is
// told to `notes`, when given, as one line naming `dir`. Throws Failure, touching nothing,
// for a record this program did not write or one that names any file but `names` and their
// own temporary and second names.
void recoverFolder(const std::string& dir, const std::vector<std::string>& names,
                   std::ostream* notes);

// What a cut-off run left in `dir`: the commit records and the leftovers of `names`.
std::vector<std::string> leftoversIn(const std::string& dir, const std::vector<std::string>& names);

}  // namespace kvmr::tool
