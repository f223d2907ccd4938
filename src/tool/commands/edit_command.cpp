// `edit`: the edition's items as a source in $VISUAL or $EDITOR; when the editor ends, the
// source is built, and the edition replaced only when it builds; otherwise the editor opens
// again with each problem as a comment above its line, as crontab -e and visudo do.

#include "tool/commands/edit_command.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>

#include "store/carried_folder.hpp"
#include "text/printable.hpp"
#include "tool/edition/build.hpp"
#include "tool/edition/opened_edition.hpp"
#include "tool/edition/source.hpp"
#include "tool/exchange/dump.hpp"
#include "tool/support/arguments.hpp"
#include "tool/support/editor.hpp"
#include "tool/support/folder_lock.hpp"
#include "tool/support/input.hpp"
#include "tool/support/output.hpp"
#include "tool/support/words.hpp"

namespace kvmr::tool {

namespace {

// The comments the problems are shown in; taken out again before the next build.
constexpr std::string_view kProblemMark = "# kvmr-edition: ";

// The file the user edits: made only for us (mode 0600, a name no one else has), and taken
// away at the end unless what it holds is kept for the user.
class EditFile {
 public:
  explicit EditFile(const std::string& text) {
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/kvmr-edition-XXXXXX.txt";
    const int fd = mkstemps(name.data(), 4);
    if (fd < 0)
      throw Failure("cannot make a file to edit in " + name.substr(0, name.rfind('/')) + ": " +
                    std::strerror(errno));
    close(fd);
    path_ = name;
    write(text);
  }
  ~EditFile() {
    if (!kept_) unlink(path_.c_str());
  }
  EditFile(const EditFile&) = delete;
  EditFile& operator=(const EditFile&) = delete;

  const std::string& path() const { return path_; }
  void keep() { kept_ = true; }
  std::string read() const { return readInputFile(path_, kMaxSourceBytes); }
  // In place, so that the editor opens the same file again; never through a link.
  void write(const std::string& text) const {
    const int fd = open(path_.c_str(), O_WRONLY | O_TRUNC | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool written = fd >= 0;
    for (size_t at = 0; written && at < text.size();) {
      const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
      if (n < 0 && errno == EINTR) continue;
      written = n > 0;
      at += written ? static_cast<size_t>(n) : 0;
    }
    const int error = errno;
    if (fd >= 0 && close(fd) != 0) written = false;
    if (!written) throw Failure("cannot write " + path_ + ": " + std::strerror(error));
  }

 private:
  std::string path_;
  bool kept_ = false;
};

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string withoutProblems(const std::string& text) {
  std::string out;
  for (const auto& line : linesOf(text))
    if (line.rfind(kProblemMark, 0) != 0) out += line + "\n";
  return out;
}

// The source with each problem as a comment above its line (the edition's as a whole above
// the first).
std::string withProblems(const std::string& text, const std::vector<Problem>& problems) {
  std::multimap<size_t, std::string> at;
  for (const auto& p : problems)
    at.emplace(p.line > 0 ? static_cast<size_t>(p.line) : 1, p.message);
  const std::vector<std::string> lines = linesOf(text);
  std::string out;
  for (size_t n = 1; n <= lines.size() || at.lower_bound(n) != at.end(); ++n) {
    for (auto [i, end] = at.equal_range(n); i != end; ++i)
      out += std::string(kProblemMark) + printable(i->second) + "\n";
    if (n <= lines.size()) out += lines[n - 1] + "\n";
  }
  return out;
}

// How many times the editor opens again on a source that does not build: as often as a
// person at a terminal likes, but once only for an editor that is a script or has no
// terminal (it would write the same text for ever), unless --retries says otherwise.
long editorRetries(const Arguments& a) {
  const std::string* given = a.option("--retries");
  if (!given) return ::isatty(STDIN_FILENO) ? -1 : 0;
  if (given->empty() || given->size() > 6 ||
      given->find_first_not_of("0123456789") != std::string::npos)
    throw UsageError("--retries takes a count of 0 or more, not " + *given);
  return std::stol(*given);
}

// The edition's items as the source the editor is given; an edition that cannot be read whole
// is not edited.
std::string sourceToEdit(const std::string& dir, const CarriedEdition& tables, std::ostream& err) {
  std::ostringstream dumped;
  const std::vector<std::string> unread = dumpEdition(dir, tables, DumpFormat::kItems, dumped);
  if (!unread.empty()) {
    for (const auto& p : unread) say(err, "kvmr-edition: " + dir + ": " + p);
    throw Failure(dir + " cannot be read whole, so it is not edited (kvmr-edition check " + dir +
                  " tells every damage)");
  }
  return dumped.str();
}

// One edit from the first round of the editor to the last.
class EditRounds {
 public:
  EditRounds(const Arguments& a, const std::string& dir, std::string madeOn, LockWait wait,
             long retries, std::ostream& err, const std::string& original)
      : a_(a),
        dir_(dir),
        madeOn_(std::move(madeOn)),
        wait_(wait),
        err_(err),
        retries_(retries),
        original_(original),
        file_(original),
        shown_(original) {}

  int run() {
    const std::string editor = chosenEditor();
    for (long round = 0;; ++round) {
      const int status = runEditor(editor, file_.path());
      const std::string edited = file_.read();
      const std::string source = withoutProblems(edited);
      if (const std::optional<int> ended = judged(editor, status, edited, source)) return *ended;
      // From here on the text is the user's work: whatever stops the run keeps it and says
      // where.
      try {
        if (const std::optional<int> ended = built(source, round)) return *ended;
      } catch (const std::exception& failed) {
        file_.keep();
        throw Failure(std::string(failed.what()) + keptIn());
      }
    }
  }

 private:
  std::string keptIn() const { return "; what you wrote is kept in " + file_.path(); }

  // How the editor ended and what it left, when that ends the edit: its status then.
  std::optional<int> judged(const std::string& editor, int status, const std::string& edited,
                            const std::string& source) {
    if (status != 0) {
      if (source != original_) file_.keep();
      say(err_, "kvmr-edition: the editor (" + editor + ") ended with status " +
                    std::to_string(status) + "; the edition in " + dir_ + " is left as it was" +
                    (source != original_ ? keptIn() : ""));
      return 1;
    }
    if (source == withoutProblems(original_)) {
      say(err_, "no change: the edition in " + dir_ + " is left as it was");
      return 0;
    }
    if (shown_ != original_ && (edited == shown_ || source == lastFailed_)) {
      file_.keep();
      say(err_, "kvmr-edition: nothing was changed since the problems were shown; the edition in " +
                    dir_ + " is left as it was" + keptIn());
      return 1;
    }
    return std::nullopt;
  }

  // The source built into the edition, or its problems shown in the file for the editor to
  // open again: the edit's status when it ends here.
  std::optional<int> built(const std::string& source, long round) {
    const Source parsed = parseSource(source);
    std::vector<Problem> problems = parsed.problems;
    BuiltEdition edition;
    if (problems.empty()) edition = buildEdition(parsed.items, problems);
    if (problems.empty()) {
      for (const auto& n : edition.notes) say(err_, dir_ + ": " + n);
      edition.date = madeOn_.empty() ? "" : madeOn_ + "\n";
      writeEdition(edition, dir_, {}, {wait_, &err_});
      say(err_, "the edition in " + dir_ +
                    " is built again: " + plural(static_cast<long>(parsed.items.size()), "item"));
      return 0;
    }
    for (const auto& p : problems)
      say(err_, file_.path() + (p.line > 0 ? ":" + std::to_string(p.line) : "") + ": " + p.message);
    if (parsed.problemsNotKept > 0)
      say(err_, file_.path() + ": ... and " + plural(parsed.problemsNotKept, "more problem"));
    const std::string count =
        plural(static_cast<long>(problems.size()) + parsed.problemsNotKept, "problem");
    shown_ = withProblems(source, problems);
    lastFailed_ = source;
    file_.write(shown_);
    if (retries_ >= 0 && round >= retries_) {
      file_.keep();
      say(err_, "kvmr-edition: the source does not build: " + count +
                    ", shown as comments at their lines; the editor is not opened again (" +
                    (a_.option("--retries") ? "--retries " + *a_.option("--retries")
                                            : std::string("no terminal: --retries N opens it N "
                                                          "times more")) +
                    "); the edition in " + dir_ + " is left as it was" + keptIn());
      return 1;
    }
    say(err_, "the source does not build: " + count +
                  ", shown as comments at their lines; the editor opens again");
    return std::nullopt;
  }

  const Arguments& a_;
  const std::string& dir_;
  const std::string madeOn_;
  const LockWait wait_;
  std::ostream& err_;
  const long retries_;
  const std::string original_;
  EditFile file_;
  std::string shown_;       // what the editor was given last
  std::string lastFailed_;  // the last source that did not build
};

}  // namespace

int editCommand(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  const Arguments a = parseArguments(args, 1, {"--date", "--retries"}, {"--no-wait"});
  if (a.positional.size() > 1) throw UsageError("edit takes one DIR");
  const std::string dir = a.positional.empty() ? defaultEditionFolder() : a.positional[0];
  if (const std::string* d = a.option("--date"); d && !isEditionDate(*d))
    throw UsageError("--date takes a date written YYYY-MM-DD, not " + *d);
  const long retries = editorRetries(a);
  requireFolder(dir);
  const LockWait wait = a.flag("--no-wait") ? LockWait::kNoWait : LockWait::kWait;
  // The whole edit is one writer's turn: no other build can come between dump and build.
  const FolderLock lock(dir, wait, &err);
  // Nobody should write a source that cannot go anywhere.
  try {
    requireWritableFolder(dir);
  } catch (const Failure& cannot) {
    throw Failure(std::string(cannot.what()) + "; the editor is not opened");
  }
  CarriedFolder folder;
  const CarriedEdition& tables = carriedTables(dir, nullptr, folder);
  const std::string original = sourceToEdit(dir, tables, err);
  // The edition keeps its day unless told another.
  const std::string madeOn = a.option("--date") ? *a.option("--date") : std::string(tables.madeOn);
  return EditRounds(a, dir, madeOn, wait, retries, err, original).run();
}

}  // namespace kvmr::tool
