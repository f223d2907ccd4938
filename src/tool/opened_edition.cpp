#include "tool/opened_edition.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/errors.hpp"
#include "store/reader.hpp"
#include "tool/edition_tool.hpp"

namespace kvmr::tool {

namespace {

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
  if (!(in >> kw >> geo >> np) || kw < 0 || geo < 0 || np < 0) {
    why = (base / "counts.txt").string() + " does not hold three row counts";
    return false;
  }
  out.edition = CarriedEdition{out.tables, out.pairs, kw, geo, np};
  return true;
}

bool openEdition(const std::string& dir, const CarriedEdition& carried, OpenedEdition& e,
                 std::string& why, std::vector<std::string>& tableProblems) {
  try {
    e.files.open(dir);
  } catch (const RuntimeError& error) {
    why = error.what();
    return false;
  }
  e.dataFileLength = e.files.dataFileLength();
  const long items = e.files.recordPointerFileLength() / 4;
  if (items > kMaxItems) {
    why = "KVMR.RP holds " + std::to_string(items) +
          " records; an edition holds at most 32,767 items";
    return false;
  }
  e.itemCount = static_cast<int>(items);
  try {
    e.pairs = buildPairTable(carried.pairs);
    e.pairsLoaded = true;
  } catch (const RuntimeError& error) {
    tableProblems.push_back(std::string("the pair table cannot be loaded: ") + error.what());
  }
  try {
    loadTables(e.tables, carried, e.itemCount);
    e.tablesLoaded = true;
  } catch (const RuntimeError& error) {
    tableProblems.push_back(std::string("the carried tables cannot be loaded: ") + error.what());
    e.tables = Tables{};
  }
  return true;
}

bool readItemText(OpenedEdition& e, int item, std::string& text, std::string& why) {
  try {
    text = expandText(readStoredText(e.files, item, e.itemCount, e.dataFileLength), e.pairs);
    return true;
  } catch (const RuntimeError& error) {
    why = error.what();
    text.clear();
    return false;
  }
}

std::vector<int> keywordItems(OpenedEdition& e, int row, std::string& problem) {
  const KeywordRow& k = e.tables.keyword(row);
  std::vector<int> items{k.firstItem};
  if (k.rest < 0) items.push_back(-k.rest);
  if (k.rest <= 0) return items;
  const long records = e.files.keywordPointerFileLength() / 2;
  for (long r = k.rest;; ++r) {
    if (static_cast<int>(items.size()) == kMaxItemsPerKeyword) {
      problem = "its group from record " + std::to_string(k.rest) +
                " holds more than 2,249 items without an end mark";
      return items;
    }
    if (r > records) {
      problem = "its group from record " + std::to_string(k.rest) +
                " runs past the end of KVMR.KP without an end mark";
      return items;
    }
    const int v = e.files.readKeywordPointer(r);
    if (v < 0) {
      items.push_back(-v);
      return items;
    }
    items.push_back(v);
  }
}

std::vector<std::string> displayLines(const std::string& text) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  std::string line;
  for (char c : text) {
    if (c == '*') {
      lines.push_back(line);
      line.clear();
    } else if (c == ':') {
      lines.push_back(line);
      lines.emplace_back();
      line.clear();
    } else {
      line += c;
    }
  }
  lines.push_back(line);
  return lines;
}

}  // namespace kvmr::tool
