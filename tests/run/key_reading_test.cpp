// The key loops' reading of keys: an Esc and a digit are a function key, a function key takes
// the key typed ahead with it, every other key counts by itself.
#include "run/key_reading.hpp"

#include <gtest/gtest.h>

#include "console/console.hpp"
#include "run/program.hpp"
#include "support/fixtures.hpp"
#include "support/key_texts.hpp"

namespace kvmr {
namespace {

using test::Keys;
using test::show;

const std::string kEsc = keys::kEsc;

// The key loops read keys with readKey: there an Esc and the key after it count as one.
struct LoopCase {
  std::vector<std::vector<std::string>> presses;  // each inner list arrives at once
  std::string lastKey;
};

TEST(KeyLoops, EscAndADigitGiveAFunctionKey) {
  const std::vector<LoopCase> cases = {
      {{{kEsc}, {"1"}}, keys::F(1)},  // Esc, then 1 a moment later
      {{{kEsc, "5"}}, keys::F(5)},    // both at once, as Alt-5 sends them
      {{{kEsc}, {"0"}}, keys::F(10)},
      {{{kEsc}, {"9"}}, keys::F(9)},
      {{{kEsc}, {keys::F(3)}}, keys::F(3)},  // a stray Esc does not eat a function key
      {{{kEsc}, {"a"}}, "a"},
      {{{kEsc}, {kEsc}}, kEsc},
      {{{kEsc, "1", "2"}}, keys::F(1) + "2"},  // typed ahead: joined, matching nothing
      {{{"1"}}, "1"},
      {{{keys::F(2)}}, keys::F(2)},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    test::Harness h(dir.str());
    for (const auto& batch : c.presses) h.console.typeAhead(batch);
    EXPECT_EQ(show({keyText(readKey(h.p()))}), show({c.lastKey})) << show(c.presses.front());
    EXPECT_EQ(h.console.keysLeft(), 0u);
  }
}

// Keys that arrive together: a function key takes the key typed after it (and the pair
// matches nothing), every other key is read by itself, the next left for the next read.
TEST(KeyLoops, OnlyAFunctionKeyTakesTheKeyTypedAheadWithIt) {
  const std::string kDown = keys::kDown, F3 = keys::F(3);
  const std::vector<LoopCase> cases = {
      {{{kDown, kDown}}, kDown + "|" + kDown},
      {{{kDown, kDown, kDown, kDown, kDown}},
       kDown + "|" + kDown + "|" + kDown + "|" + kDown + "|" + kDown},
      {{{"q", "x"}}, "q|x"},
      {{{"/", "a", keys::kEnter}}, "/|a|" + keys::kEnter},
      {{{kDown, F3}}, kDown + "|" + F3},
      {{{F3, kDown}}, F3 + kDown},
      {{{F3, F3, kDown}}, F3 + F3 + "|" + kDown},
      {{{kEsc, "3", "q"}}, F3 + "q"},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    test::Harness h(dir.str());
    for (const auto& batch : c.presses) h.console.typeAhead(batch);
    std::string got;
    while (h.console.keysLeft() > 0) {
      got += (got.empty() ? "" : "|") + keyText(readKey(h.p()));
    }
    EXPECT_EQ(show({got}), show({c.lastKey})) << show(c.presses.front());
  }
}

// An Esc leads in a function key only for a second: a digit typed later is a digit, in the
// key loops (readKey) and in the waits for any key (readOneKey) alike.
struct TimedCase {
  const char* what;
  int nextAfterMs;   // when the key after the Esc comes
  std::string next;  // that key
  Keys loopKeys;     // what readKey gives, call after call, until the keys are used
  size_t leftAfterOneWait;
};

TEST(KeyLoops, EscLeadsInAFunctionKeyForOneSecond) {
  const TimedCase cases[] = {
      {"at once", 0, "1", {keys::F(1)}, 0},
      {"just within the second", 1000, "0", {keys::F(10)}, 0},
      {"just too late", 1001, "1", {kEsc, "1"}, 1},
      {"a minute later", 60000, "5", {kEsc, "5"}, 1},
      {"another key within it", 300, "a", {"a"}, 0},
      {"a function key later", 2000, keys::F(3), {kEsc, keys::F(3)}, 1},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    test::Harness loop(dir.str());
    loop.console.press(kEsc);
    loop.console.pressAfter(c.nextAfterMs, c.next);
    Keys got;
    while (loop.console.keysLeft() > 0) {
      got.push_back(keyText(readKey(loop.p())));
    }
    EXPECT_EQ(show(got), show(c.loopKeys)) << c.what;
    EXPECT_EQ(loop.console.elapsedMs, c.nextAfterMs) << c.what;

    test::Harness wait(dir.str());
    wait.console.press(kEsc);
    wait.console.pressAfter(c.nextAfterMs, c.next);
    waitToContinue(wait.p());
    EXPECT_EQ(wait.console.keysLeft(), c.leftAfterOneWait) << c.what;
  }
}

// Typed ahead, a key after the Esc is within the second: the two are the one key a wait for
// any key takes, and a further key stays for the next reader.
TEST(KeyLoops, TheSingleKeyWaitsTakeEscAndADigitAsOneKey) {
  test::TempDir dir;
  test::Harness h(dir.str());
  h.console.typeAhead({kEsc, "1", "2"});
  waitToContinue(h.p());
  EXPECT_EQ(h.console.keysLeft(), 1u);
  EXPECT_EQ(h.console.elapsedMs, 0);
}

}  // namespace
}  // namespace kvmr
