// `merge`: address books merged into a source, which is replaced whole or not at all.

#include "tool/commands/merge_command.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>

#include "text/printable.hpp"
#include "tool/edition/build.hpp"
#include "tool/edition/source.hpp"
#include "tool/exchange/contact_book.hpp"
#include "tool/exchange/merge.hpp"
#include "tool/exchange/text_fit.hpp"
#include "tool/support/arguments.hpp"
#include "tool/support/commit_record.hpp"
#include "tool/support/folder_lock.hpp"
#include "tool/support/input.hpp"
#include "tool/support/output.hpp"
#include "tool/support/words.hpp"

namespace kvmr::tool {

namespace {

// Problems of a source told as build tells them, at most this many.
constexpr size_t kShownProblems = 20;

void tellProblems(const std::string& path, const std::vector<Problem>& problems,
                  std::ostream& err) {
  for (size_t i = 0; i < problems.size() && i < kShownProblems; ++i)
    say(err, path + (problems[i].line > 0 ? ":" + std::to_string(problems[i].line) : "") + ": " +
                 problems[i].message);
  if (problems.size() > kShownProblems)
    say(err, path + ": ... and " +
                 plural(static_cast<long>(problems.size() - kShownProblems), "more problem"));
}

// The source is replaced by a rename, which would put a file of its own in place of a
// symbolic link (the file it points to left unmerged) and take this name away from a file
// that has others: both are refused, as every file the tool writes refuses to be written
// through.
void refuseLinkedSource(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return;  // the read tells what is wrong
  if (S_ISLNK(st.st_mode)) {
    std::error_code ec;
    const auto target = std::filesystem::read_symlink(path, ec);
    throw Failure(path + " is a symbolic link" + (ec ? "" : " to " + printable(target.string())) +
                  "; nothing written (merge into the file it points to)");
  }
  if (S_ISREG(st.st_mode) && st.st_nlink > 1)
    throw Failure(path + " has " + std::to_string(st.st_nlink) +
                  " names (hard links), and a merge would replace only this one; nothing " +
                  "written (merge into a copy, then put it in place yourself)");
}

}  // namespace

int mergeCommand(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  const Arguments a =
      parseArguments(args, 1, {"--keyword"}, {"--no-wait", "--delete-missing", "--quiet"});
  if (a.positional.size() < 2) throw UsageError("merge takes a SOURCE and at least one FILE");
  // What left an address book is told only of one book: an item gone from one may be in
  // another.
  const bool oneBook = a.positional.size() == 2;
  if (a.flag("--delete-missing") && !oneBook)
    throw UsageError("--delete-missing takes one address book (FILE, DIR or -) at a time");
  bool changed = false;
  const std::string* keyword = a.option("--keyword");
  if (keyword && storableText(*keyword, changed).empty())
    throw UsageError("--keyword needs a word");
  const std::string& sourcePath = a.positional[0];
  const std::vector<std::string> files(a.positional.begin() + 1, a.positional.end());
  const std::filesystem::path p(sourcePath);
  const std::string name = p.filename().string();
  const std::string dir = p.has_parent_path() ? p.parent_path().string() : ".";
  if (name.empty() || name == "." || name == "..")
    throw Failure(sourcePath + " names a folder, not the source to merge into");
  requireFolder(dir);
  std::vector<std::string> named;  // the source must not be one of them
  for (const auto& f : files)
    if (f != "-") named.push_back(f);
  refuseInputsAmongOutputs(dir, {name}, named);
  const LockWait wait = a.flag("--no-wait") ? LockWait::kNoWait : LockWait::kWait;
  // Held from the read to the write, so that no other writer's change is lost between.
  const FolderLock lock(dir, wait, &err);
  // A merge cut off before is finished or taken back before the source is read, also when
  // this one finds nothing to change.
  recoverFolder(dir, {name}, &err);
  refuseLinkedSource(sourcePath);

  std::string before = readInputFile(sourcePath, kMaxSourceBytes);
  if (const Source s = parseSource(before); !s.problems.empty()) {
    tellProblems(sourcePath, s.problems, err);
    throw Failure(sourcePath +
                  " does not read as a source; nothing written: mend what is told above first");
  }
  // Each book's contacts fitted as they are read, none held whole.
  std::vector<ContactBook> books;
  std::vector<MergeBook> fitted;
  fitted.reserve(files.size());
  std::vector<std::string> read;  // every file read, which the source must not be
  // What the merge did, told once it is known that the result will be written: a merge
  // refused says so first, not after thousands of lines of contacts added.
  std::vector<std::string> told;
  // --quiet: only errors and the closing counts, each book's and the merge's.
  const bool quiet = a.flag("--quiet");
  const auto note = [&](std::string line) {
    if (!quiet) told.push_back(std::move(line));
  };
  for (const std::string& file : files) {
    MergeBook& contacts = fitted.emplace_back(keyword ? *keyword : "");
    ContactBook book =
        readContactBook(file, STDIN_FILENO, [&](Contact&& c) { contacts.add(std::move(c)); });
    // A book that gives nothing is told with what was wrong with it, even when quiet.
    if (!quiet || contacts.empty())
      for (const auto& n : book.notes) say(err, n);
    // A book that gives nothing is a book that could not be read (garbage, a quote never
    // closed, no header known), never "nothing to change"; told before any book is merged.
    if (contacts.empty())
      throw Failure(book.name + " gives no contact; " + sourcePath + " left as it was");
    contacts.finish();
    if (file != "-") read.insert(read.end(), book.files.begin(), book.files.end());
    books.push_back(std::move(book));
  }
  // The source as merged so far: the one read until a book's merge gives a new one.
  std::string text;
  std::string_view current = before;
  for (size_t b = 0; b < books.size(); ++b) {
    const ContactBook& book = books[b];
    Merged m = mergeContacts(current, book, std::move(fitted[b]), a.flag("--delete-missing"));
    for (const auto& n : m.notes)
      note(book.place(n.line) + ": " + (n.name.empty() ? "" : n.name + ": ") + n.message);
    long added = 0, updated = 0, upToDate = 0;
    for (const auto& c : m.contacts) {
      const std::string where = book.place(c.line) + ": " + c.name + ": ";
      if (c.kind == MergedContact::kAdded) {
        ++added;
        note(where + "added");
      } else if (c.kind == MergedContact::kUpdated) {
        ++updated;
        note(where + "updated (" + c.what + ")");
      } else {
        ++upToDate;
      }
    }
    if (oneBook)
      for (const auto& gone : m.missing)
        note(sourcePath + ":" + std::to_string(gone.line) + ": " + gone.name + ": not in " +
             book.name +
             (a.flag("--delete-missing") ? " any more: removed"
                                         : " any more: kept (--delete-missing removes it)"));
    told.push_back("from " + book.name + ": " + plural(added, "contact") + " added, " +
                   plural(updated, "item") + " updated, " + grouped(upToDate) +
                   " already up to date; " + plural(m.itemsLeft, "item") + " untouched" +
                   (oneBook && !m.missing.empty()
                        ? std::string(" (") + grouped(static_cast<long>(m.missing.size())) +
                              " of them gone from it" +
                              (a.flag("--delete-missing") ? ", removed)" : ")")
                        : std::string()));
    text = std::move(m.source);
    current = text;
  }
  const auto tell = [&] {
    for (const auto& line : told) say(err, line);
  };
  if (current == before) {
    tell();
    say(err, "nothing to change: " + sourcePath + " left as it was");
    return 0;
  }
  // Neither the books nor the old source are needed to build and write the new one.
  books = {};
  fitted.clear();
  before = {};

  // The merged source must build, as an imported one must.
  Source merged = parseSource(text);
  const long items = static_cast<long>(merged.items.size());
  std::vector<Problem> problems = merged.problems;
  std::vector<std::string> built;
  if (problems.empty())
    for (const auto& n : buildEdition(std::move(merged.items), problems).notes)
      if (!quiet) built.push_back(sourcePath + ": when built: " + n);
  if (!problems.empty()) {
    const std::string refused =
        "kvmr-edition: the merged " + sourcePath + " would not build; nothing written";
    tellProblems(sourcePath, problems, err);
    say(err, refused);
    say(err, "what the merge would have done:");
    tell();
    say(err, refused);
    return 1;
  }
  tell();
  for (const auto& line : built) say(err, line);
  writeOutputFolder(dir, {{name, text}}, read, {wait, &err});
  say(err, "merged into " + sourcePath + ": " + plural(items, "item"));
  return 0;
}

}  // namespace kvmr::tool
