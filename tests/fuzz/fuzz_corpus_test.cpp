// Replays every committed fuzz case, seeds and past crashes alike, through the fuzz targets'
// own bodies, so a case found once is checked on every test run without clang.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz_bodies.hpp"
#include "support/fixtures.hpp"

namespace kvmr {
namespace {

namespace fs = std::filesystem;

using Body = int (*)(const std::uint8_t*, std::size_t);

struct Target {
  const char* name;
  Body body;
};

const Target kTargets[] = {
    {"fuzz_edition", fuzz::fuzzEdition}, {"fuzz_tables", fuzz::fuzzTables},
    {"fuzz_expand", fuzz::fuzzExpand},   {"fuzz_source", fuzz::fuzzSource},
    {"fuzz_vcard", fuzz::fuzzVcard},     {"fuzz_csv", fuzz::fuzzCsv},
    {"fuzz_merge", fuzz::fuzzMerge},     {"fuzz_input", fuzz::fuzzInput},
};

fs::path corpusDir(const char* target) {
  return fs::path(KVMR_SOURCE_DIR) / "fuzz" / "corpus" / target;
}

struct Case {
  const Target* target;
  fs::path file;
};

// gtest names the failing case by its file.
void PrintTo(const Case& c, std::ostream* out) { *out << c.file.string(); }

std::vector<Case> allCases() {
  std::vector<Case> cases;
  for (const Target& t : kTargets) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(corpusDir(t.name), ec))
      if (entry.is_regular_file()) cases.push_back({&t, entry.path()});
  }
  std::sort(cases.begin(), cases.end(),
            [](const Case& a, const Case& b) { return a.file < b.file; });
  return cases;
}

class CorpusReplay : public ::testing::TestWithParam<Case> {};

TEST_P(CorpusReplay, EndsInNothingButARuntimeError) {
  const Case& c = GetParam();
  const std::string bytes = test::readFile(c.file);
  // The bodies catch the RuntimeErrors damaged input may end in; anything escaping them is
  // a finding, and gtest reports it with its message.
  EXPECT_EQ(c.target->body(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name =
      std::string(info.param.target->name) + "_" + info.param.file.filename().string();
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Committed, CorpusReplay, ::testing::ValuesIn(allCases()), caseName);

// A corpus that went missing would otherwise pass by replaying nothing.
TEST(CorpusReplaySet, EveryTargetHasItsCorpus) {
  for (const Target& t : kTargets) {
    std::error_code ec;
    const auto files =
        std::distance(fs::directory_iterator(corpusDir(t.name), ec), fs::directory_iterator());
    EXPECT_GT(files, 0) << corpusDir(t.name);
  }
}

}  // namespace
}  // namespace kvmr
