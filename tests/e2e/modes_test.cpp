// One walk through each browsing mode on the sample edition, with real keys in a real
// terminal: 80x25, xterm-256color, a UTF-8 locale.
#include "e2e/e2e.hpp"

namespace kvmr {
namespace {

using e2e::waitRow;
using test::PtyTerminal;

class Walk : public ::testing::Test {
 protected:
  void SetUp() override {
    KVMR_E2E_SKIP_UNLESS_READY();
    test::PtyOptions options;
    options.args = {"-C", e2e::editionDir()};
    t_ = std::make_unique<PtyTerminal>(test::browserPath(), options);
    ASSERT_TRUE(waitRow(*t_, 19, "F9  Database profile")) << t_->screenText();
  }

  // Waits for the text in the row; the screen goes with the failure.
  void expectRow(int row, const std::string& text) {
    EXPECT_TRUE(waitRow(*t_, row, text)) << "row " << row << " never showed '" << text << "'\n"
                                         << t_->screenText();
  }

  // F6, the text, Enter: the prompt must come and go.
  void findText(const std::string& text) {
    t_->sendKeys({"F6"});
    expectRow(9, "then PRESS the Enter<-- key!");
    t_->send(text);
    t_->sendKeys({"Enter"});
    EXPECT_TRUE(t_->waitUntil([&] { return !e2e::shows(*t_, 9, "then PRESS the Enter"); }))
        << "the find prompt for '" << text << "' did not go away\n"
        << t_->screenText();
  }

  std::unique_ptr<PtyTerminal> t_;
};

TEST_F(Walk, ThroughTheFourModesAndOut) {
  PtyTerminal& t = *t_;
  // The main screen: item 1, the first name, keyword -1 with 3 items, MA with 19.
  expectRow(19, "-1 ");
  expectRow(19, " 3 ");
  expectRow(22, "MA ");
  expectRow(22, " 19 ");

  // ITEM mode.
  t.sendKeys({"F2"});
  expectRow(5, "F2  First Item");
  expectRow(3, "►");
  const std::string first = t.row(3);
  t.sendKeys({"F3"});
  EXPECT_TRUE(t.waitUntil([&] { return t.row(3) != first; }, 5))
      << "F3 did not move to the next item";
  t.sendKeys({"F2"});
  EXPECT_TRUE(t.waitUntil([&] { return t.row(3) == first; }, 5))
      << "F2 did not go back to the first item";
  t.sendKeys({"F10"});
  expectRow(5, "F2  Item");
  t.settle(0.2);
  EXPECT_FALSE(e2e::shows(t, 3, "►")) << t.screenText();

  // NAME mode.
  t.sendKeys({"F3"});
  expectRow(5, "F2  First Name");
  expectRow(16, "►");
  findText("smith");
  expectRow(16, "SMITH/MARY");
  findText("SMO");
  expectRow(16, "SMOKE");
  t.sendKeys({"F10"});
  expectRow(7, "F3  Name");

  // KEYWORD mode.
  t.sendKeys({"F4"});
  expectRow(5, "F2  First Keyword");
  findText("book");
  expectRow(19, "BOOK-CLUB");
  findText("arts");
  expectRow(19, "ART-PR");
  t.sendKeys({"F10"});
  expectRow(9, "F4  Keyword");

  // GEO mode.
  t.sendKeys({"F5"});
  expectRow(5, "F2  First Geo");
  findText("canada");
  expectRow(22, "CANADA");
  findText("cana");
  expectRow(22, "CANADA");
  t.sendKeys({"F3"});
  expectRow(22, "HOLLAND");
  t.sendKeys({"F10"});
  expectRow(11, "F5  Geo (State/SCF/Country)");

  // F10 in the main loop ends the program.
  t.sendKeys({"F10"});
  EXPECT_EQ(t.waitExit(5), 0) << "the program did not end on F10";
}

}  // namespace
}  // namespace kvmr
