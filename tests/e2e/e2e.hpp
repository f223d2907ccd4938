#pragma once
// What the end-to-end tests in C++ share: the edition they browse, and the skips that say
// why a test cannot run here.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/fixtures.hpp"
#include "support/pty_terminal.hpp"

namespace kvmr::e2e {

// The edition walked through: KVMR_E2E_EDITION names another than the committed sample.
inline std::string editionDir() {
  const char* other = std::getenv("KVMR_E2E_EDITION");
  return other && *other ? std::string(other) : test::sampleEditionDir();
}

// The reason a test that needs the edition and a pinned clock cannot run, or empty.
inline std::string whyNot(bool needsEdition = true) {
  if (!test::fakeTimeAvailable())
    return "libfaketime is not installed (make deps installs faketime)";
  if (needsEdition && !std::filesystem::exists(editionDir() + "/KVMR.RP"))
    return "no edition at " + editionDir() + " yet";
  return "";
}

// Skips the test, saying why, unless the edition is there and the clock can be pinned.
#define KVMR_E2E_SKIP_UNLESS_READY() KVMR_E2E_SKIP_IF_(::kvmr::e2e::whyNot(true))
// Skips the test, saying why, unless the clock can be pinned.
#define KVMR_E2E_SKIP_WITHOUT_FAKETIME() KVMR_E2E_SKIP_IF_(::kvmr::e2e::whyNot(false))
#define KVMR_E2E_SKIP_IF_(why)                         \
  if (const std::string why_ = (why); !why_.empty()) { \
    GTEST_SKIP() << why_;                              \
  } else                                               \
    static_cast<void>(0)

// Whether row `row` (0: any row) shows the text.
inline bool shows(const test::PtyTerminal& t, int row, const std::string& text) {
  return (row == 0 ? t.screenText() : t.row(row)).find(text) != std::string::npos;
}

inline bool waitRow(test::PtyTerminal& t, int row, const std::string& text, double seconds = 10) {
  return t.waitUntil([&] { return shows(t, row, text); }, seconds);
}

}  // namespace kvmr::e2e
