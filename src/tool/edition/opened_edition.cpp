#include "tool/edition/opened_edition.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "store/database.hpp"
#include "store/digest.hpp"
#include "store/digest_cache.hpp"
#include "store/errors.hpp"
#include "store/expansion.hpp"
#include "store/open_edition.hpp"
#include "store/stamp.hpp"
#include "tool/support/failure.hpp"
#include "tool/support/folder_lock.hpp"
#include "tool/support/input.hpp"

namespace kvmr::tool {

namespace {

// The cards are no part of what the browser reads, so they are checked here: against the
// stamp (which names them), and against the items (one record each).
std::string cardsPath(const std::string& dir) {
  return (dir.empty() ? std::string(".") : dir) + "/" + kCardsFile;
}

// cards.txt read through the folder held. Anything but a regular file is left to the reading
// by path, which tells what it is in its own words.
std::string readCardsText(const OpenedEdition& e) {
  const std::string path = cardsPath(e.dir);
  const int fd = e.folder.openFile(kCardsFile, O_RDONLY | O_NONBLOCK);
  if (fd < 0) throw Failure("cannot read " + path + ": " + std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return readInputFile(path, kMaxSourceBytes);
  return readInputStream(fd, path, kMaxSourceBytes);
}

// The cards' bytes in their form, one for each item: the last of the checks.
void takeCards(const std::string& text, OpenedEdition& e) {
  std::string problem;
  std::vector<KeptCard> cards;
  if (!readCardsFile(text, cards, problem)) {
    e.misfits.push_back(problem);
    return;
  }
  if (cards.size() != static_cast<size_t>(e.store.itemCount)) {
    e.misfits.push_back(std::string(kCardsFile) + " holds the cards of " +
                        std::to_string(cards.size()) + " items; the edition has " +
                        std::to_string(e.store.itemCount));
    return;
  }
  e.cards = std::move(cards);
}

// What a stamped cards.txt that is not the stamp's is told as, read or compared unread.
std::string sizeMisfit(long long actual, long long stamped) {
  return std::string(kCardsFile) + " is " + std::to_string(actual) +
         " bytes long; the stamp says " + std::to_string(stamped);
}
std::string digestMisfit() {
  return std::string(kCardsFile) + " is not the file the stamp names (its digest differs)";
}

// A stamped cards.txt compared with its stamp without reading it, where its digest is kept:
// false when it is no regular file that can be opened, which reading it tells in its words.
bool comparedWithoutReading(OpenedEdition& e, long long size, const std::string& digest) {
  const int fd = e.folder.openFile(kCardsFile, O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                       static_cast<unsigned long long>(st.st_size) <= kMaxSourceBytes;
  if (regular && st.st_size != size)
    e.misfits.push_back(sizeMisfit(st.st_size, size));
  else if (regular && fileDigest(fd) != digest)
    e.misfits.push_back(digestMisfit());
  else if (regular)
    e.cardsPending = true;
  ::close(fd);
  return regular;
}

[[noreturn]] void refuse(const std::string& dir, const std::vector<std::string>& misfits) {
  throw Failure(dir +
                ": the carried tables do not belong to its database files: " + misfits.front() +
                (misfits.size() > 1 ? " (and " + std::to_string(misfits.size() - 1) +
                                          " more; kvmr-edition check tells them all)"
                                    : std::string()) +
                "; nothing written");
}

void readCards(const CarriedFolder& folder, OpenedEdition& e, CardUse use) {
  long long size = 0;
  std::string digest;
  const bool stamped = stampedFile(folder, kCardsFile, size, digest);
  int error = 0;
  if (!e.folder.has(kCardsFile, error)) {
    if (stamped) e.misfits.push_back(std::string(kCardsFile) + " is missing; the stamp names it");
    return;
  }
  if (use == CardUse::kWhenAsked && stamped && comparedWithoutReading(e, size, digest)) return;
  std::string text;
  try {
    text = readCardsText(e);
  } catch (const Failure& f) {
    e.misfits.push_back(f.what());
    return;
  }
  if (folder.hasStamp && !stamped) {
    e.misfits.push_back(std::string(kCardsFile) + " is not in the edition's stamp");
    return;
  }
  if (stamped && static_cast<long long>(text.size()) != size) {
    e.misfits.push_back(sizeMisfit(static_cast<long long>(text.size()), size));
    return;
  }
  if (stamped && sha256Hex(text) != digest) {
    e.misfits.push_back(digestMisfit());
    return;
  }
  takeCards(text, e);
}

}  // namespace

void readEditionCards(OpenedEdition& e) {
  if (!e.cardsPending) return;
  e.cardsPending = false;
  std::vector<std::string> found;
  std::swap(found, e.misfits);
  try {
    takeCards(readCardsText(e), e);
  } catch (const Failure& f) {
    e.misfits.push_back(f.what());
  }
  std::swap(found, e.misfits);
  if (!found.empty()) refuse(e.dir, found);
}

void openCommandEdition(const std::string& dir, const std::string* tablesFrom, CommandEdition& out,
                        CardUse cards) {
  out.tables = &carriedTables(dir, tablesFrom, out.tablesFolder);
  openEdition(dir, *out.tables, out.e, out.problems, Misfits::kRefused, cards);
}

void openEdition(const std::string& dir, const CarriedEdition& carried, OpenedEdition& e,
                 std::vector<std::string>& tableProblems, Misfits misfits, CardUse cards) {
  e.dir = dir;
  // The folder its own tables were read from is held already.
  e.folder = carried.folder && carried.folder->dir == dir ? carried.folder->folder.again()
                                                          : EditionFolder(dir);
  // The tool reads what it writes out whole: it compares the stamp's digests too, each kept
  // in the user's cache for files unchanged since.
  constexpr OpeningRules kToolOpening{DataLimit::kReported, [](int fd) { return fileDigest(fd); },
                                      0};
  OpenedTables opened = openEdition(e.folder, carried, e.store, kToolOpening);
  // Its commands walk every keyword's list (to give each item its keywords): from memory.
  e.store.files.holdKeywordPointers();
  e.misfits = std::move(opened.misfits);
  if (carried.folder) {
    readCards(*carried.folder, e, cards);
    // A build that put a new edition in place after the tables were read gave them files of
    // another edition: that is said, not called damage.
    if (!e.misfits.empty() && (opened.replaced || stampChangedSince(*carried.folder)))
      throw Failure("the edition in " + dir +
                    " was replaced while it was being read; run the command again");
    // Tables that do not belong to the files would give every item the wrong keywords and
    // places.
    if (!e.misfits.empty() && misfits == Misfits::kRefused) refuse(dir, e.misfits);
    for (const auto& p : e.misfits)
      tableProblems.push_back("the carried tables do not belong to the database files: " + p);
  }
  e.pairsLoaded = !opened.pairsFailed;
  if (opened.pairsFailed)
    tableProblems.push_back(std::string("the pair table cannot be loaded: ") +
                            opened.pairsFailed->what());
  e.tablesLoaded = !opened.tablesFailed;
  if (opened.tablesFailed)
    tableProblems.push_back(std::string("the carried tables cannot be loaded: ") +
                            opened.tablesFailed->what());
}

static_assert(kKeywordItemsCapacity == 2250, "the words below name the capacity");

std::vector<int> keywordItems(OpenedEdition& e, int row, std::string& problem) {
  KeywordList list = readKeywordList(e.store, row);
  const long start = e.store.tables.keyword(row).rest;
  if (list.end == KeywordListEnd::kTooLong)
    problem = "its group from record " + std::to_string(start) +
              " holds more than 2,249 items without an end mark";
  else if (list.end == KeywordListEnd::kPastFiles)
    problem = "its group from record " + std::to_string(start) +
              " runs past the end of KVMR.KP without an end mark";
  return std::move(list.items);
}

const CarriedEdition& carriedTables(const std::string& dir, const std::string* from,
                                    CarriedFolder& folder) {
  const EditionFolder edition(dir);
  if (noDatabaseFilesIn(edition))
    throw Failure(dir + ": no edition here: none of " + std::string(kDatabaseName) +
                  ".CDB, .RP, .KP and .NP is there");
  CommitState state = commitState(edition);
  // The writer seen at work may be this run itself (an edit holds the folder): then the
  // record is one a run before it left.
  if (state == CommitState::kBeingReplaced && FolderLock::heldHere(dir))
    state = CommitState::kCutOff;
  if (state != CommitState::kNone) throw Failure(commitStateWords(dir, state) + "; nothing done");
  if (from) requireFolder(*from);
  if (!from && !carriesTables(edition)) return embeddedEdition();
  try {
    readCarriedFolder(from ? EditionFolder(*from) : edition.again(), folder);
  } catch (const RuntimeError& error) {
    if (from) throw;
    throw Failure(dir + ": its carried tables cannot be read: " + error.what());
  }
  return folder.edition;
}

std::vector<std::string> editionInputs(const std::string& dir, const std::string* tables) {
  std::vector<std::string> inputs;
  for (const char* ext : {".CDB", ".RP", ".KP", ".NP"})
    inputs.push_back(dir + "/" + kDatabaseName + ext);
  inputs.push_back(dir + "/" + kCardsFile);
  for (const std::string& folder : {dir, tables ? *tables : dir}) {
    for (const char* name : kCarriedFiles) inputs.push_back(folder + "/" + name);
    inputs.push_back(folder + "/" + kDateFile);
  }
  return inputs;
}

}  // namespace kvmr::tool
