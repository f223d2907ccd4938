// `build`: a source read, checked whole and written as an edition, or every problem told.

#include "tool/commands/build_command.hpp"

#include <algorithm>
#include <ctime>
#include <ostream>

#include "store/carried_folder.hpp"
#include "tool/edition/build.hpp"
#include "tool/support/arguments.hpp"
#include "tool/support/input.hpp"
#include "tool/support/output.hpp"
#include "tool/support/words.hpp"

namespace kvmr::tool {

namespace {

// Today's local date as YYYY-MM-DD.
std::string today() {
  // The caller's own tm is filled, and the ten characters of a date such as 2024-03-09, with the
  // closing null, fit well within the buffer.
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &t);
  return buffer;
}

}  // namespace

int buildCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const Arguments a = parseArguments(args, 1, {"--out", "--date"}, {"--no-wait", "--quiet"});
  if (a.positional.size() != 1) throw UsageError("build takes one SOURCE");

  const std::string madeOn = a.option("--date") ? *a.option("--date") : today();
  if (!isEditionDate(madeOn))
    throw UsageError("--date takes a date written YYYY-MM-DD, not " + madeOn);
  const std::string& sourcePath = a.positional[0];
  // Without --out, the default edition: the folders up to it are made as needed.
  const std::string outDir = a.option("--out") ? *a.option("--out") : defaultEditionTarget();
  // The edition's own folder is made when missing, but not the folders it would be in: a
  // mistyped path is told, as every --out tells it.
  if (a.option("--out")) requireFolderAbove(outDir);
  std::vector<std::string> names;
  for (const OutputFile& f : editionFiles(BuiltEdition{})) names.push_back(f.name);
  refuseInputsAmongOutputs(outDir, names, {sourcePath});
  Source source = parseSource(readInputFile(sourcePath, kMaxSourceBytes));
  std::vector<Problem> problems = source.problems;
  BuiltEdition edition;
  if (problems.empty()) edition = buildEdition(source.items, problems);
  edition.date = madeOn + "\n";
  // --quiet: only errors and the closing count.
  if (!a.flag("--quiet"))
    for (const auto& n : edition.notes) say(err, sourcePath + ": " + n);
  if (!problems.empty()) {
    std::stable_sort(problems.begin(), problems.end(),
                     [](const Problem& x, const Problem& y) { return x.line < y.line; });
    for (const auto& p : problems)
      say(err, sourcePath + (p.line > 0 ? ":" + std::to_string(p.line) : "") + ": " + p.message);
    if (source.problemsNotKept > 0)
      say(err, sourcePath + ": ... and " + plural(source.problemsNotKept, "more problem"));
    say(err, "kvmr-edition: " +
                 plural(static_cast<long>(problems.size()) + source.problemsNotKept, "problem") +
                 " in " + sourcePath + "; nothing written");
    return 1;
  }
  writeEdition(edition, outDir, {sourcePath},
               {a.flag("--no-wait") ? LockWait::kNoWait : LockWait::kWait, &err});
  const long percent =
      edition.expandedBytes > 0
          ? (static_cast<long>(edition.cdb.size()) * 100 + edition.expandedBytes / 2) /
                edition.expandedBytes
          : 0;
  say(out, "built " + plural(static_cast<long>(source.items.size()), "item") + " into " + outDir +
               ": " + plural(edition.keywordRows, "keyword") + ", " +
               plural(edition.geoRows, "geo row") + ", " +
               plural(edition.namePrefixRows, "name prefix", "name prefixes") +
               "; the data file takes " + grouped(static_cast<long>(edition.cdb.size())) +
               " bytes, " + std::to_string(percent) + "% of the items' " +
               grouped(edition.expandedBytes) + " bytes of text");
  return 0;
}

}  // namespace kvmr::tool
