/*
 * Makes small editions on disk and a Program to run over them. makeEdition() turns texts and
 * number lists into the bytes of the database files, and writeTo() puts them in a folder, usually
 * a TempDir. A Harness points a Program at that folder and can hand it tables made here; it opens
 * nothing itself.
 */
#include "support/fixtures.hpp"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <numeric>
#include <sstream>
#include <stdexcept>

#include "store/errors.hpp"

namespace kvmr::test {

TempDir::TempDir() {
  // mkdtemp() replaces the six X's in place, so it needs this writable string, which afterwards
  // holds the real name.
  std::string pattern = (std::filesystem::temp_directory_path() / "kvmr-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // Errors go into `ec` and are dropped, because a destructor must not throw.
  std::error_code ec;
  // A test may have made the folder read-only.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string le16(const std::vector<int>& values) {
  std::string out;
  for (int v : values) {
    // Negative values become two's complement: -21 is 0xFFEB, stored as EB FF.
    const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

std::string le32(const std::vector<long>& values) {
  std::string out;
  for (long v : values) {
    const auto u = static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
    for (int i = 0; i < 4; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> folderContents(const std::filesystem::path& dir) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    files.emplace_back(entry.path().filename().string(),
                       entry.is_regular_file() ? readFile(entry.path()) : "(not a file)");
  // A directory is listed in no fixed order, so sorting makes two listings comparable.
  std::sort(files.begin(), files.end());
  return files;
}

void EditionFiles::writeTo(const std::filesystem::path& dir) const {
  writeFile(dir / "KVMR.CDB", cdb);
  writeFile(dir / "KVMR.RP", rp);
  writeFile(dir / "KVMR.KP", kp);
  writeFile(dir / "KVMR.NP", np);
}

EditionFiles makeEdition(const std::vector<std::string>& storedTexts, std::vector<int> nameOrder,
                         const std::vector<int>& kp) {
  EditionFiles e;
  std::vector<long> rp;
  for (const auto& text : storedTexts) {
    // Offsets count from 1: texts of 5 and 7 bytes start at 1 and 6.
    rp.push_back(static_cast<long>(e.cdb.size()) + 1);
    e.cdb += text;
  }
  e.rp = le32(rp);
  if (nameOrder.empty()) {
    nameOrder.resize(storedTexts.size());
    std::iota(nameOrder.begin(), nameOrder.end(), 1);
  }
  e.np = le16(nameOrder);
  e.kp = le16(kp);
  return e;
}

std::string defaultPairs() {
  std::string out;
  // The 132 entries of 3 bytes make 396. Codes run from 123 with "AA" to 254 with "FB".
  for (int i = 0; i < 132; ++i) {
    out += static_cast<char>(123 + i);
    out += static_cast<char>('A' + i / 26);
    out += static_cast<char>('A' + i % 26);
  }
  return out;
}

std::string CarriedTables::block() const {
  std::string out;
  for (const auto* rows : {&keywordRows, &geoRows, &namePrefixRows})
    for (const auto& row : *rows) out += row + "\r";
  // The closing 0x1A byte follows the last row's CR.
  out += '\x1a';
  return out;
}

Harness::Harness(const std::string& dir, const CarriedTables* tables) {
  program = std::make_unique<Program>(console);
  program->databaseDirectory = dir;
  if (tables) {
    // The text is kept in the Harness, so `tables` is not needed after the constructor. The
    // Program holds a pointer to edition_, so the Harness must stay in place while it runs.
    block_ = tables->block();
    pairs_ = tables->pairs.empty() ? defaultPairs() : tables->pairs;
    edition_ = CarriedEdition{block_, pairs_, static_cast<int>(tables->keywordRows.size()),
                              static_cast<int>(tables->geoRows.size()),
                              static_cast<int>(tables->namePrefixRows.size())};
    program->edition = &edition_;
  }
}

CarriedTables smallTables() {
  CarriedTables t;
  t.keywordRows = {"\"-1\",1,1", "\"ART\",2,-3", "\"BOOK\",1,0"};
  t.geoRows = {"\"MA\",1", "\"010\",1"};
  t.namePrefixRows = {"\"AB\",1", "\"ZE\",3"};
  return t;
}

// Exceptions of other types pass through to the caller.
int errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const RuntimeError& e) {
    return e.number();
  }
  return 0;
}

std::string sampleEditionDir() { return std::string(KVMR_SOURCE_DIR) + "/editions/sample"; }

}  // namespace kvmr::test
