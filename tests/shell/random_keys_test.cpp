// Ten thousand random keys on the sample edition with the scripted console: whatever the
// order, every cursor stays within its table whenever the browser waits for a key, no
// run-time error happens on a sound edition, and nothing on disk changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "console/scripted_console.hpp"
#include "run/program.hpp"
#include "shell/shell.hpp"
#include "store/errors.hpp"
#include "support/fixtures.hpp"

namespace kvmr {
namespace {

// The keys a user can press: every function key, letters, digits, Enter, Backspace, Esc and
// the cursor keys, the function keys weighted up so that the modes are entered and left
// often. Now and then two arrive at once, as when typed ahead.
class RandomKeys {
 public:
  explicit RandomKeys(unsigned seed) : random_(seed) {
    for (int n = 1; n <= 10; ++n)
      for (int w = 0; w < 6; ++w) pool_.push_back(keys::F(n));
    for (char c = 'a'; c <= 'z'; ++c) pool_.emplace_back(1, c);
    for (char c = 'A'; c <= 'Z'; c += 5) pool_.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c) pool_.emplace_back(1, c);
    for (int w = 0; w < 3; ++w)
      pool_.insert(pool_.end(), {keys::kEnter, keys::kBackspace, keys::kEsc, " "});
    pool_.insert(pool_.end(), {keys::kUp, keys::kDown, keys::kLeft, keys::kRight, keys::kHome,
                               keys::kEnd, keys::kPgUp, keys::kPgDn, keys::kIns, keys::kDel});
  }
  std::string next() {
    return pool_[std::uniform_int_distribution<size_t>(0, pool_.size() - 1)(random_)];
  }
  bool typedAhead() { return std::uniform_int_distribution<int>(0, 19)(random_) == 0; }

 private:
  std::mt19937 random_;
  std::vector<std::string> pool_;
};

// A console that checks the cursors each time the browser waits for a key.
class CheckingConsole : public ScriptedConsole {
 public:
  void waitForKey(const Screen& screen) override {
    if (program && program->state.itemCount > 0) check();
    ++waits;
    ScriptedConsole::waitForKey(screen);
  }

  Program* program = nullptr;
  int waits = 0;
  std::vector<std::string> faults;  // the first few cursors found out of range

 private:
  void expectWithin(const char* name, int value, int high) {
    if ((value < 1 || value > high) && faults.size() < 10)
      faults.push_back(std::string(name) + " = " + std::to_string(value) + " outside 1.." +
                       std::to_string(high) + " at wait " + std::to_string(waits));
  }
  void check() {
    const BrowseState& s = program->state;
    const Tables& t = program->store.tables;
    expectWithin("requestedItem", s.requestedItem, s.itemCount);
    expectWithin("currentItem", s.currentItem, s.itemCount);
    expectWithin("namePosition", s.namePosition, s.itemCount);
    expectWithin("keywordIndex", s.keywordIndex, t.keywordCount());
    expectWithin("keywordListCount", s.keywordListCount, kKeywordItemsCapacity);
    expectWithin("keywordListPosition", s.keywordListPosition, s.keywordListCount);
    expectWithin("geoIndex", s.geoIndex, t.geoEntryCount());
  }
};

struct RunFigures {
  int keys = 0;
  int runs = 0;  // start-ups: F10 in the main loop ends a run, and the next one starts
  int waits = 0;
  int beeps = 0;
};

TEST(RandomKeys, TenThousandKeysKeepEveryCursorInRangeAndChangeNothing) {
  constexpr int kKeys = 10000;
  constexpr unsigned kSeed = 19921031;
  test::TempDir dir;
  std::filesystem::copy(test::sampleEditionDir(), dir.path(),
                        std::filesystem::copy_options::recursive);
  const auto before = test::folderContents(dir.path());

  // The whole script first: each start-up is given what the earlier ones left.
  RandomKeys random(kSeed);
  std::vector<std::vector<std::string>> batches;
  for (int k = 0; k < kKeys;) {
    if (random.typedAhead() && k + 1 < kKeys) {
      batches.push_back({random.next(), random.next()});
      k += 2;
    } else {
      batches.push_back({random.next()});
      ++k;
    }
  }
  RunFigures figures;
  std::vector<std::string> faults;
  size_t nextBatch = 0;
  size_t taken = 0;  // keys of batches[nextBatch] an earlier run used (a run can end inside one)
  while (nextBatch < batches.size() && faults.empty()) {
    CheckingConsole console;
    // Every other start-up is late enough for the three age notices.
    if (figures.runs % 2 == 1) console.clock = LocalTime{1995, 1, 1, 9, 0, 0};
    Program p(console);
    console.program = &p;
    p.databaseDirectory = dir.str();
    size_t scripted = 0;
    for (size_t i = nextBatch; i < batches.size(); ++i) {
      const auto from = batches[i].begin() + static_cast<long>(i == nextBatch ? taken : 0);
      console.typeAhead({from, batches[i].end()});
      scripted += static_cast<size_t>(batches[i].end() - from);
    }
    ++figures.runs;
    try {
      runProgram(p);
    } catch (const ScriptExhausted&) {
    } catch (const RuntimeError& e) {
      faults.push_back(std::string("run-time error: ") + describeRuntimeError(e));
    }
    const size_t used = scripted - console.keysLeft();
    if (used == 0) break;  // no key taken: the runs cannot go on
    figures.keys += static_cast<int>(used);
    for (size_t left = used; left > 0;) {
      const size_t step = std::min(left, batches[nextBatch].size() - taken);
      left -= step;
      taken += step;
      if (taken == batches[nextBatch].size()) {
        ++nextBatch;
        taken = 0;
      }
    }
    figures.waits += console.waits;
    figures.beeps += console.beeps;
    faults.insert(faults.end(), console.faults.begin(), console.faults.end());
  }
  for (const auto& f : faults) ADD_FAILURE() << f;
  EXPECT_EQ(figures.keys, kKeys);
  EXPECT_TRUE(test::folderContents(dir.path()) == before) << "the edition folder changed";
  std::printf("%d keys (seed %u): %d start-ups, %d waits for a key, %d beeps\n", figures.keys,
              kSeed, figures.runs, figures.waits, figures.beeps);
}

}  // namespace
}  // namespace kvmr
