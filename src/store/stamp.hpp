#pragma once
// An edition is several files made together. Its stamp (stamp.txt) names the four database
// files, the three carried tables and the day it was made (date.txt) with their sizes and
// SHA-256 digests, so a reader can tell the files of one build from a
// mix; its writer leaves a commit record while it puts them in place, so a reader can tell an
// edition being replaced, or one whose replacement was cut off, from a whole one. The checks
// a reader makes of the carried tables before it trusts them are here too.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/carried_folder.hpp"
#include "store/edition_folder.hpp"
#include "store/errors.hpp"
#include "store/store.hpp"

namespace kvmr {

inline constexpr const char* kStampFile = "stamp.txt";
// The record a writer leaves while it renames: present, the new files are all complete and
// the renames go forward; renamed to the undo record, they are being taken back.
inline constexpr const char* kCommitRecord = ".kvmr-commit";
inline constexpr const char* kUndoRecord = ".kvmr-undo";
// Every file of an edition as a build writes it, the stamp last.
inline constexpr const char* kEditionFileNames[] = {
    "KVMR.CDB",  "KVMR.RP",    "KVMR.KP",   "KVMR.NP",  "tables.txt",
    "pairs.bin", "counts.txt", "cards.txt", "date.txt", "stamp.txt"};

// Stamped files that the browser never reads: the tool checks them where it reads them.
inline constexpr const char* kToolOnlyFiles[] = {"cards.txt"};

// What the folder's stamp says of file `name`: false when it has no stamp or the stamp does
// not name the file (or cannot be read).
bool stampedFile(const CarriedFolder& folder, std::string_view name, long long& size,
                 std::string& digest);

// The stamp of files given by name and bytes, one line each: NAME SIZE DIGEST.
std::string writeStamp(const std::vector<std::pair<std::string, std::string_view>>& files);

// How the database files are compared with the stamp beyond their sizes: their digests, each
// taken from the open file by such a function (the tool's keeps them in the user's cache), or
// none (nullptr: the browser at start-up, which reads no file whole).
using FileDigest = std::string (*)(int fd);
// Where the edition's files differ from its stamp, in words; empty when they agree or the
// tables carry no stamp. The database files are those `files` has open, the carried ones
// the bytes that were read.
std::vector<std::string> stampProblems(const CarriedEdition& carried, const DatabaseFiles& files,
                                       FileDigest digestOf);

// Whether the rows of the carried tables fit each other, their capacities and the files:
// every row in its form, as many as the counts say and nothing after them, the item
// numbers, positions and keyword groups inside the files, the pair table exactly 396 bytes.
std::vector<std::string> carriedTableProblems(const CarriedEdition& carried, const Store& store);
// Whether, stamp or not, a few keyword and geo rows spread over the tables agree with the items
// they name (a keyword's first item carries it, a location's has it as its location line),
// which the tables of another edition of the same shape do not. Asked when the other checks
// found nothing: it reads a few items through the carried pair table.
std::vector<std::string> carriedRowProblems(const CarriedEdition& carried, Store& store);

enum class CommitState {
  kNone,           // no writer is at work and none left its work unfinished
  kBeingReplaced,  // a writer is putting a new edition in place now
  kCutOff,         // a writer was stopped while it did: some files are old, some new
};
// Looks without waiting: the commit records, and whether a writer holds the folder.
CommitState commitState(const EditionFolder& folder);
CommitState commitState(const std::string& dir);
// What a reader says about a state other than kNone.
std::string commitStateWords(const std::string& dir, CommitState state);
// Whether a writer holds the folder now (a lock taken for an instant, shared, never waited
// for).
bool folderBeingWritten(const EditionFolder& folder);
bool folderBeingWritten(const std::string& dir);

// For the browser: a RuntimeError in words when the edition in `dir` is being replaced or
// was cut off (75 at location 10), or when its carried tables do not fit it or its stamp
// (5 at location 20).
void requireWholeEdition(const EditionFolder& folder);
// The RuntimeError (5 at location 20) the browser ends with for carried tables that do not
// belong to its files, naming the first of `misfits`.
RuntimeError misfitError(const CarriedEdition& carried, const std::vector<std::string>& misfits);

}  // namespace kvmr
