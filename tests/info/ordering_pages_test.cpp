// The three information pages of the help menu, checked whole against their golden screens.
#include "info/ordering_pages.hpp"

#include <gtest/gtest.h>

#include "info/maker.hpp"
#include "support/pages.hpp"
#include "support/snapshot.hpp"

namespace kvmr {
namespace {

using test::HelpHarness;
using test::rowsAre;
using test::showsGolden;

TEST(InformationPages, EachPageStandsAtItsRowsInGreenAndReadsOneKey) {
  struct Case {
    const char* name;
    void (*show)(Program&);
  } cases[] = {
      {"ordering_page", showOrderingPage},
      {"other_databases_page", showOtherDatabasesPage},
      {"your_database_page", showYourDatabasePage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HelpHarness h;
    h.p.screen.locate(12, 40);
    h.p.screen.print("left over from the menu");
    h.console.typeAhead({keys::F(10), "n"});
    c.show(h.p);
    EXPECT_TRUE(showsGolden(h.p.screen, c.name));
    EXPECT_TRUE(test::textIsAllIn(h.p.screen, kNormalColour));
    EXPECT_EQ(h.console.keysLeft(), 1u);
  }
}

TEST(InformationPages, OrderingPageShowsTheNameAndDateAsTheyAre) {
  HelpHarness h;
  h.p.state.databaseName = "ZQ";
  h.p.state.creationDateText = "May 1, 1999";
  h.console.press("x");
  showOrderingPage(h.p);
  std::vector<std::string> rows = test::goldenRows("ordering_page");
  rows[1] = "This database, ZQ, was created May 1, 1999.";
  EXPECT_TRUE(rowsAre(h.p.screen, 1, rows));
}

// The six titles are ours to choose: the golden page names them, so a change is deliberate.
TEST(InformationPages, OtherDatabasesAreShortCodesPaddedToNineThenATitle) {
  const std::vector<std::string> page = test::goldenRows("other_databases_page");
  bool thisOne = false;
  for (int row = 3; row <= 8; ++row) {
    SCOPED_TRACE(row);
    const std::string& line = page[static_cast<size_t>(row - 1)];
    ASSERT_GT(line.size(), 24u);
    EXPECT_EQ(line.substr(0, 14), std::string(14, ' '));  // from column 15
    const std::string code = line.substr(14, 9);
    const size_t end = code.find(' ');
    ASSERT_NE(end, std::string::npos);
    EXPECT_GT(end, 0u);
    EXPECT_EQ(code.find_first_not_of(' ', end), std::string::npos);  // blanks up to 9
    EXPECT_NE(line[23], ' ');
    EXPECT_LE(line.size(), 80u);
    if (code.substr(0, end) == "KVMR") thisOne = true;
  }
  EXPECT_TRUE(thisOne);
}

// The contact details are invented: a 555 fax number and mail at a reserved example domain.
// Each line must also fit after column 29, where the age notices print the address.
TEST(MakerContact, IsFictionalAndFitsEveryPlaceItIsPrinted) {
  EXPECT_NE(kMakerFax.find(" 555-"), std::string_view::npos);
  for (std::string_view mail : {kMakerMail, kAuthorMail}) {
    const bool reserved = mail.ends_with("example.com") || mail.ends_with("example.org");
    EXPECT_TRUE(reserved) << mail;
  }
  for (std::string_view line : kMakerAddress) EXPECT_LE(28 + line.size(), 80u) << line;
  for (std::string_view line : {kMakerFax, kMakerMail, kAuthorAddress[0], kAuthorAddress[1]})
    EXPECT_LE(14 + line.size(), 80u) << line;
}

}  // namespace
}  // namespace kvmr
