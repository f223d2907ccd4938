// The boxes of the main screen as drawn from the browsing cursors.
#include <gtest/gtest.h>

#include "modes/main_screen.hpp"
#include "shell/shell.hpp"
#include "support/browse_fixture.hpp"
#include "support/snapshot.hpp"

namespace kvmr {
namespace {

using test::Browse;
using test::EditionPlan;

EditionPlan fullEdition() {
  EditionPlan plan;
  plan.items = test::numberedItems(545);
  for (int p = 1; p <= 545; ++p) plan.nameOrder.push_back(546 - p);
  plan.kp = test::editionKeywordPointers();
  plan.tables.keywordRows = test::editionKeywordRows();
  plan.tables.geoRows = test::editionGeoRows();
  plan.tables.namePrefixRows = {R"("IT",1)"};
  return plan;
}

TEST(MainScreenBoxes, AfterOpening) {
  Browse b(fullEdition());
  EXPECT_TRUE(test::showsGolden(test::withoutBoxContents(b.screen()), "main_screen"));
  EXPECT_EQ(test::itemBox(b.screen()), (std::vector<std::string>{"ITEM 1", "LINE TWO OF 1", "", "",
                                                                 "", "", "", "", "", "", ""}));
  EXPECT_EQ(test::boxText(b.screen(), 16), "ITEM 545");
  EXPECT_EQ(test::boxText(b.screen(), 19), "-1" + std::string(38, ' ') + "3");
  EXPECT_EQ(test::boxText(b.screen(), 22), "MA" + std::string(38, ' ') + "19");
  // The last reader to set currentItem is the GEO box's row.
  EXPECT_EQ(b.state().currentItem, 1);
  EXPECT_EQ(b.state().keywordListCount, 3);
}

TEST(MainScreenBoxes, DrawnAgainFromTheCursors) {
  Browse b(fullEdition());
  b.state().requestedItem = 200;
  b.state().namePosition = 3;
  b.state().keywordIndex = 38;  // GAMES
  b.state().geoIndex = 29;      // NY
  b.state().keywordListPosition = 2;
  drawMainScreen(b.p());
  // The ITEM box shows the requested item, not the one whose name is shown.
  EXPECT_EQ(test::boxText(b.screen(), 3), "ITEM 200");
  EXPECT_EQ(test::boxText(b.screen(), 16), "ITEM 543");
  EXPECT_EQ(test::boxText(b.screen(), 19), "GAMES                                   2");
  EXPECT_EQ(test::boxText(b.screen(), 22), "NY                                      118");
  EXPECT_EQ(b.state().keywordListPosition, 1);  // the list is built again
  EXPECT_EQ(b.state().currentItem, 44);
}

}  // namespace
}  // namespace kvmr
