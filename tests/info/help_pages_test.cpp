// The method pages and the author page, each checked whole against its golden screen.
#include "info/help_pages.hpp"

#include <gtest/gtest.h>

#include "support/pages.hpp"
#include "support/snapshot.hpp"

namespace kvmr {
namespace {

using test::HelpHarness;
using test::rowsAre;
using test::showsGolden;

struct PageCase {
  const char* name;
  void (*show)(Program&);
};

const PageCase kMethodPages[] = {
    {"item_help", showItemHelp}, {"item_keys_help", showItemKeysHelp},
    {"name_help", showNameHelp}, {"keyword_help", showKeywordHelp},
    {"geo_help", showGeoHelp},
};

TEST(MethodPages, EachPageStandsAtItsRowsInGreenAndWaitsAtRow23) {
  for (const PageCase& c : kMethodPages) {
    SCOPED_TRACE(c.name);
    HelpHarness h;
    h.p.screen.locate(9, 40);
    h.p.screen.print("left over from the screen before");
    h.console.press("x");
    c.show(h.p);
    EXPECT_TRUE(showsGolden(h.p.screen, c.name));
    EXPECT_TRUE(test::textIsAllIn(h.p.screen, kNormalColour));
    // The page was on the screen while its wait was waiting.
    EXPECT_EQ(h.console.lastPresented.toText(), h.p.screen.toText());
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
    ASSERT_EQ(h.console.keysLeft(), 1u);
    EXPECT_EQ(keyText(h.console.readKeyNoWait()), "q");
  }
}

// The first paragraph of the GEO page goes to the screen as one stream; the rows come from
// the rule that a text which fits a row but not the rest of the current one starts a new row.
TEST(GeoPage, FirstParagraphIsBrokenIntoItsRowsByThePrintRule) {
  std::vector<std::string> paragraph = test::goldenRows("geo_help");
  paragraph.resize(11);
  // Every piece would run past column 80 after the one before it, so none shares a row.
  for (size_t i = 1; i < paragraph.size(); ++i)
    EXPECT_GT(paragraph[i - 1].size() + paragraph[i].size(), 80u) << i;

  Screen stream;
  stream.clear();
  for (const std::string& text : paragraph) stream.print(text);
  EXPECT_TRUE(rowsAre(stream, 1, paragraph));
  EXPECT_EQ(stream.row(), 11);
  EXPECT_EQ(stream.column(), static_cast<int>(paragraph.back().size()) + 1);
}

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
  EXPECT_TRUE(showsGolden(s, "author_page"));
  EXPECT_TRUE(test::textIsAllIn(s, kNormalColour));
  EXPECT_EQ(h.console.keysLeft(), 1u);
}

}  // namespace
}  // namespace kvmr
