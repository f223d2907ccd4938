// The exports for scripts: the JSON held against the schema FORMAT.md documents, field by
// field for a full card, and the CSV's one header whatever the book.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "support/tool_fixtures.hpp"

namespace kvmr::tool {
namespace {

using nlohmann::json;

// A person with every field an item can hold, a foreign address and an item without one.
const char* const kFullSource = R"(item
name: SMITH/JOHN
line: ACME CORP (ORG)
line: 1 ELM ST
line: SUITE 200
city: SPRINGFIELD
state: MA
zip: 01103
phone: (413) 555-0100 (WORK FAX)
phone: 413 555 0101
phone: CHIEF ENGINEER (TITLE)
phone: JACK (NICKNAME)
phone: john@acme.example (WORK)
phone: js@home.example
phone: acme.example/john (WEB)
phone: MET IN OSLO (NOTE)
phone: LIKES CHESS (NOTE)
keywords: WORK
end

item
name: ANNA MUELLER
line: GROSSE STRASSE 10
line: 80331 MUENCHEN
country: GERMANY
phone: anna@example.de (HOME)
keywords: FRIENDS
end

item
name: COYOTE BOOKSHOP/THE
keywords: BOOKS
end
)";

std::string sourceDir() { return KVMR_SOURCE_DIR; }

// The schema in FORMAT.md: the ```json block after its comment.
json documentedSchema() {
  // FORMAT.md is read from the source tree while the test runs, so that tree has to be there at
  // run time and not only when the test is built.
  const std::string doc = test::readFile(sourceDir() + "/editions/FORMAT.md");
  // The three searches run without a check between them. A search that begins at npos finds
  // nothing, so a missing marker leaves start at npos too, and the test before the substr catches
  // it. The words searched for belong to FORMAT.md: rewording them there hides the schema from
  // this function.
  const size_t marker = doc.find("tests hold every dump against");
  const size_t start = doc.find("```json\n", marker);
  // Eight is the length of the opening fence with its line end, so the search for the closing
  // fence cannot stop at the opening one.
  const size_t end = doc.find("```", start + 8);
  if (marker == std::string::npos || start == std::string::npos || end == std::string::npos)
    return nullptr;
  return json::parse(doc.substr(start + 8, end - start - 8));
}

// Unsigned numbers count as integers too. A boolean or a fraction gives "other", so a schema that
// begins to use boolean or number needs a branch here first.
std::string typeOf(const json& v) {
  if (v.is_null()) return "null";
  if (v.is_number_integer()) return "integer";
  if (v.is_string()) return "string";
  if (v.is_array()) return "array";
  if (v.is_object()) return "object";
  return "other";
}

// The part of JSON Schema the documented one uses: type, const, items, properties, required
// and additionalProperties. Each fault is told with the path to it.
void validate(const json& v, const json& schema, const std::string& at,
              std::vector<std::string>& faults) {
  if (schema.contains("const") && v != schema["const"]) faults.push_back(at + ": not the const");
  if (schema.contains("type")) {
    // A type may be one name or a list of names; wrapping the single name lets one loop serve
    // both. With ["string", "null"], a null value passes by the second name.
    const json types = schema["type"].is_array() ? schema["type"] : json::array({schema["type"]});
    bool any = false;
    for (const auto& t : types) any = any || t == typeOf(v);
    if (!any) {
      faults.push_back(at + ": " + typeOf(v) + " where the schema says " + types.dump());
      // Looking for items or required keys in a value of the wrong type would only add faults that
      // follow from this one.
      return;
    }
  }
  // The path grows on the way down, so a wrong kind in the second phone of the first item is told
  // at $[0].phones[1].kind.
  if (v.is_array() && schema.contains("items"))
    for (size_t i = 0; i < v.size(); ++i)
      validate(v[i], schema["items"], at + "[" + std::to_string(i) + "]", faults);
  if (!v.is_object()) return;
  for (const auto& r : schema.value("required", json::array()))
    if (!v.contains(r)) faults.push_back(at + ": no " + r.get<std::string>());
  const json properties = schema.value("properties", json::object());
  for (const auto& [key, value] : v.items()) {
    // A key the schema does not name is a fault only where additionalProperties is false; left
    // out, it counts as true, as in JSON Schema. Where it is false, a field added to the dump
    // fails here until FORMAT.md names it.
    if (properties.contains(key))
      validate(value, properties[key], at + "." + key, faults);
    else if (schema.value("additionalProperties", true) == false)
      faults.push_back(at + ": " + key + " is not in the schema");
  }
}

// validate checks the shape of the dump against the documentation; the comparisons after it check
// the values, since a schema cannot tell that a field holds the wrong text.
TEST(DumpForScripts, JsonHoldsToTheDocumentedSchemaFieldByField) {
  const json schema = documentedSchema();
  ASSERT_TRUE(schema.is_object()) << "no schema in editions/FORMAT.md";
  const test::BuiltFolder built(kFullSource);
  ASSERT_EQ(built.problems, "");
  const test::ToolRun run =
      test::tool({"dump", built.dir.str(), "--format", "json", "--order", "name"});
  ASSERT_EQ(run.status, 0) << run.err;
  const json items = json::parse(run.out);
  std::vector<std::string> faults;
  validate(items, schema, "$", faults);
  EXPECT_TRUE(faults.empty()) << testing::PrintToString(faults);
  // The sample's items too: what the browser's own edition holds fits as well.
  const test::ToolRun sample = test::tool({"dump", test::sampleEditionDir(), "--format", "json"});
  ASSERT_EQ(sample.status, 0) << sample.err;
  faults.clear();
  validate(json::parse(sample.out), schema, "$", faults);
  EXPECT_TRUE(faults.empty()) << testing::PrintToString(faults);

  // Ordering by name puts ANNA first, COYOTE second and SMITH last, though the source begins with
  // SMITH. The indexes below need all three, so the size is asserted first.
  ASSERT_EQ(items.size(), 3U);
  const json& anna = items[0];
  const json& coyote = items[1];
  const json& john = items[2];
  ASSERT_EQ(john["name"], "SMITH/JOHN");
  EXPECT_EQ(john["schema"], 1);
  EXPECT_EQ(john["reading_name"], "JOHN SMITH");
  // The ORG line becomes the organization and is gone from address_lines. Title, nickname,
  // e-mails, web and notes all come from phone lines of the source.
  EXPECT_EQ(john["organization"], "ACME CORP");
  EXPECT_EQ(john["title"], "CHIEF ENGINEER");
  EXPECT_EQ(john["nickname"], "JACK");
  // nlohmann reads a braced list of plain strings as an array, but a list of pairs that each begin
  // with a string as an object, as for the location below.
  EXPECT_EQ(john["address_lines"], json({"1 ELM ST", "SUITE 200"}));
  EXPECT_EQ(john["locality"], "SPRINGFIELD");
  EXPECT_EQ(john["region"], "MA");
  EXPECT_EQ(john["postal_code"], "01103");
  // The source gives this item no country, yet USA is expected; COYOTE, which has no address at
  // all, gets null.
  EXPECT_EQ(john["country"], "USA");
  EXPECT_EQ(john["phones"], json::parse(R"([{"number": "(413) 555-0100", "kind": "WORK FAX"},
                                            {"number": "413 555 0101", "kind": null}])"));
  EXPECT_EQ(john["emails"], json::parse(R"([{"address": "john@acme.example", "kind": "WORK"},
                                            {"address": "js@home.example", "kind": null}])"));
  EXPECT_EQ(john["web"], json::parse(R"([{"url": "https://acme.example/john", "kind": null}])"));
  EXPECT_EQ(john["notes"], json({"MET IN OSLO", "LIKES CHESS"}));
  // Made by the build for an item without one, as the vCard exports write it.
  ASSERT_TRUE(john["uid"].is_string());
  EXPECT_EQ(john["uid"].get<std::string>().size(), 36U);
  // Yesterday's fields are where scripts read them.
  EXPECT_EQ(john["location"], json({{"state", "MA"}, {"scf", "011"}}));
  EXPECT_EQ(john["keywords"], json({"WORK"}));
  EXPECT_EQ(john["lines"][0], "SMITH/JOHN");

  // The second line, 80331 MUENCHEN, is split into postal code and locality, which leaves only the
  // street here.
  EXPECT_EQ(anna["address_lines"], json({"GROSSE STRASSE 10"}));
  EXPECT_EQ(anna["postal_code"], "80331");
  EXPECT_EQ(anna["locality"], "MUENCHEN");
  EXPECT_TRUE(anna["region"].is_null());
  EXPECT_EQ(anna["country"], "GERMANY");
  EXPECT_EQ(anna["emails"][0]["kind"], "HOME");

  EXPECT_EQ(coyote["reading_name"], "THE COYOTE BOOKSHOP");
  for (const char* empty : {"organization", "locality", "postal_code", "country"})
    EXPECT_TRUE(coyote[empty].is_null()) << empty;
  // Missing lists are empty arrays where missing single values are null, so a script can loop over
  // them without a test.
  for (const char* none : {"address_lines", "phones", "emails", "web", "notes"})
    EXPECT_EQ(coyote[none], json::array()) << none;
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find("\r\n")); }

TEST(DumpForScripts, CsvHasOneHeaderWhateverTheBook) {
  const std::string doc = test::readFile(sourceDir() + "/editions/FORMAT.md");
  // The newline in front ties the match to the start of a line, and at + 1 steps over it. With at
  // 100 and the next line end at 150, the header is the 49 characters from 101 to 149.
  const size_t at = doc.find("\nnumber,name,");
  ASSERT_NE(at, std::string::npos) << "FORMAT.md shows no CSV header";
  const std::string documented = doc.substr(at + 1, doc.find('\n', at + 1) - at - 1);
  const test::BuiltFolder full(kFullSource), small(test::kSmallSource);
  for (const std::string& dir : {full.dir.str(), small.dir.str(), test::sampleEditionDir()}) {
    const test::ToolRun run = test::tool({"dump", dir, "--format", "csv"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(firstLine(run.out), documented) << dir;
  }
  // An empty selection still writes the header.
  const test::ToolRun none =
      test::tool({"dump", small.dir.str(), "--format", "csv", "--find", "zzz"});
  EXPECT_EQ(none.out, documented + "\r\n");
}

// More than the columns hold goes into the last of its kind, and the import reads it all back.
TEST(DumpForScripts, CsvOverflowComesBackWhole) {
  // Three kinds overfill their columns by one: five lines for four, five phones for four and four
  // e-mails for three.
  const test::BuiltFolder many(R"(item
name: MANY THINGS
line: LINE ONE
line: LINE TWO
line: LINE THREE
line: LINE FOUR
line: LINE FIVE
city: SPRINGFIELD
state: MA
zip: 01103
phone: 555 0101 (HOME)
phone: 555 0102
phone: 555 0103
phone: 555 0104
phone: 555 0105 (CELL)
phone: a@one.example
phone: b@two.example
phone: c@three.example
phone: d@four.example (WORK)
keywords: MANY
end
)");
  ASSERT_EQ(many.problems, "");
  const test::ToolRun csv = test::tool({"dump", many.dir.str(), "--format", "csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  // Address lines are joined by a line end, which is why the cell is quoted; phones are joined by
  // ::: instead.
  EXPECT_NE(csv.out.find("\"LINE FOUR\nLINE FIVE\""), std::string::npos) << csv.out;
  EXPECT_NE(csv.out.find("555 0104 ::: 555 0105 (CELL)"), std::string::npos) << csv.out;
  test::TempDir dir;
  test::writeFile(dir.path() / "back.csv", csv.out);
  const test::ToolRun back = test::tool({"import", (dir.path() / "back.csv").string()});
  ASSERT_EQ(back.status, 0) << back.err;
  // LINE FIVE and 555 0105 shared a cell with the entry before them, so finding each as a line of
  // its own shows that the import split the cell again.
  for (const char* kept :
       {"line: LINE FIVE\n", "phone: 555 0105 (CELL)\n", "phone: 555 0101 (HOME)\n",
        "phone: c@three.example\n", "phone: d@four.example"})
    EXPECT_NE(back.out.find(kept), std::string::npos) << kept << " in\n" << back.out;
}

}  // namespace
}  // namespace kvmr::tool
