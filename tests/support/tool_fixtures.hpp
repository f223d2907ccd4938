#pragma once
// Editions built by the edition tool from a source written by the test.

#include <string>
#include <vector>

#include "support/fixtures.hpp"
#include "tool/edition/build.hpp"
#include "tool/tool.hpp"

namespace kvmr::test {

// The carried rows of a built edition in the form the Harness takes.
CarriedTables carriedFrom(const tool::BuiltEdition& edition);

// A source parsed and built into a folder of its own. Fails the test on any problem.
struct BuiltFolder {
  explicit BuiltFolder(const std::string& source);
  TempDir dir;
  tool::BuiltEdition edition;
  CarriedTables tables;
  std::string problems;  // "line: message" lines, empty when the build was clean
};

// One command line of kvmr-edition run in the test's process: its status and what it wrote.
struct ToolRun {
  int status = 0;
  std::string out, err;
};
ToolRun tool(const std::vector<std::string>& args);

// Ten items covering the shapes the builder must handle: a state with two SCFs, two more
// states, two countries, items without an address, keywords with one, two and many items,
// names that share a prefix and one whose second character is a blank.
extern const char* const kSmallSource;

}  // namespace kvmr::test
