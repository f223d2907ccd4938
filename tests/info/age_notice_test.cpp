// The age notice shown at start-up, before any colour is set.
#include "info/age_notice.hpp"

#include <gtest/gtest.h>

#include "support/pages.hpp"
#include "support/snapshot.hpp"

namespace kvmr {
namespace {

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
    std::vector<std::string> rows = test::goldenRows("age_notice");  // the first notice
    rows[1] = std::string("This database:  KVMR") + age;
    EXPECT_TRUE(rowsAre(p.screen, 1, rows));
    EXPECT_TRUE(test::textIsAllIn(p.screen, kStartupColour));
    // The beep comes with the cleared screen, before the key wait.
    EXPECT_EQ(console.events, (std::vector<std::string>{"beep", "wait"}));
    EXPECT_EQ(console.keysLeft(), 1u);
  }
}

}  // namespace
}  // namespace kvmr
