// An edition the tool built, with tables of its own and its own date, in the browser the
// build makes, in a real terminal: the tables are not the ones built into it.
#include <sstream>

#include "e2e/e2e.hpp"
#include "run/edition_reading.hpp"
#include "run/program.hpp"
#include "store/expansion.hpp"
#include "store/store.hpp"
#include "support/tool_fixtures.hpp"

namespace kvmr {
namespace {

using test::writeFile;

TEST(OwnEdition, TheShippedBrowserShowsIt) {
  KVMR_E2E_SKIP_WITHOUT_FAKETIME();
  test::TempDir dir;
  writeFile(dir.path() / "items.txt", test::kSmallSource);
  const std::string edition = (dir.path() / "mine").string();
  std::ostringstream o, e;
  ASSERT_EQ(tool::runTool({"build", (dir.path() / "items.txt").string(), "--out", edition, "--date",
                           "1992-12-01"},
                          o, e),
            0)
      << e.str();
  // What it must show first, read through the store as the browser reads it.
  test::Harness model(edition);
  takeCarriedTables(model.p());
  openDatabase(model.p());
  Store& store = model.p().store;
  const std::string first = extractName(readItemText(store, 1));
  const std::string firstByName = extractName(readItemText(store, store.files.readNamePointer(1)));

  test::PtyOptions options;
  options.args = {"-C", edition};
  test::PtyTerminal t(test::browserPath(), options);
  ASSERT_TRUE(t.waitForText(first)) << t.screenText();
  EXPECT_TRUE(t.waitUntil([&] { return t.row(16).find(firstByName) != std::string::npos; }))
      << t.screenText();
  t.send(
      "\x1b"
      "9");  // the profile
  ASSERT_TRUE(t.waitForText("Number of records: 10")) << t.screenText();
  EXPECT_NE(t.screenText().find("December 1, 1992"), std::string::npos) << t.screenText();
  t.send(" ");
  ASSERT_TRUE(t.waitForText(first)) << t.screenText();
  t.send(
      "\x1b"
      "0");
  EXPECT_EQ(t.waitExit(), 0) << t.screenText();
}

}  // namespace
}  // namespace kvmr
