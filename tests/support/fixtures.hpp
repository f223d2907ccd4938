#pragma once
// Small editions made by the tests themselves, and a Program wired to a scripted console.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/scripted_console.hpp"
#include "run/program.hpp"

namespace kvmr::test {

// A temporary folder that removes itself.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

void writeFile(const std::filesystem::path& path, const std::string& bytes);
std::string readFile(const std::filesystem::path& path);
std::string le16(const std::vector<int>& values);
std::string le32(const std::vector<long>& values);

// Every file of a folder (name and bytes, in name order), to show nothing was changed.
std::vector<std::pair<std::string, std::string>> folderContents(const std::filesystem::path& dir);

// The four database files of an edition, as bytes.
struct EditionFiles {
  std::string cdb, rp, kp, np;
  void writeTo(const std::filesystem::path& dir) const;
};

// An edition from stored texts (already encoded), a name order and .KP records.
// With an empty name order, items are taken to be in name order already.
EditionFiles makeEdition(const std::vector<std::string>& storedTexts,
                         std::vector<int> nameOrder = {}, const std::vector<int>& kp = {});

// Carried tables for tests: rows as text lines without their CR, joined and closed as the
// browser carries them.
struct CarriedTables {
  std::vector<std::string> keywordRows;     // "\"ART\",10,3"
  std::vector<std::string> geoRows;         // "\"MA\",1"
  std::vector<std::string> namePrefixRows;  // "\"AB\",1"
  std::string pairs;                        // 396 bytes; empty gives a default table
  std::string block() const;
};

// A Program over an edition folder, with its own carried tables (or the embedded ones).
struct Harness {
  explicit Harness(const std::string& dir, const CarriedTables* tables = nullptr);
  ScriptedConsole console;
  std::unique_ptr<Program> program;
  Program& p() { return *program; }

 private:
  std::string block_;
  std::string pairs_;
  CarriedEdition edition_{};
};

// Tables that fit a small test edition of up to three items: three keywords (one with a
// group of .KP records from record 1, one with a second item), a state with one SCF, and two
// name prefixes.
CarriedTables smallTables();

// The number of the RuntimeError that `f` throws, or 0 when it throws none.
int errorOf(const std::function<void()>& f);

// The default pair table of tests: entry i is two capital letters, code 122 + i.
std::string defaultPairs();

// Path of the committed sample edition.
std::string sampleEditionDir();

}  // namespace kvmr::test
