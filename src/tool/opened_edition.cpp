#include "tool/opened_edition.hpp"

#include "store/errors.hpp"
#include "store/reader.hpp"
#include "tool/edition_tool.hpp"

namespace kvmr::tool {

bool readCarriedFolder(const std::string& dir, CarriedFolder& out, std::string& why) {
  try {
    kvmr::readCarriedFolder(dir, out);
    return true;
  } catch (const RuntimeError& error) {
    why = error.what();
    return false;
  }
}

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
