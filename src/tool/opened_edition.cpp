/*
 * Loads the carried tables from a folder of plain files and opens a store with them, then reads
 * item texts and keyword groups from it. The carried folder comes first, since opening needs its
 * edition. Failures come back as text: one that prevents opening ends the call, while a table that
 * cannot be loaded is only listed.
 */
#include "tool/opened_edition.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "store/errors.hpp"
#include "store/reader.hpp"
#include "tool/edition_tool.hpp"

namespace kvmr::tool {

namespace {

// An empty file counts as read: only the string stream fails then, not `in`.
bool readWhole(const std::filesystem::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  bytes = s.str();
  return !in.bad();
}

}  // namespace

bool readCarriedFolder(const std::string& dir, CarriedFolder& out, std::string& why) {
  const std::filesystem::path base(dir);
  std::string counts;
  for (const auto& [name, target] :
       {std::pair{"tables.txt", &out.tables}, std::pair{"pairs.bin", &out.pairs},
        std::pair{"counts.txt", &counts}}) {
    if (!readWhole(base / name, *target)) {
      why = "cannot read " + (base / name).string();
      return false;
    }
  }
  std::istringstream in(counts);
  int kw = -1, geo = -1, np = -1;
  // Starting at -1 and testing the stream rejects a short file; "120 45" fails at the third count.
  // Text after the third is ignored.
  if (!(in >> kw >> geo >> np) || kw < 0 || geo < 0 || np < 0) {
    why = (base / "counts.txt").string() + " does not hold three row counts";
    return false;
  }
  out.edition = CarriedEdition{out.tables, out.pairs, kw, geo, np};
  return true;
}

// True means only that the store opened; `pairsLoaded` and `tablesLoaded` tell which tables are
// usable.
bool openEdition(const std::string& dir, const CarriedEdition& carried, OpenedEdition& e,
                 std::string& why, std::vector<std::string>& tableProblems) {
  try {
    openStore(e.store, dir, kDatabaseName, DataLimit::kReported);
  } catch (const RuntimeError& error) {
    why = error.what();
    return false;
  }
  try {
    loadPairTable(e.store, carried);
    e.pairsLoaded = true;
  } catch (const RuntimeError& error) {
    tableProblems.push_back(std::string("the pair table cannot be loaded: ") + error.what());
  }
  try {
    loadIndexTables(e.store, carried);
    e.tablesLoaded = true;
  } catch (const RuntimeError& error) {
    tableProblems.push_back(std::string("the carried tables cannot be loaded: ") + error.what());
    // Drops whatever was loaded before the failure, so no half-filled tables remain.
    e.store.tables = Tables{};
  }
  return true;
}

bool readItemText(OpenedEdition& e, int item, std::string& text, std::string& why) {
  try {
    text = readItemText(e.store, item);
    return true;
  } catch (const RuntimeError& error) {
    why = error.what();
    text.clear();
    return false;
  }
}

static_assert(kKeywordItemsCapacity == 2250, "the words below name the capacity");

// `problem` is left untouched when the list ends properly; the items read are returned either way.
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

}  // namespace kvmr::tool
