/*
 * Runs the edition tool inside the test process, either as a command line with captured streams or
 * step by step from source text to a written folder. BuiltFolder parses, builds, writes and then
 * splits the carried tables, gathering problems from each stage as text instead of throwing
 * tool::Failure from the write.
 */
#include "support/tool_fixtures.hpp"

#include <sstream>

namespace kvmr::test {

ToolRun tool(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  ToolRun r;
  r.status = tool::runTool(args, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

CarriedTables carriedFrom(const tool::BuiltEdition& e) {
  CarriedTables t;
  std::vector<std::string> rows;
  std::string row;
  // A carriage return closes a row and 0x1A ends the data; characters after the last carriage
  // return are dropped.
  for (char c : e.tables) {
    if (c == '\x1a') break;
    if (c == '\r') {
      rows.push_back(row);
      row.clear();
    } else {
      row += c;
    }
  }
  // One index runs through all three loops, so the order of the groups matters: with 3 keyword
  // rows and 2 geo rows, rows 0 to 2 are keywords, 3 and 4 geo, and 5 onward name prefixes.
  size_t i = 0;
  for (; i < rows.size() && static_cast<int>(i) < e.keywordRows; ++i)
    t.keywordRows.push_back(rows[i]);
  for (; i < rows.size() && static_cast<int>(i) < e.keywordRows + e.geoRows; ++i)
    t.geoRows.push_back(rows[i]);
  for (; i < rows.size(); ++i) t.namePrefixRows.push_back(rows[i]);
  t.pairs = e.pairs;
  return t;
}

BuiltFolder::BuiltFolder(const std::string& source) {
  tool::Source parsed = tool::parseSource(source);
  std::vector<tool::Problem> found = parsed.problems;
  // Building is skipped when parsing found problems, leaving edition default-constructed;
  // buildEdition gets the same list to report into.
  if (found.empty()) edition = tool::buildEdition(parsed.items, found);
  for (const auto& p : found) problems += std::to_string(p.line) + ": " + p.message + "\n";
  if (problems.empty()) {
    try {
      tool::writeEdition(edition, dir.str());
    } catch (const tool::Failure& error) {
      problems = error.what();
    }
    // Reached even when the write failed, so check problems before relying on the folder.
    tables = carriedFrom(edition);
  }
}

const char* const kSmallSource = R"(# A small edition for the tool's tests.
item
name: ZETA BOOKS
line: 1 FIRST ST
city: AMHERST
state: MA
zip: 01002
phone: (413) 555-0101
keywords: DB BOOKS ZINES
end

item
name: ALPHA PRESS
line: 2 SECOND ST
line: SUITE 200
city: AMHERST
state: MA
zip: 01003
keywords: DB BOOKS
end

item
name: SMITH/JOHN
city: BOSTON
state: MA
zip: 02101
phone: (617) 555-0102
phone: (617) 555-0103 (BBS)
keywords: DB
end

item
name: SMITH/MARY
line: 4 FOURTH ST
city: NEWPORT
state: RI
zip: 02840
keywords: DB ART
end

item
name: F BOOKS
line: 5 FIFTH AVE
city: NEW YORK
state: NY
zip: 10001
keywords: DB BOOKS
end

item
name: SMOKE SIGNALS
line: 6 SIXTH RD
line: SYDNEY NSW 2000
country: AUSTRALIA
keywords: DB SOLO
end

item
name: SNOW CON
line: 7 SEVENTH ST
line: TORONTO ON
country: CANADA
phone: +1 416 555 0107
keywords: DB ART
end

item
name: ALPHA CENTAURI CLUB
line: 8 EIGHTH ST
line: VANCOUVER BC
country: CANADA
keywords: DB
end

item
name: MAIL DROP
phone: (800) 555-0109
keywords: DB ZINES
end

item
name: BETA
keywords: DB
end
)";

}  // namespace kvmr::test
