/*
 * Builds a fresh harness over the sample edition for each test; the accessors reach through that
 * harness, so they are valid only after SetUp has created it.
 */
#pragma once
// A test on the committed sample edition, opened and on its main screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "modes/main_screen.hpp"
#include "run/edition_reading.hpp"
#include "run/program.hpp"
#include "screen/primitives.hpp"
#include "support/fixtures.hpp"

namespace kvmr::test {

class SampleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping returns with harness still null, and gtest then leaves out the test body; a derived
    // SetUp must check IsSkipped() before using p().
    if (!std::filesystem::exists(sampleEditionDir() + "/KVMR.RP"))
      GTEST_SKIP() << "no sample edition";
    harness = std::make_unique<Harness>(sampleEditionDir());
    openDatabase(p());
    p().screen.setColour(kNormalColour);
    drawMainScreen(p());
  }
  Program& p() { return harness->p(); }
  ScriptedConsole& console() { return harness->console; }
  BrowseState& s() { return p().state; }
  std::unique_ptr<Harness> harness;
};

}  // namespace kvmr::test
