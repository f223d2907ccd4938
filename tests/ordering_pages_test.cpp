// The three information pages of the help menu, checked whole against their row tables.
#include <gtest/gtest.h>

#include "info/info.hpp"
#include "info/maker.hpp"
#include "support/page_table.hpp"
#include "support/snapshot.hpp"

namespace kvmr {
namespace {

using test::HelpHarness;
using test::kContinueRow;
using test::PageRow;
using test::pageRows;
using test::rowsAre;

// The maker's block as these pages give it: name, three address lines, a blank row, the fax
// line, a blank row, the mail line, all at column 15.
std::vector<PageRow> makerBlock(int row) {
  // The block covers eight rows, row to row + 7, so callers must leave that many free: from 6 it
  // ends at 13, from 13 at 20 and from 10 at 17.
  return {{row, 15, "Marrowind Software"},
          {row + 1, 15, std::string(kMakerAddress[0])},
          {row + 2, 15, std::string(kMakerAddress[1])},
          {row + 3, 15, std::string(kMakerAddress[2])},
          {row + 5, 15, std::string(kMakerFax)},
          {row + 7, 15, std::string(kMakerMail)}};
}

// Only row 2 depends on the arguments. The block is joined on after row 20 though it stands at
// rows 6 to 13, so it is each entry's row number that places it, not its order in the list.
std::vector<PageRow> orderingPage(const std::string& name, const std::string& created) {
  return std::vector<PageRow>{
             {2, 1, "This database, " + name + ", was created " + created + "."},
             {4, 1, "You can order the latest version from:"},
             {15, 1, "for $29.95, with a check, Money Order, COD, or credit card."},
             {17, 1, "Registered users can get an update for $10."},
             {19, 1, "Or, as a registered user, you can get 6 updates, one every"},
             {20, 1, "two months, for $48 ($8 each)."},
         } +
         makerBlock(6) + std::vector{kContinueRow};
}

// The six titles are ours to choose; the test names them so that a change is deliberate.
const std::vector<PageRow> kOtherDatabasesList = {
    {3, 15, "KVMR     The Thessalvornikan Database"},
    {4, 15, "SPRD     Small Press Review Directory"},
    {5, 15, "FANZ     Fanzines & Amateur Press Associations"},
    {6, 15, "GAMR     Games, Gamers & Game Publishers"},
    {7, 15, "BKSL     Booksellers & Mail-Order Dealers"},
    {8, 15, "CONV     Conventions & Gatherings Calendar"},
};

// Built from kOtherDatabasesList when the program starts, so that list must stay defined above
// this one: constants in one source file are initialised from top to bottom.
const std::vector<PageRow> kOtherDatabasesPage =
    std::vector<PageRow>{
        {1, 1, "Marrowind Software produces the following (and other) databases:"},
        {10, 1, "Send $2 for a DEMO disk of any of the above, $4 for two disks,"},
        {11, 1, "$6 for three disks, etc, to:"},
    } +
    kOtherDatabasesList + makerBlock(13) + std::vector{kContinueRow};

const std::vector<PageRow> kYourDatabasePage =
    std::vector<PageRow>{
        {1, 1, "You may have a database of names & addresses, and various other"},
        {2, 1, "pieces of information, that you've been meaning to automate or"},
        {3, 1, "computerize."},
        {5, 1, "If so, send Marrowind Software a sample of what you have and get"},
        {6, 1, "back a disk demonstrating just how easy it is!"},
        {8, 1, "Send your information, in some sort of readable form, to:"},
    } +
    makerBlock(10) + std::vector{kContinueRow};

TEST(InformationPages, EachPageStandsAtItsRowsInGreenAndReadsOneKey) {
  // These must equal the name and date a new HelpHarness holds, since this test sets neither.
  const std::vector<PageRow> ordering = orderingPage("KVMR", "October 31, 1992");
  struct Case {
    const char* name;
    void (*show)(Program&);
    const std::vector<PageRow>* rows;
  } cases[] = {
      {"ordering", showOrderingPage, &ordering},
      {"other databases", showOtherDatabasesPage, &kOtherDatabasesPage},
      {"your database", showYourDatabasePage, &kYourDatabasePage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new harness for each page, so no text or queued key passes from one case to the next.
    HelpHarness h;
    // Row 12 is blank on the first two pages and holds an address line, starting at column 15, on
    // the third. A page that did not clear the screen first would keep this text and fail the row
    // check.
    h.p.screen.locate(12, 40);
    h.p.screen.print("left over from the menu");
    // Two keys wait but a page may take only one: F10 goes and "n" must remain, which is the 1
    // expected of keysLeft. The key taken must not stay behind in lastKey either.
    h.console.typeAhead({keys::F(10), "n"});
    c.show(h.p);
    EXPECT_TRUE(rowsAre(h.p.screen, 1, pageRows(*c.rows)));
    EXPECT_TRUE(test::textIsAllIn(h.p.screen, kNormalColour));
    EXPECT_TRUE(h.p.state.lastKey.empty());
    EXPECT_EQ(h.console.keysLeft(), 1u);
  }
}

TEST(InformationPages, OrderingPageShowsTheNameAndDateAsTheyAre) {
  HelpHarness h;
  // Both values are set before the page is drawn, and differ from those in the test above, so a
  // page with a fixed name or date would fail. The date is plain text and must appear letter for
  // letter.
  h.p.state.databaseName = "ZQ";
  h.p.state.creationDateText = "May 1, 1999";
  h.console.press("x");
  showOrderingPage(h.p);
  EXPECT_TRUE(rowsAre(h.p.screen, 1, pageRows(orderingPage("ZQ", "May 1, 1999"))));
}

TEST(InformationPages, OtherDatabasesAreShortCodesPaddedToNineThenATitle) {
  bool thisOne = false;
  for (const PageRow& r : kOtherDatabasesList) {
    SCOPED_TRACE(r.text);
    // For the KVMR row this is "KVMR" and five blanks: end is 4, only blanks follow it, and the
    // title begins at index 9.
    const std::string code = r.text.substr(0, 9);
    const size_t end = code.find(' ');
    // An ASSERT, because the checks below use end as an index; a code with no blank ends the whole
    // test here.
    ASSERT_NE(end, std::string::npos);
    EXPECT_GT(end, 0u);
    EXPECT_EQ(code.find_first_not_of(' ', end), std::string::npos);  // blanks up to 9
    EXPECT_NE(r.text[9], ' ');
    // Columns count from 1, so a text at column 15 has 14 columns before it and may be at most 66
    // characters long.
    EXPECT_LE(r.column - 1 + static_cast<int>(r.text.size()), 80);
    if (code.substr(0, end) == "KVMR") thisOne = true;
  }
  // The list must also name the database this browser belongs to.
  EXPECT_TRUE(thisOne);
}

// The contact details are invented: a 555 fax number and mail at a reserved example domain.
// Each line must also fit after column 29, where the age notices print the address.
TEST(MakerContact, IsFictionalAndFitsEveryPlaceItIsPrinted) {
  // The leading blank makes 555 a group of its own, not the tail of a longer number.
  EXPECT_NE(kMakerFax.find(" 555-"), std::string_view::npos);
  for (std::string_view mail : {kMakerMail, kAuthorMail}) {
    const bool reserved = mail.ends_with("example.com") || mail.ends_with("example.org");
    EXPECT_TRUE(reserved) << mail;
  }
  // Starting at column 29 leaves 80 - 28 = 52 characters for an address line.
  for (std::string_view line : kMakerAddress) EXPECT_LE(28 + line.size(), 80u) << line;
  // These are measured from column 15, where makerBlock puts the fax and mail lines, so 66
  // characters fit.
  for (std::string_view line : {kMakerFax, kMakerMail, kAuthorAddress[0], kAuthorAddress[1]})
    EXPECT_LE(14 + line.size(), 80u) << line;
}

}  // namespace
}  // namespace kvmr
