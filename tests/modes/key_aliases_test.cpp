// The keys of today's terminals that stand for function keys: in every mode each one does
// exactly what its function key does there; in the main loop only q counts, and ends the
// program; in the find prompt they are what they always were.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "modes/geo_mode.hpp"
#include "modes/item_mode.hpp"
#include "modes/keyword_mode.hpp"
#include "modes/main_screen.hpp"
#include "modes/name_mode.hpp"
#include "run/edition_reading.hpp"
#include "run/program.hpp"
#include "screen/layout.hpp"
#include "shell/shell.hpp"
#include "store/store.hpp"
#include "support/fixtures.hpp"
#include "text/cp437.hpp"

namespace kvmr {
namespace {

struct Alias {
  std::string key;
  int functionKey;
};
const Alias kAliases[] = {{keys::kHome, 2},
                          {keys::kDown, 3},
                          {keys::kUp, 4},
                          {keys::kEnd, 5},
                          {keys::kPgDn, 7},
                          {keys::kPgUp, 8},
                          {"q", 10},
                          // the mouse wheel, which has no key of its own
                          {keys::kWheelDown, 3},
                          {keys::kWheelUp, 4}};

struct Mode {
  const char* name;
  void (*run)(Program&);
  int BrowseState::*cursor;
  int start;        // a cursor from which every move moves
  int standsStill;  // but this function key, which never moves on the sample edition
};
const Mode kModes[] = {
    {"ITEM", runItemMode, &BrowseState::requestedItem, 300, 0},
    {"NAME", runNameMode, &BrowseState::namePosition, 300, 0},
    {"KEYWORD", runKeywordMode, &BrowseState::keywordIndex, 40, 8},  // 81 keywords: no skip of 100
    {"GEO", runGeoMode, &BrowseState::geoIndex, 29, 0},  // "NY": a state with states after it
};

// What one key did in a mode on the sample edition: every screen shown, the cursors left,
// and the keys the mode did not take.
struct Outcome {
  std::vector<std::string> screens;
  int requestedItem, namePosition, keywordIndex, geoIndex;
  size_t keysLeft;
  int beeps;
  bool operator==(const Outcome&) const = default;
};

Outcome press(const Mode& mode, const std::string& key) {
  test::Harness h(test::sampleEditionDir());
  Program& p = h.p();
  openDatabase(p);
  p.screen.setColour(kNormalColour);
  p.state.*mode.cursor = mode.start;
  drawMainScreen(p);
  h.console.keepScreens = true;
  h.console.press({key, keys::F(10)});
  mode.run(p);
  const BrowseState& s = p.state;
  return {h.console.screens, s.requestedItem,      s.namePosition, s.keywordIndex,
          s.geoIndex,        h.console.keysLeft(), h.console.beeps};
}

class Aliases : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(test::sampleEditionDir() + "/KVMR.RP"))
      GTEST_SKIP() << "no sample edition";
  }
};

TEST_F(Aliases, EachActsAsItsFunctionKeyInEveryMode) {
  for (const Mode& mode : kModes) {
    for (const Alias& alias : kAliases) {
      SCOPED_TRACE(std::string(mode.name) + " F" + std::to_string(alias.functionKey));
      const Outcome byAlias = press(mode, alias.key);
      EXPECT_TRUE(byAlias == press(mode, keys::F(alias.functionKey)));
      // Not two keys that both do nothing: the moves move, and q leaves before the F10.
      if (alias.functionKey == 10) {
        EXPECT_EQ(byAlias.keysLeft, 1u);
      } else if (alias.functionKey != mode.standsStill) {
        const int moved = mode.cursor == &BrowseState::requestedItem  ? byAlias.requestedItem
                          : mode.cursor == &BrowseState::namePosition ? byAlias.namePosition
                          : mode.cursor == &BrowseState::keywordIndex ? byAlias.keywordIndex
                                                                      : byAlias.geoIndex;
        EXPECT_NE(moved, mode.start);
      }
    }
  }
}

// The ITEM box's lines as the screen shows them, blanks at the end taken away.
std::vector<std::string> itemBoxShown(const Screen& screen) {
  std::vector<std::string> lines;
  for (int row = kLayout.itemBoxRow; row < kLayout.itemBoxRow + kLayout.itemBoxLines; ++row) {
    std::string line;
    for (int c = kLayout.boxTextColumn; c < kLayout.boxTextColumn + kLayout.boxTextWidth; ++c)
      line += cp437ToUtf8(screen.at(row, c).ch);
    lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
  }
  return lines;
}

// Copied text as the ITEM box would show it: its first lines, each cut to the box's width.
std::vector<std::string> asTheBoxShows(const std::string& copied) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < copied.size() && lines.size() < 11;) {
    const size_t end = copied.find('\n', at);
    std::string line;
    size_t characters = 0;
    for (size_t i = at; i < end && characters < 44; ++characters)
      i += decodeUtf8(std::string_view(copied).substr(i, end - i)).length,
          line = copied.substr(at, i - at);
    lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    at = end + 1;
  }
  lines.resize(11);
  return lines;
}

// y in a mode puts the item the ITEM box shows on the clipboard: every line, as the screen
// shows its characters, one line end after each; the screen and the cursors stay. The box
// shows what the last move drew there, also where a read for another box came after it: the
// main screen reads the NAME box's item after the ITEM box's, so right after F2 from the main
// menu (or Home on item 1, which does not move) the item read last is the NAME box's.
TEST_F(Aliases, YCopiesTheShownItemInEveryModeAndChangesNothingElse) {
  for (const Mode& mode : kModes) {
    struct Before {
      int start;
      std::vector<std::string> keys;
    } befores[] = {{mode.start, {keys::F(3)}}, {mode.start, {}}, {1, {keys::kHome}}};
    for (const Before& before : befores) {
      SCOPED_TRACE(std::string(mode.name) + " from " + std::to_string(before.start) + " after " +
                   (before.keys.empty() ? "no key" : before.keys[0]));
      test::Harness h(test::sampleEditionDir());
      Program& p = h.p();
      openDatabase(p);
      p.state.*mode.cursor = before.start;
      drawMainScreen(p);
      h.console.keepScreens = true;
      for (const std::string& key : before.keys) h.console.press(key);
      h.console.press({"y", keys::F(10)});
      mode.run(p);
      ASSERT_EQ(h.console.copies.size(), 1u);
      const std::string& copied = h.console.copies[0];
      EXPECT_EQ(asTheBoxShows(copied), itemBoxShown(p.screen)) << copied;
      EXPECT_NE(copied.find('\n'), copied.size() - 1) << "more than one line: " << copied;
      EXPECT_EQ(copied.back(), '\n');
      const auto& screens = h.console.screens;
      ASSERT_GE(screens.size(), 2u);
      EXPECT_EQ(screens[screens.size() - 1], screens[screens.size() - 2]);
    }
  }
}

TEST_F(Aliases, AtTheFindPromptTheyAreWhatTheyWere) {
  test::Harness h(test::sampleEditionDir());
  Program& p = h.p();
  openDatabase(p);
  drawMainScreen(p);
  // q and n are letters of the text, Up and Home are ignored; the mode goes on after it.
  h.console.press({keys::F(6), "s", keys::kUp, "q", keys::kHome, "u", keys::kEnter});
  h.console.press({keys::F(10)});
  runNameMode(p);
  EXPECT_EQ(h.console.keysLeft(), 0u);
  const int shown = p.state.namePosition;
  findName(p, "SQU");
  EXPECT_EQ(p.state.namePosition, shown);
}

TEST_F(Aliases, QEndsTheProgramInTheMainLoopAndTheArrowsDoNothingThere) {
  test::Harness h(test::sampleEditionDir());
  Program& p = h.p();
  openDatabase(p);
  drawMainScreen(p);
  h.console.keepScreens = true;
  h.console.press({keys::kHome, keys::kDown, keys::kUp, keys::kEnd, keys::kPgDn, keys::kPgUp,
                   keys::kWheelDown, keys::kWheelUp, "y"});
  h.console.press("q");
  mainLoop(p);
  EXPECT_EQ(h.console.keysLeft(), 0u);
  EXPECT_EQ(h.console.beeps, 1);  // the shutdown's
  EXPECT_FALSE(p.store.files.isOpen());
  ASSERT_EQ(h.console.screens.size(), 11u);  // at each of the ten waits, and at the beep
  for (size_t i = 1; i < 10; ++i) EXPECT_EQ(h.console.screens[i], h.console.screens[0]);
  EXPECT_TRUE(h.console.copies.empty());
}

}  // namespace
}  // namespace kvmr
