// Mail readers' aliases out (read back by mutt itself) and in, and abook's own address book
// file in, each recognised by what it holds.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/tool_fixtures.hpp"

namespace kvmr::tool {
namespace {

namespace fs = std::filesystem;

bool holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Names an rc parser would run or expand if they were written as they stand, one that gives
// no alias of its own, and two items of one name.
const char* const kAliasSource = R"(item
name: SMITH/JOHN
phone: john@acme.example (WORK)
phone: js@home.example
keywords: WORK
end

item
name: O'BRIEN `touch PWNED` $HOME "Q" \ #1
phone: ob@x.example
keywords: WORK
end

item
name: JOHN SMITH
phone: other@x.example
phone: 555 0100
keywords: WORK
end

item
name: ###
phone: hash@x.example
keywords: WORK
end

item
name: NO MAIL
phone: 555 0101
keywords: WORK
end
)";

// Gives the first file of this name in the directories of PATH, or an empty string if there is
// none, which the caller takes to mean not installed. It checks that the file exists, not that it
// can be run.
std::string onPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  // An unset PATH gives a null pointer, from which a std::string must not be made.
  std::string all = path ? path : "";
  // The bound is <= and the end is capped at the size, because the last directory has no colon
  // after it. In "/bin:/usr/bin" the entries end at 4 and 13; `at` then becomes 14 and the loop
  // stops.
  for (size_t at = 0; at <= all.size();) {
    const size_t end = std::min(all.find(':', at), all.size());
    const fs::path p = fs::path(all.substr(at, end - at)) / name;
    // An empty entry, as between two colons, is passed over, so the search does not look in the
    // root directory.
    if (end > at && fs::exists(p)) return p.string();
    at = end + 1;
  }
  return "";
}

// What `mutt -A KEY` prints, run with HOME in `home`; the status in `status`.
std::string expanded(const std::string& mutt, const fs::path& home, const std::string& key,
                     int& status) {
  // Changing to `home` lets muttrc and the file it sources be given by bare name, and a command
  // hidden in an alias would leave its file there, where the test looks. -n keeps the system-wide
  // settings out. Each argument stands in single quotes, so none may contain one.
  const std::string command = "cd '" + home.string() + "' && HOME='" + home.string() + "' '" +
                              mutt + "' -n -F muttrc -A '" + key + "' 2>&1";
  FILE* p = ::popen(command.c_str(), "r");
  std::string out;
  // A line longer than the buffer comes in pieces, which are simply joined.
  std::array<char, 256> buffer{};
  while (p && std::fgets(buffer.data(), buffer.size(), p)) out += buffer.data();
  const int raw = p ? ::pclose(p) : -1;
  // pclose returns a wait status, not an exit code. A process that did not exit by itself, such as
  // one killed by a signal, is reported as -1.
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  // Takes off the line break that ends the output, so the caller can compare with the bare
  // expansion.
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Works in three steps: the export is checked by its first line, then mutt expands each alias, and
// last the same file is imported again. Only the first step runs where mutt is missing.
TEST(MailAliases, MuttReadsEveryAliasBackAsWritten) {
  const test::BuiltFolder built(kAliasSource);
  ASSERT_EQ(built.problems, "");
  const test::ToolRun run = test::tool({"dump", built.dir.str(), "--format", "mutt-aliases"});
  ASSERT_EQ(run.status, 0) << run.err;
  // One line per address, the alias the name's words in small letters, made unique.
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
            "alias john-smith \"JOHN SMITH\" <john@acme.example>");
  const std::string mutt = onPath("mutt");
  if (mutt.empty()) GTEST_SKIP() << "mutt is not installed (make deps installs it)";
  test::TempDir home;
  test::writeFile(home.path() / "aliases", run.out);
  test::writeFile(home.path() / "muttrc", "set alias_file=/dev/null\nsource aliases\n");
  // Numbers are added over all items, not within one: the first item's two addresses take
  // john-smith and john-smith-2, so the other JOHN SMITH gets john-smith-3. A name without a
  // letter or digit gives no word, so ### becomes item-4, the fourth item.
  struct Case {
    const char* key;
    std::string expansion;
  } cases[] = {
      {"john-smith", "JOHN SMITH <john@acme.example>"},
      {"john-smith-2", "JOHN SMITH <js@home.example>"},
      {"john-smith-3", "JOHN SMITH <other@x.example>"},
      // Nothing of the name ran, expanded or ended the line.
      {"o-brien-touch-pwned-home-q-1",
       "\"O'BRIEN `touch PWNED` $HOME \\\"Q\\\" \\\\ #1\" <ob@x.example>"},
      {"item-4", "### <hash@x.example>"},
  };
  for (const auto& c : cases) {
    int status = 0;
    EXPECT_EQ(expanded(mutt, home.path(), c.key, status), c.expansion) << c.key;
    EXPECT_EQ(status, 0) << c.key;
  }
  // The file would exist if the backquoted command in the second name had been run while mutt read
  // the aliases.
  EXPECT_FALSE(fs::exists(home.path() / "PWNED"));
  int status = 0;
  expanded(mutt, home.path(), "no-mail", status);
  EXPECT_NE(status, 0) << "an item without an address has no alias";

  // And the aliases come back in as the contacts they were.
  const test::ToolRun back = test::tool({"import", (home.path() / "aliases").string()});
  ASSERT_EQ(back.status, 0) << back.err;
  // Each alias comes back as a contact of its own, so SMITH/JOHN with his two addresses counts
  // twice: five contacts from the four items that have an address.
  EXPECT_TRUE(holds(back.err, "imported 5 of 5 contacts")) << back.err;
  EXPECT_TRUE(holds(back.out, "name: O'BRIEN `TOUCH PWNED` $HOME \"Q\" \\ #1\n")) << back.out;
}

// The lines cover the ways an alias can be written: a bare name before the address, groups and a
// name in parentheses after it, a quoted name with a comma, and a list of addresses. The team line
// has no name, so its alias becomes the name.
TEST(MailAliases, AnAliasFileIsImported) {
  test::TempDir dir;
  test::writeFile(dir.path() / "aliases",
                  "# written by hand\n"
                  "alias bob Bob Stone <bob@work.example>\n"
                  "alias -group friends -group chess anna anna@example.de (Anna Mueller)\n"
                  "alias dora \"West, Dora\" <dora@west.example> # a comment\n"
                  "alias team a@team.example, \\\n"
                  "  b@team.example\n"
                  "set sort = threads\n");
  const test::ToolRun run = test::tool({"import", (dir.path() / "aliases").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* part :
       {"name: BOB STONE\nphone: BOB (NICKNAME)\nphone: bob@work.example\n", "name: ANNA MUELLER\n",
        "phone: anna@example.de\n", "name: WEST, DORA\n", "phone: dora@west.example\n",
        "name: TEAM\n", "phone: a@team.example\nphone: b@team.example\n"})
    EXPECT_TRUE(holds(run.out, part)) << part << " in\n" << run.out;
  EXPECT_TRUE(holds(run.err, "line 7: \"set\" is no alias line; skipped")) << run.err;
  EXPECT_TRUE(holds(run.err, "imported 4 of 4 contacts")) << run.err;
  EXPECT_TRUE(holds(run.out, "from line 4 of")) << run.out;
}

// As abook writes ~/.abook/addressbook.
const char* const kAbookFile = R"(# abook addressbook file

[format]
program=abook
version=0.6.1


[0]
name=John Smith
email=john@acme.example,js@home.example
address=1 Elm St
address2=Suite 2
city=Springfield
state=MA
zip=01103
country=USA
workphone=413 555 0100
mobile=413 555 0199
fax=413 555 0198
phone=413 555 0197
nick=jack
url=https://acme.example
notes=met in oslo\nat the chess club
groups=friends,chess
anniversary=1990-05-01

[1]
name=Anna Mueller
email=anna@example.de
city=Muenchen
zip=80331
country=Germany
)";

// The two contacts show both address layouts: the American one is split into city, state and zip,
// while the German one becomes a single line with the postal code first, followed by the country.
TEST(AbookFile, ItsContactsAreImported) {
  test::TempDir dir;
  test::writeFile(dir.path() / "addressbook", kAbookFile);
  const test::ToolRun run = test::tool({"import", (dir.path() / "addressbook").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* part :
       {"name: JOHN SMITH\nline: 1 ELM ST\nline: SUITE 2\ncity: SPRINGFIELD\nstate: MA\nzip: "
        "01103\n",
        "phone: 413 555 0100 (WORK)\n", "phone: 413 555 0199 (CELL)\n",
        "phone: 413 555 0198 (FAX)\n", "phone: 413 555 0197 (HOME)\n", "phone: JACK (NICKNAME)\n",
        "phone: john@acme.example\nphone: js@home.example\n", "phone: acme.example (WEB)\n",
        "phone: MET IN OSLO (NOTE)\n", "keywords: FRIENDS CHESS\n", "name: ANNA MUELLER\n",
        "line: 80331 MUENCHEN\ncountry: GERMANY\n"})
    EXPECT_TRUE(holds(run.out, part)) << part << " in\n" << run.out;
  EXPECT_TRUE(holds(run.err, "imported 2 of 2 contacts")) << run.err;
  // A field with no place in an item must be reported, not dropped silently.
  EXPECT_TRUE(holds(run.err, "not kept: 1 anniversary")) << run.err;
  // abook's \n in a note is a line break, as in its CSV: the item keeps the first line.
  EXPECT_TRUE(holds(run.err, "note: 1 more line not kept")) << run.err;
  EXPECT_TRUE(holds(run.out, "from line 8 of")) << run.out;
}

// The text fits no known format, so the import must fail with status 1, and its message must name
// each of the four that were tried.
TEST(AddressBookFormats, AFileOfNoneSaysWhichWereTried) {
  test::TempDir dir;
  test::writeFile(dir.path() / "notes.txt", "shopping list\nmilk\n");
  const test::ToolRun run = test::tool({"import", (dir.path() / "notes.txt").string()});
  EXPECT_EQ(run.status, 1);
  for (const char* tried : {"no vCard", "no abook address book", "no mutt alias file", "as CSV"})
    EXPECT_TRUE(holds(run.err, tried)) << tried << " in\n" << run.err;
}

}  // namespace
}  // namespace kvmr::tool
