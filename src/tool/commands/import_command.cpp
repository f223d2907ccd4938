// `import`: an address book read, fitted item by item and written as a source that builds.

#include "tool/commands/import_command.hpp"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>

#include "tool/edition/build.hpp"
#include "tool/edition/card_record.hpp"
#include "tool/edition/source_writer.hpp"
#include "tool/exchange/contact_book.hpp"
#include "tool/exchange/fit_contacts.hpp"
#include "tool/exchange/merge.hpp"
#include "tool/exchange/text_fit.hpp"
#include "tool/support/arguments.hpp"
#include "tool/support/input.hpp"
#include "tool/support/output.hpp"
#include "tool/support/words.hpp"

namespace kvmr::tool {

namespace {

// More than the source of `items` takes: a text that grows by doubling holds its old bytes and
// their copy at once, where room set aside once and never touched costs no memory.
size_t sourceBound(const std::vector<SourceItem>& items) {
  constexpr size_t kPerLine = 16, kPerItem = 1024;  // field names, records, the comments
  size_t bytes = 0;
  for (const SourceItem& it : items) {
    bytes += kPerItem + it.name.size();
    for (const auto* lines : {&it.card, &it.lines, &it.phones, &it.keywords})
      for (const auto& l : *lines) bytes += kPerLine + l.size();
  }
  return 2 * bytes;
}

// Where --out writes: its folder and the file's name, both checked before the book is read.
struct SourceFile {
  std::string dir, name;
};

SourceFile sourceFileOf(const std::string& outPath, const std::string& path, bool force) {
  const std::filesystem::path p(outPath);
  SourceFile f{p.has_parent_path() ? p.parent_path().string() : ".", p.filename().string()};
  if (f.name.empty() || f.name == "." || f.name == "..")
    throw Failure(outPath + ": --out names a folder, not the source file to write");
  // The folder must be there: a mistyped one is told, not made.
  requireFolder(f.dir);
  if (path != "-") refuseInputsAmongOutputs(f.dir, {f.name}, {path});
  // A source is where hand edits live: it is replaced only when asked to.
  std::error_code ignored;
  if (!force && std::filesystem::symlink_status(outPath, ignored).type() !=
                    std::filesystem::file_type::not_found)
    throw Failure(outPath +
                  " is there already; nothing written (--force replaces it, kvmr-edition "
                  "merge adds the contacts to it)");
  return f;
}

// The items as a source, each with the comments that say where it came from and what reading
// it changed, and the records a later merge reads. Each item is let go once written: the
// items and their source text are not held at once.
std::string sourceOf(std::vector<SourceItem>&& items, const ContactBook& book,
                     const std::vector<ImportNote>& notes) {
  // A contact without a UID gets one now, recorded in the source, so that it keeps it
  // whatever is edited later (and a sync tool sees one contact, not a new one each time).
  std::map<std::string, int> ofName;
  for (SourceItem& it : items)
    if (const int earlier = ofName[it.name]++; it.uid.empty()) it.uid = madeUid(it.name, earlier);
  std::string source;
  source.reserve(sourceBound(items));
  for (SourceItem& it : items) {
    const auto [file, lineInFile] = book.fileAndLine(it.line);
    std::vector<std::string> comments = {"from line " + std::to_string(lineInFile) + " of " + file};
    // The notes are in line order: an item's are found without going through all of them.
    auto n = std::lower_bound(notes.begin(), notes.end(), it.line,
                              [](const ImportNote& note, int line) { return note.line < line; });
    for (; n != notes.end() && n->line == it.line; ++n)
      if (n->name == it.name) comments.push_back(n->message);
    // What came from the contact, for a later merge to tell from what is added by hand.
    for (auto& r : contactRecord(it)) comments.push_back(std::move(r));
    appendSourceItem(source, it, comments);
    it = SourceItem{};
  }
  return source;
}

// Whether the source builds: what no single item breaks (too many keywords, geo rows or name
// beginnings for one edition) is found here, not left for `build` to find. Its problems, and
// what the build would tell of it in `built`.
std::vector<Problem> buildProblems(const std::string& source, const std::string& from, bool quiet,
                                   std::vector<std::string>& built) {
  Source reread = parseSource(source);
  std::vector<Problem> problems = reread.problems;
  // The build is only asked whether it fits: the cards it would keep beside the items are
  // in the source already, and nothing it checks or tells reads them.
  for (SourceItem& it : reread.items) it.card = {};
  if (problems.empty())
    for (const auto& n : buildEdition(std::move(reread.items), problems, BuildFor::kCheck).notes)
      if (!quiet) built.push_back(from + ": when built: " + n);
  return problems;
}

int importBook(const std::string& path, const std::string* outPath, const std::string* keyword,
               bool force, bool quiet, std::ostream& out, std::ostream& err) {
  if (outPath && *outPath == "-")
    outPath = nullptr;  // standard output, as "-" reads standard input
  const SourceFile file = outPath ? sourceFileOf(*outPath, path, force) : SourceFile{};
  // Each contact fitted as it is read: the book's contacts are never held all at once.
  ContactFitter fitter(keyword ? *keyword : "");
  size_t contactCount = 0;
  bool cards = true;
  const ContactBook book = readContactBook(path, STDIN_FILENO, [&](Contact&& c) {
    ++contactCount;
    cards = cards && !c.card.empty() && !c.cardMade;
    fitter.add(std::move(c));
  });
  const std::string& from = book.name;
  // What the import made of the contacts, told once it is known whether it is written: an
  // import refused says so first, not after a line for every contact it would have changed.
  // --quiet: only errors and the closing count.
  std::vector<std::string> told = quiet ? std::vector<std::string>{} : book.notes;
  Imported imported = fitter.finish();
  if (!quiet)
    for (const auto& n : imported.notes)
      told.push_back(book.place(n.line) + ": " + (n.name.empty() ? "" : n.name + ": ") + n.message);
  const auto tell = [&] {
    for (const auto& line : told) say(err, line);
  };
  if (imported.items.empty()) {
    // What was wrong with the book is why nothing came of it: said even when quiet.
    if (quiet)
      for (const auto& n : book.notes) say(err, n);
    tell();
    say(err, "kvmr-edition: no contacts to import in " + from + "; nothing written");
    return 1;
  }

  const size_t itemCount = imported.items.size();
  const std::string source = sourceOf(std::move(imported.items), book, imported.notes);
  imported.items = {};
  std::vector<std::string> built;
  if (const std::vector<Problem> problems = buildProblems(source, from, quiet, built);
      !problems.empty()) {
    const std::string refused =
        "kvmr-edition: the contacts of " + from + " do not fit one edition; nothing written";
    for (const auto& p : problems) say(err, from + ": " + p.message);
    say(err, refused);
    if (!told.empty()) {
      say(err, "what the import would have done:");
      tell();
      say(err, refused);
    }
    return 1;
  }
  tell();
  for (const auto& line : built) say(err, line);

  if (outPath) {
    // Standard input is no file that the output could stand in the place of.
    writeOutputFolder(file.dir, {{file.name, source}},
                      path == "-" ? std::vector<std::string>{} : book.files);
  } else {
    out << source;
    finishOutput(out, "the source");  // a full disk is told before the summary, not after
  }
  say(err, "imported " + std::to_string(itemCount) + " of " + std::to_string(contactCount) +
               " contacts from " + from + (outPath ? " into " + *outPath : std::string()));
  if (!imported.notKept.empty()) {
    say(err,
        (cards ? "in their cards, not in the items: " : "not kept: ") + notKeptSummary(imported));
  }
  return 0;
}

}  // namespace

int importCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const Arguments a = parseArguments(args, 1, {"--out", "--keyword"}, {"--force", "--quiet"});
  if (a.positional.size() != 1) throw UsageError("import takes one FILE, DIR or -");
  bool changed = false;
  if (const std::string* k = a.option("--keyword"); k && storableText(*k, changed).empty())
    throw UsageError("--keyword needs a word");
  return importBook(a.positional[0], a.option("--out"), a.option("--keyword"), a.flag("--force"),
                    a.flag("--quiet"), out, err);
}

}  // namespace kvmr::tool
