/*
 * Feeds edition sources, written out as strings, to parseSource and checks the items it returns
 * and the problems it reports, each with the number of its line. Good sources must give no
 * problems before their items are looked at. Bad ones must name the right line and say what is
 * wrong there, even when the text is huge or holds control characters. The last test goes one step
 * further and hands parsed items to itemText, which joins their fields into the one text an
 * edition stores. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "support/tool_fixtures.hpp"
#include "tool/edition/source.hpp"

namespace kvmr::tool {
namespace {

// The source mixes forms that must all be accepted: a carriage return before a line's end, blanks
// after a value, no blank after the colon, and a last "end" with no line break after it.
TEST(EditionSource, ReadsEveryField) {
  const Source s = parseSource(
      "# comment\n"
      "\n"
      "item\r\n"
      "name: STARPORT BOOKS  \n"
      "line: 14 ORBIT WAY\n"
      "line: SUITE 2\n"
      "city: SPRINGFIELD\n"
      "state: MA\n"
      "zip: 01103\n"
      "phone: (413) 555-0123\n"
      "phone: (800) 555-0199 (CS)\n"
      "keywords:  BOOKSTORE   DB MAIL-ORDER\n"
      "end\n"
      "item\n"
      "name:NO BLANK AFTER THE COLON\n"
      "country: NEW ZEALAND\n"
      "keywords: CLUB\n"
      "end");
  // The message after << is evaluated only when the assertion fails, so front() is not called on
  // an empty list here.
  ASSERT_TRUE(s.problems.empty()) << s.problems.front().message;
  ASSERT_EQ(s.items.size(), 2U);
  const SourceItem& a = s.items[0];
  EXPECT_EQ(a.line, 3);
  EXPECT_EQ(a.name, "STARPORT BOOKS");
  EXPECT_EQ(a.lines, (std::vector<std::string>{"14 ORBIT WAY", "SUITE 2"}));
  EXPECT_EQ(a.city + "|" + a.state + "|" + a.zip, "SPRINGFIELD|MA|01103");
  EXPECT_EQ(a.phones.size(), 2U);
  // A run of blanks parts two keywords just as one blank does, and leaves no empty keyword behind.
  EXPECT_EQ(a.keywords, (std::vector<std::string>{"BOOKSTORE", "DB", "MAIL-ORDER"}));
  EXPECT_TRUE(a.isUs());
  EXPECT_EQ(s.items[1].name, "NO BLANK AFTER THE COLON");
  EXPECT_EQ(s.items[1].country, "NEW ZEALAND");
  EXPECT_TRUE(s.items[1].isForeign());
}

// Records stand directly above their item; a blank line leaves them to none, so that an
// item appended after a source's last lines does not take a UID and card that were not its.
TEST(EditionSource, RecordsBelongToTheItemDirectlyBelowThem) {
  // The first uid and card are cut off by the blank line. The remark about book.vcf is neither a
  // uid nor a card and does no harm to the records below it. The stray uid follows the first
  // item's "end", so it must neither replace that item's uid nor reach across the blank line to
  // the second item.
  const Source s = parseSource(
      "# uid: left-over\n"
      "# card: BEGIN:VCARD\n"
      "\n"
      "# from line 3 of book.vcf\n"
      "# uid: its-own\n"
      "# card: BEGIN:VCARD\n"
      "# card: END:VCARD\n"
      "item\nname: ANN LEE\nkeywords: FRIEND\nend\n"
      "# uid: stray\n"
      "\n"
      "item\nname: BO LEE\nkeywords: FRIEND\nend\n");
  ASSERT_TRUE(s.problems.empty()) << s.problems.front().message;
  ASSERT_EQ(s.items.size(), 2U);
  EXPECT_EQ(s.items[0].uid, "its-own");
  EXPECT_EQ(s.items[0].card, (std::vector<std::string>{"BEGIN:VCARD", "END:VCARD"}));
  EXPECT_EQ(s.items[1].uid, "");
  EXPECT_TRUE(s.items[1].card.empty());
}

TEST(EditionSource, ProblemsNameTheLineAndWhatIsWrong) {
  // Each source is one item opened at line 1; `line` is where the problem must be told.
  struct Case {
    std::string body;  // the lines between "item" and "end"
    int line;
    const char* says;
  } cases[] = {
      {"name: A:B\nkeywords: DB", 2, "':' inside a field"},
      {"name: A\nline: 1*2\nkeywords: DB", 3, "'*' inside a field"},
      // A character of another script is shown with its column, and where to turn.
      {"name: A\nline: CAF\xc3\xa9\nkeywords: DB", 3, "'\xc3\xa9' (column 10); only characters"},
      {"name: A\nline: CAF\xc3\xa9\nkeywords: DB", 3, "kvmr-edition import"},
      {"name: A\nline: CAF\xe9\nkeywords: DB", 3, "byte \\xe9 (column 10), which is not UTF-8"},
      {"name: A\nline: \x1b]0;PWNED\x07\nkeywords: DB", 3, "control character 27 (column 7)"},
      {"name: A\nline: A\tB\nkeywords: DB", 3, "a tab"},
      {"name: A\nline: {BRACE}\nkeywords: DB", 3, "'{' (character 123, column 7)"},
      {"name: A\nline: ~\nkeywords: DB", 3, "character 126"},
      {"name: A\nfax: 555\nkeywords: DB", 3, "unknown field \"fax\""},
      {"name: A\nkeywords: DB\nname: B", 4, "a second \"name\""},
      {"line: 1 ST\nkeywords: DB", 1, "no name"},
      {"name: A", 1, "no keywords"},
      {"name: A\nkeywords:", 3, "\"keywords\" has no value"},
      {"name:  A\nkeywords: DB", 2, "begins with a blank"},
      {"name: \"Q\nkeywords: DB", 2, "'\"' in its first two characters"},
      {"name: A\nkeywords: DB SEVENTEEN-CHARACTERS-LONG", 3, "longer than 24"},
      {"name: A\nkeywords: DB \"X\"", 3, "holds '\"'"},
      {"name: A\nkeywords: DB ART DB", 3, "named twice"},
      {"name: A\nstate: ma\ncity: X\nzip: 01002\nkeywords: DB", 3, "not 2 capital letters"},
      {"name: A\nstate: MA\ncity: X\nzip: 1002\nkeywords: DB", 5, "not 5 digits"},
      {"name: A\nstate: MA\nzip: 01002\nkeywords: DB", 1, "all of city, state and zip"},
      {"name: A\nstate: MA\ncity: X\nzip: 01002\ncountry: FRANCE\nkeywords: DB", 1, "not both"},
      {"name: A\ncountry: USA\nkeywords: DB", 3, "not longer than 3"},
      {"name: A\nkeywords: DB\nitem", 1, "no \"end\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const Source s = parseSource("item\n" + c.body + "\nend\n");
    // This must stop the test, because with no problems found stays false and the message below
    // would call front() on an empty list.
    ASSERT_FALSE(s.problems.empty());
    bool found = false;
    // One body may raise several problems, so it is enough that one of them has both the right
    // line and the right words.
    for (const auto& p : s.problems)
      found = found || (p.line == c.line && p.message.find(c.says) != std::string::npos);
    EXPECT_TRUE(found) << "first problem: " << s.problems.front().line << ": "
                       << s.problems.front().message;
  }
}

// These sources are parsed just as written, with no "item" put around them, so the lines count
// from their own first line. An item that is never closed is told at the line that opened it, not
// at the end of the source.
TEST(EditionSource, StructureProblems) {
  struct Case {
    const char* source;
    int line;
    const char* says;
  } cases[] = {
      {"name: A\n", 1, "outside an item"},
      {"end\n", 1, "\"end\" without an \"item\""},
      {"item\nname: A\nkeywords: DB\n", 1, "no \"end\""},
      {"item\nname A\nend\n", 2, "not a field"},
      // What is repeated from the source cannot retitle or clear the terminal.
      {"item\n\x1b]0;PWNED\x07\x1b[2J\nend\n", 2, "\"end\": \\x1b]0;PWNED\\x07\\x1b[2J"},
      {"item\n\x1b[2J: X\nend\n", 2, "unknown field \"\\x1b[2J\""},
      {"\xef\xbb\xbfname: A\n", 1, "field \"name\" outside an item"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const Source s = parseSource(c.source);
    ASSERT_FALSE(s.problems.empty());
    // Only the first problem counts here, so a problem that follows from the real one must not be
    // told before it.
    EXPECT_EQ(s.problems.front().line, c.line);
    EXPECT_NE(s.problems.front().message.find(c.says), std::string::npos)
        << s.problems.front().message;
  }
}

// The mark's three bytes come before the word "item", which must still be recognised, and they
// must not shift the line count.
TEST(EditionSource, AByteOrderMarkIsNoCharacter) {
  const Source s = parseSource("\xef\xbb\xbfitem\nname: A\nkeywords: DB\nend\n");
  EXPECT_TRUE(s.problems.empty()) << s.problems.front().message;
  ASSERT_EQ(s.items.size(), 1U);
  EXPECT_EQ(s.items[0].line, 1);
}

// However large or bad the source, what is kept of it stays small: a long line is shown cut,
// problems past the first ones are counted, items past the most an edition holds dropped.
TEST(EditionSource, WhatIsKeptOfABadSourceIsBounded) {
  // The cut message must end in three dots, so that a reader can tell that the line went on.
  const Source longLine = parseSource("item\n" + std::string(100000, 'x') + "\nend\n");
  ASSERT_FALSE(longLine.problems.empty());
  EXPECT_LT(longLine.problems[0].message.size(), 200U);
  EXPECT_EQ(longLine.problems[0].message.substr(longLine.problems[0].message.size() - 3), "...");

  std::string bad;
  for (int i = 0; i < 5000; ++i) bad += "x\n";
  const Source many = parseSource(bad);
  EXPECT_EQ(many.problems.size(), 200U);
  // Each of the 5000 lines is one problem: 200 are kept and the other 4800 only counted, so the
  // two numbers still add up to the whole.
  EXPECT_EQ(many.problemsNotKept, 4800);

  std::string items;
  // 40000 well-formed items go in and 32768 are kept, so the last 7232 are dropped.
  for (int i = 0; i < 40000; ++i) items += "item\nname: A\nkeywords: DB\nend\n";
  EXPECT_EQ(parseSource(items).items.size(), 32768U);
}

TEST(EditionSource, OneLineNumberPerProblemAcrossItems) {
  const Source s = parseSource(
      "item\nname: A\nkeywords: DB\nend\n"
      "item\nname: B:C\nkeywords: DB\nend\n"
      "item\nname: D\nline: E*F\nkeywords: DB\nend\n");
  ASSERT_EQ(s.problems.size(), 2U);
  EXPECT_EQ(s.problems[0].line, 6);
  EXPECT_EQ(s.problems[1].line, 11);
}

// A ':' parts the blocks (name and address, phones, keywords) and a '*' the lines within a block.
// This is why the parser refuses both signs inside a field. An item without phones has no empty
// block for them: the text goes straight from the address to the keywords. The wrapping cases have
// 20 + 1 + 20 + 1 + 2 = 44 characters, which stay on one line, and 45, where the last keyword
// moves to the next line whole.
TEST(EditionItemText, BlocksLinesAndWrappedKeywords) {
  struct Case {
    const char* record;
    const char* text;
  } cases[] = {
      {"name: ACME CO\nline: 12 MAIN ST\ncity: BOSTON\nstate: MA\nzip: 02101\n"
       "phone: (617) 555-0101\nphone: (617) 555-0102 (CS)\nkeywords: DB PUBLISHER",
       "ACME CO*12 MAIN ST*BOSTON, MA 02101:(617) 555-0101*(617) 555-0102 (CS):DB PUBLISHER"},
      {"name: NOWHERE\nkeywords: DB", "NOWHERE:DB"},
      {"name: ABROAD\nline: 1 HIGH ST\ncountry: UNITED KINGDOM\nkeywords: DB",
       "ABROAD*1 HIGH ST*UNITED KINGDOM:DB"},
      {"name: CALLS\nphone: 555-0100\nkeywords: DB", "CALLS:555-0100:DB"},
      // 44 characters fit on one keyword line; one more starts the next.
      {"name: W\nkeywords: AAAAAAAAAAAAAAAAAAAA BBBBBBBBBBBBBBBBBBBB CC",
       "W:AAAAAAAAAAAAAAAAAAAA BBBBBBBBBBBBBBBBBBBB CC"},
      {"name: W\nkeywords: AAAAAAAAAAAAAAAAAAAA BBBBBBBBBBBBBBBBBBBB CCC",
       "W:AAAAAAAAAAAAAAAAAAAA BBBBBBBBBBBBBBBBBBBB*CCC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    const Source s = parseSource(std::string("item\n") + c.record + "\nend\n");
    ASSERT_TRUE(s.problems.empty()) << s.problems.front().message;
    EXPECT_EQ(itemText(s.items.at(0)), c.text);
  }
}

}  // namespace
}  // namespace kvmr::tool
