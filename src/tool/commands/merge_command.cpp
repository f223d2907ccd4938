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

// Lists the problems in the order given and counts the rest: of 25, 20 are told and the last line
// says 5 more.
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

// What was asked, checked before anything is locked or read.
struct MergeRequest {
  std::string sourcePath;
  std::string name;  // the source's, in `dir`
  std::string dir;
  std::vector<std::string> files;
  std::string keyword;
  bool oneBook = false;
  bool deleteMissing = false;
  bool quiet = false;  // only errors and the closing counts, each book's and the merge's
  LockWait wait = LockWait::kWait;
};

MergeRequest readRequest(const std::vector<std::string>& args) {
  const Arguments a =
      parseArguments(args, 1, {"--keyword"}, {"--no-wait", "--delete-missing", "--quiet"});
  if (a.positional.size() < 2) throw UsageError("merge takes a SOURCE and at least one FILE");
  MergeRequest r;
  // What left an address book is told only of one book: an item gone from one may be in another.
  r.oneBook = a.positional.size() == 2;
  r.deleteMissing = a.flag("--delete-missing");
  if (r.deleteMissing && !r.oneBook)
    throw UsageError("--delete-missing takes one address book (FILE, DIR or -) at a time");
  bool changed = false;
  if (const std::string* keyword = a.option("--keyword")) {
    if (storableText(*keyword, changed).empty()) throw UsageError("--keyword needs a word");
    r.keyword = *keyword;
  }
  r.sourcePath = a.positional[0];
  r.files.assign(a.positional.begin() + 1, a.positional.end());
  const std::filesystem::path p(r.sourcePath);
  r.name = p.filename().string();
  r.dir = p.has_parent_path() ? p.parent_path().string() : ".";
  if (r.name.empty() || r.name == "." || r.name == "..")
    throw Failure(r.sourcePath + " names a folder, not the source to merge into");
  r.quiet = a.flag("--quiet");
  r.wait = a.flag("--no-wait") ? LockWait::kNoWait : LockWait::kWait;
  return r;
}

// What the merge did, told once it is known that the result will be written: a merge refused says
// so first, not after thousands of lines of contacts added.
struct Told {
  bool quiet = false;
  std::vector<std::string> lines;
  void note(std::string line) {  // not told when quiet
    if (!quiet) lines.push_back(std::move(line));
  }
  void tell(std::ostream& err) const {
    for (const auto& line : lines) say(err, line);
  }
};

// The books read, their contacts fitted as they are read, none held whole; `read` gets every file
// read, which the source must not be.
void readBooks(const MergeRequest& r, std::vector<ContactBook>& books,
               std::vector<MergeBook>& fitted, std::vector<std::string>& read, std::ostream& err) {
  fitted.reserve(r.files.size());
  for (const std::string& file : r.files) {
    MergeBook& contacts = fitted.emplace_back(r.keyword);
    ContactBook book =
        readContactBook(file, STDIN_FILENO, [&](Contact&& c) { contacts.add(std::move(c)); });
    // A book that gives nothing is told with what was wrong with it, even when quiet.
    if (!r.quiet || contacts.empty())
      for (const auto& n : book.notes) say(err, n);
    // A book that gives nothing is a book that could not be read (garbage, a quote never closed, no
    // header known), never "nothing to change"; told before any book is merged.
    if (contacts.empty())
      throw Failure(book.name + " gives no contact; " + r.sourcePath + " left as it was");
    contacts.finish();
    if (file != "-") read.insert(read.end(), book.files.begin(), book.files.end());
    books.push_back(std::move(book));
  }
}

// One book's merge told: each contact added or updated, each item gone from the book, then the
// counts.
void tellMerged(const MergeRequest& r, const ContactBook& book, const Merged& m, Told& told) {
  for (const auto& n : m.notes)
    told.note(book.place(n.line) + ": " + (n.name.empty() ? "" : n.name + ": ") + n.message);
  long added = 0, updated = 0, upToDate = 0;
  for (const auto& c : m.contacts) {
    const std::string where = book.place(c.line) + ": " + c.name + ": ";
    if (c.kind == MergedContact::kAdded) {
      ++added;
      told.note(where + "added");
    } else if (c.kind == MergedContact::kUpdated) {
      ++updated;
      told.note(where + "updated (" + c.what + ")");
    } else {
      ++upToDate;
    }
  }
  if (r.oneBook)
    for (const auto& gone : m.missing)
      told.note(r.sourcePath + ":" + std::to_string(gone.line) + ": " + gone.name + ": not in " +
                book.name +
                (r.deleteMissing ? " any more: removed"
                                 : " any more: kept (--delete-missing removes it)"));
  told.lines.push_back("from " + book.name + ": " + plural(added, "contact") + " added, " +
                       plural(updated, "item") + " updated, " + grouped(upToDate) +
                       " already up to date; " + plural(m.itemsLeft, "item") + " untouched" +
                       (r.oneBook && !m.missing.empty()
                            ? std::string(" (") + grouped(static_cast<long>(m.missing.size())) +
                                  " of them gone from it" + (r.deleteMissing ? ", removed)" : ")")
                            : std::string()));
}

// The merged source built, as an imported one must be, then written in place of the old one;
// nothing written when it would not build.
int writeMerged(const MergeRequest& r, const std::string& text,
                const std::vector<std::string>& read, const Told& told, std::ostream& err) {
  Source merged = parseSource(text);
  const long items = static_cast<long>(merged.items.size());
  std::vector<Problem> problems = merged.problems;
  std::vector<std::string> built;
  if (problems.empty())
    for (const auto& n : buildEdition(std::move(merged.items), problems).notes)
      if (!r.quiet) built.push_back(r.sourcePath + ": when built: " + n);
  if (!problems.empty()) {
    const std::string refused =
        "kvmr-edition: the merged " + r.sourcePath + " would not build; nothing written";
    tellProblems(r.sourcePath, problems, err);
    say(err, refused);
    say(err, "what the merge would have done:");
    told.tell(err);
    say(err, refused);
    return 1;
  }
  told.tell(err);
  for (const auto& line : built) say(err, line);
  writeOutputFolder(r.dir, {{r.name, text}}, read, {r.wait, &err});
  say(err, "merged into " + r.sourcePath + ": " + plural(items, "item"));
  return 0;
}

}  // namespace

int mergeCommand(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  const MergeRequest r = readRequest(args);
  requireFolder(r.dir);
  std::vector<std::string> named;  // the source must not be one of them
  for (const auto& f : r.files)
    if (f != "-") named.push_back(f);
  refuseInputsAmongOutputs(r.dir, {r.name}, named);
  // Held from the read to the write, so that no other writer's change is lost between.
  const FolderLock lock(r.dir, r.wait, &err);
  // A merge cut off before is finished or taken back before the source is read, also when this one
  // finds nothing to change.
  recoverFolder(r.dir, {r.name}, &err);
  refuseLinkedSource(r.sourcePath);

  std::string before = readInputFile(r.sourcePath, kMaxSourceBytes);
  if (const Source s = parseSource(before); !s.problems.empty()) {
    tellProblems(r.sourcePath, s.problems, err);
    throw Failure(r.sourcePath +
                  " does not read as a source; nothing written: mend what is told above first");
  }
  std::vector<ContactBook> books;
  std::vector<MergeBook> fitted;
  std::vector<std::string> read;
  readBooks(r, books, fitted, read, err);
  Told told{r.quiet, {}};
  // The source as merged so far: the one read until a book's merge gives a new one.
  std::string text;
  std::string_view current = before;
  for (size_t b = 0; b < books.size(); ++b) {
    Merged m = mergeContacts(current, books[b], std::move(fitted[b]), r.deleteMissing);
    tellMerged(r, books[b], m, told);
    text = std::move(m.source);
    current = text;
  }
  if (current == before) {
    told.tell(err);
    say(err, "nothing to change: " + r.sourcePath + " left as it was");
    return 0;
  }
  // Neither the books nor the old source are needed to build and write the new one.
  books = {};
  fitted.clear();
  before = {};
  return writeMerged(r, text, read, told, err);
}

}  // namespace kvmr::tool
