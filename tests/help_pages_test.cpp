// The method pages and the author page, each checked whole against its table of rows.
#include <gtest/gtest.h>

#include "info/info.hpp"
#include "info/maker.hpp"
#include "support/page_table.hpp"
#include "support/snapshot.hpp"

namespace kvmr {
namespace {

using test::HelpHarness;
using test::kContinueRow;
using test::kReturnRow;
using test::PageRow;
using test::pageRows;
using test::rowsAre;

// Each entry is a screen row, a column and the text that starts there, both counted from 1. A row
// number that is skipped stands for a blank row and is checked as one: here rows 9, 14 and 17. The
// double blanks after full stops are part of the expected text.
const std::vector<PageRow> kItemPage = {
    {1, 1, "A database is made up of ITEMs.  Each item is, in most cases, a name,"},
    {2, 1, "address, telephone number(s), and several descriptive keywords.  Items"},
    {3, 1, "are stored in the database in geographical order.  This means addresses"},
    {4, 1, "with ZIP Codes are first, from lowest (Puerto Rico) to highest (Alaska),"},
    {5, 1, "followed by foreign countries, and finally by items with no address"},
    {6, 1, "(such as a book title with the author and publisher as part of the"},
    {7, 1, "item--note: you can find the publishers address by using the NAME search"},
    {8, 1, "capability!)."},
    {10, 1, "The ITEM box is located in the upper right-hand corner of the screen."},
    {11, 1, "The rather flat box just below the item box is the NAME box.  And just"},
    {12, 1, "below the name box is the KEYWORD box.  The GEO box is on the bottom,"},
    {13, 1, "right."},
    {15, 1, "You can use any of these methods (ITEM, NAME, KEYWORD, GEO) for loca-"},
    {16, 1, "ting things in this database."},
    {18, 1, "A telephone number followed by (CS) is a Customer Service number, (TS)"},
    {19, 1, "means Technical Support, and (BBS) indicates a Bulletin Board System."},
};

// The heading starts at column 15, so 14 blanks come before it on its row. None of the rows the
// menu test looks for belongs to this page, so calling its show function directly is what covers
// it here.
const std::vector<PageRow> kItemKeysPage = {
    {1, 15, "Help for Item Keys..."},
    {3, 1, "F2  Displays the first item in the database"},
    {5, 1, "F3  Displays the next item in the database"},
    {7, 1, "F4  Displays the previous item in the database"},
    {9, 1, "F5  Displays the last item in the database"},
    {11, 1, "F6  "},
    {13, 1, "F7  Skip the next 10 items in the database"},
    {15, 1, "F8  Skip the next 100 items in the database"},
};

// The sample names are indented by blanks inside the text, with the column still 1, so changing
// the indent means changing the string and not the column number.
const std::vector<PageRow> kNamePage = {
    {1, 1, "The NAME of an item is the first line of that item/name & address."},
    {2, 1, "You can move around the database on the basis of the names of items,"},
    {3, 1, "which are stored in alphabetical order.  Names can be individual"},
    {4, 1, "names or organization names.  For example, John Smith, would be in"},
    {5, 1, "the database as:"},
    {6, 1, "                    SMITH/JOHN"},
    {8, 1, "The Smith Company would be found like this:"},
    {10, 1, "                    SMITH CO/THE"},
    {11, 1, "       or"},
    {12, 1, "                    THE SMITH CO"},
    {14, 1, "A, An, or The may be at the beginning or end of an organization"},
    {15, 1, "name, depending on the typist's state of mind (or the organizations"},
    {16, 1, "persistence about how their name is spelled)!  In most cases A, AN,"},
    {17, 1, "and THE will not be at the beginning of a name."},
};

// This table reaches row 20, the lowest of the five. A page's own rows have to end above
// kContinueRow, because the test adds that row to the same list.
const std::vector<PageRow> kKeywordPage = {
    {1, 1, "By KEYWORD I mean subject, or descriptor.  When you don't know where"},
    {2, 1, "you are, and can't remember names, then this is the method to use to"},
    {3, 1, "find something.  Think of any subject of interest, and use the KEYWORD"},
    {4, 1, "method by pressing the appropriate functions keys.  Use the F6 key to"},
    {5, 1, "enter a KEYWORD of your choice.  Use the F3 key to scroll through the"},
    {6, 1, "list of keywords.  Note that there are several hundred keywords for"},
    {7, 1, "this database!"},
    {9, 1, "I should say a few words about my choice of words.  The few words are"},
    {10, 1, "that the words are my choice.  Besides, there aren't that many of them."},
    {11, 1, "You can look through the whole list of keywords.  There's bound to be"},
    {12, 1, "something in this list of interest to you.  Go ahead.  Try it."},
    {14, 1, "Another possibility for keyword searches is to look for your subject"},
    {15, 1, "using the NAME method.  Often an organization name begins with a word"},
    {16, 1, "that describes what they do."},
    {18, 1, "The right hand side of the KEYWORD box tells you how many items there"},
    {19, 1, "are with that keyword.  Use the F9 key to scroll through the sublist of"},
    {20, 1, "items with that keyword."},
};

// The order and number of entries matter here beyond the page itself: the GeoPage test takes the
// first 11 as the opening paragraph, which fills rows 1 to 11 without a gap. If that paragraph
// gains or loses a row, the 11s in that test have to change with it.
const std::vector<PageRow> kGeoPage = {
    {1, 1, "Items are stored in this database in geographical order.  That means"},
    {2, 1, "Zip code order for addresses in the United States, and by country for"},
    {3, 1, "addresses outside the US.  So after US addresses you would find Austria,"},
    {4, 1, "Canada, France, Norway, Paraguay, USSR/CIS/whatever, Zimbabwe, etc."},
    {5, 1, "Items with no address are located after these items.  The GEO (GEOgra-"},
    {6, 1, "phical) function allows you to move around in the database on the basis"},
    {7, 1, "of where in the country, or rest of the world, something, some place, is"},
    {8, 1, "located.  Using the F6 key you can enter a specific state (two character"},
    {9, 1, "abbreviation) code, three digit SCF (first three digits of a Zip code),"},
    {10, 1, "or the first several characters of a country name.  The program will attempt"},
    {11, 1, "to find the first item at that location (state, Zip code, country)."},
    {13, 1, "The GEO box is located in the lower, right corner of the screen.  The"},
    {14, 1, "left side of the box contains the state, SCF, or country, of the cur-"},
    {15, 1, "rent item.  The right hand side of the GEO box tells you the number of"},
    {16, 1, "items at that location (in that state, SCF, etc)."},
};

// Ties a page's show function to the rows it must draw. The rows are held by pointer, so they have
// to outlive the case, as the constants above do. The name serves only to tell the failing page in
// a trace.
struct PageCase {
  const char* name;
  void (*show)(Program&);
  const std::vector<PageRow>* rows;
};

// Both MethodPages tests loop over this list, so a page added here gets the layout check and the
// key check together.
const PageCase kMethodPages[] = {
    {"ITEM", showItemHelp, &kItemPage}, {"ITEM keys", showItemKeysHelp, &kItemKeysPage},
    {"NAME", showNameHelp, &kNamePage}, {"KEYWORD", showKeywordHelp, &kKeywordPage},
    {"GEO", showGeoHelp, &kGeoPage},
};

TEST(MethodPages, EachPageStandsAtItsRowsInGreenAndWaitsAtRow23) {
  for (const PageCase& c : kMethodPages) {
    SCOPED_TRACE(c.name);
    HelpHarness h;
    // Row 9 is blank on the ITEM and NAME pages, so this text would still show there if the page
    // drew its rows without clearing the screen first.
    h.p.screen.locate(9, 40);
    h.p.screen.print("left over from the screen before");
    // The key is queued before the call because the page does not return until its wait has read
    // one.
    h.console.press("x");
    c.show(h.p);
    // The + builds a new list and leaves the page's table as it was, so the prompt row is checked
    // along with the text and the blank rows between them.
    EXPECT_TRUE(rowsAre(h.p.screen, 1, pageRows(*c.rows + std::vector{kContinueRow})));
    EXPECT_TRUE(test::textIsAllIn(h.p.screen, kNormalColour));
    // The page was on the screen while its wait was waiting.
    EXPECT_EQ(h.console.lastPresented.toText(), h.p.screen.toText());
    EXPECT_TRUE(h.p.state.lastKey.empty());
    EXPECT_EQ(h.console.keysLeft(), 0u);
  }
}

TEST(MethodPages, TheWaitReadsOneKeyAndLeavesATypedAheadOneWaiting) {
  for (const PageCase& c : kMethodPages) {
    SCOPED_TRACE(c.name);
    HelpHarness h;
    // An extended key is read whole; the letter behind it stays for the next reader.
    h.console.typeAhead({keys::kLeft, "q"});
    c.show(h.p);
    EXPECT_TRUE(h.p.state.lastKey.empty());
    // An ASSERT and not an EXPECT, since the next line reads the key that must be there. A failure
    // ends the whole test, so the pages after this one are not tried.
    ASSERT_EQ(h.console.keysLeft(), 1u);
    // The count alone would not tell which key was left; reading it shows that the arrow was taken
    // and the letter kept.
    EXPECT_EQ(h.console.readKeyNoWait(), "q");
  }
}

// The first paragraph of the GEO page goes to the screen as one stream; the rows come from
// the rule that a text which fits a row but not the rest of the current one starts a new row.
TEST(GeoPage, FirstParagraphIsBrokenIntoItsRowsByThePrintRule) {
  // For example, the first two texts are 68 and 69 characters long, 137 together, so the second
  // cannot follow the first on an 80 column row.
  const std::vector<PageRow> paragraph(kGeoPage.begin(), kGeoPage.begin() + 11);
  // Every piece would run past column 80 after the one before it, so none shares a row.
  for (size_t i = 1; i < paragraph.size(); ++i)
    EXPECT_GT(paragraph[i - 1].text.size() + paragraph[i].text.size(), 80u) << i;

  // A bare screen with no page code behind it: nothing calls locate between the prints, so each
  // row break comes from print itself.
  Screen stream;
  stream.clear();
  for (const PageRow& r : paragraph) stream.print(r.text);
  std::vector<std::string> want = pageRows(paragraph);
  // Keeps the list to rows 1 to 11, so that it can also be held against the real page below, where
  // a second paragraph starts at row 13.
  want.resize(11);
  EXPECT_TRUE(rowsAre(stream, 1, want));
  EXPECT_EQ(stream.row(), 11);
  // The cursor rests just after the last character: the closing text has 67, so column 68.
  EXPECT_EQ(stream.column(), static_cast<int>(paragraph.back().text.size()) + 1);

  HelpHarness h;
  h.console.press("x");
  showGeoHelp(h.p);
  EXPECT_TRUE(rowsAre(h.p.screen, 1, want));
}

// The first 17 lines are checked by shape only, not by wording. Of the two keys typed ahead the
// wait takes F3, which opens no other page, and F10 is the one still counted at the end.
TEST(AuthorPage, SeventeenLinesTwoAddressRowsAMailRowAndTheReturnWait) {
  HelpHarness h;
  h.console.typeAhead({keys::F(3), keys::F(10)});
  showAuthorPage(h.p);
  const Screen& s = h.p.screen;
  for (int r = 1; r <= 17; ++r) {
    SCOPED_TRACE(r);
    EXPECT_NE(s.at(r, 1).ch, ' ');   // a line of its own, starting at the margin
    EXPECT_EQ(s.at(r, 80).ch, ' ');  // and short enough not to have run into the next row
  }
  // The address and mail texts come from named constants, so a change to them needs no edit here;
  // what is pinned is their place, with row 20 blank between them.
  std::vector<std::string> contact = pageRows({{18, 15, std::string(kAuthorAddress[0])},
                                               {19, 15, std::string(kAuthorAddress[1])},
                                               {21, 15, std::string(kAuthorMail)},
                                               kReturnRow});
  // Element 0 of the list is row 1, so dropping 17 elements makes row 18 the first, matching the
  // start row given to rowsAre.
  contact.erase(contact.begin(), contact.begin() + 17);
  EXPECT_TRUE(rowsAre(s, 18, contact));
  EXPECT_TRUE(test::textIsAllIn(s, kNormalColour));
  EXPECT_TRUE(h.p.state.lastKey.empty());
  EXPECT_EQ(h.console.keysLeft(), 1u);
}

}  // namespace
}  // namespace kvmr
