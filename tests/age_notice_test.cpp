// The age notice shown at start-up, before any colour is set.
#include <gtest/gtest.h>

#include "info/info.hpp"
#include "info/maker.hpp"
#include "support/page_table.hpp"
#include "support/snapshot.hpp"

namespace kvmr {
namespace {

using test::kReturnRow;
using test::PageRow;
using test::pageRows;
using test::rowsAre;

TEST(AgeNotice, BeepsThenShowsTheNoticeInTheStartUpColoursAndWaitsAtRow24) {
  const char* ages[] = {",  is now more than 6 months old!", ",  is now more than one year old!",
                        ",  is now more than two years old!"};
  for (const char* age : ages) {
    SCOPED_TRACE(age);
    ScriptedConsole console;
    Program p(console);
    p.screen.locate(7, 35);
    p.screen.print("Thessalvornikan");  // the title block is on the screen before
    console.typeAhead({keys::F(1), "y"});
    showAgeNotice(p, age);
    const std::vector<PageRow> rows = {
        {2, 1, std::string("This database:  KVMR") + age},
        {5, 1, "You can order the latest version from:"},
        {7, 29, "Marrowind Software"},
        {8, 29, std::string(kMakerAddress[0])},
        {9, 29, std::string(kMakerAddress[1])},
        {10, 29, std::string(kMakerAddress[2])},
        {13, 1, "for $29.95, postage paid, by check, money order or COD."},
        kReturnRow};
    EXPECT_TRUE(rowsAre(p.screen, 1, pageRows(rows)));
    EXPECT_TRUE(test::textIsAllIn(p.screen, kStartupColour));
    // The beep comes with the cleared screen, before the key wait.
    EXPECT_EQ(console.events, (std::vector<std::string>{"beep", "wait"}));
    EXPECT_TRUE(p.state.lastKey.empty());
    EXPECT_EQ(console.keysLeft(), 1u);
  }
}

}  // namespace
}  // namespace kvmr
