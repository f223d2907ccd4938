#pragma once
// `build`: every table and file of an edition derived from its items, and written at once.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "tool/edition/source.hpp"
#include "tool/support/output.hpp"

namespace kvmr::tool {

using Pair = std::array<char, 2>;

// 132 distinct pairs of characters 32..89 that compress `texts` well, entry 1 first.
std::vector<Pair> choosePairs(const std::vector<std::string>& texts);
// The shortest stored form of `text` with `pairs` (entry i is code 122 + i).
std::string encodeText(std::string_view text, const std::vector<Pair>& pairs);

// Everything `build` writes.
struct BuiltEdition {
  std::string cdb, rp, kp, np;        // KVMR.CDB, .RP, .KP, .NP
  std::string tables, pairs, counts;  // tables.txt, pairs.bin, counts.txt
  std::string date;                   // date.txt: the day it was made, YYYY-MM-DD
  std::string cards;                  // cards.txt: each item's UID and card
  int keywordRows = 0, geoRows = 0, namePrefixRows = 0;
  long expandedBytes = 0;          // the item texts' total length before encoding
  std::vector<std::string> notes;  // what was changed to fit the browser's tables, in words
};

// Derives every table and file from the items, which it stores in edition order (see
// inEditionOrder); appends a problem for every order or capacity the items break. The
// edition is only good when no problem was added.
// kCheck asks only whether the items build and what the build would tell (its problems and
// notes): no file is made, and the pairs are chosen only where the stored size is in doubt.
enum class BuildFor { kFiles, kCheck };
BuiltEdition buildEdition(std::vector<SourceItem> items, std::vector<Problem>& problems,
                          BuildFor purpose = BuildFor::kFiles);
// The ten files of a built edition, by name; date.txt is taken away when it has no date,
// and stamp.txt (last) is filled in by writeEdition.
std::vector<OutputFile> editionFiles(const BuiltEdition& edition);
// Writes the ten files, the stamp of the others last, into `dir` (made if missing) all at once, as
// writeOutputFolder does; `inputs` are the files the edition was made from, which it must not
// replace. Throws Failure, leaving the folder as it was.
void writeEdition(const BuiltEdition& edition, const std::string& dir,
                  const std::vector<std::string>& inputs = {}, const WriteOptions& options = {});

}  // namespace kvmr::tool
