#pragma once
// What the end-to-end tests in C++ share: the edition they browse, and the skips that say
// why a test cannot run here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

// The modes the browser switches on while it runs (pastes marked, mouse reports, the cursor's
// shape) that the terminal's output leaves on: each named where its last switching on is not
// followed by its switching off. Empty when all are off again.
inline std::string modesLeftOn(const std::string& output) {
  struct Mode {
    const char* name;
    std::vector<std::string> on, off;
  };
  const Mode modes[] = {
      {"bracketed paste", {"\x1b[?2004h"}, {"\x1b[?2004l"}},
      {"mouse reports", {"\x1b[?1000h"}, {"\x1b[?1000l"}},
      {"SGR mouse reports", {"\x1b[?1006h"}, {"\x1b[?1006l"}},
      {"the cursor's shape", {"\x1b[3 q"}, {"\x1b[0 q", "\x1b[2 q", "\x1b[ q"}},
  };
  std::string left;
  for (const Mode& m : modes) {
    size_t lastOn = std::string::npos, lastOff = std::string::npos;
    for (const auto& on : m.on)
      if (const size_t at = output.rfind(on); at != std::string::npos)
        lastOn = lastOn == std::string::npos ? at : std::max(lastOn, at);
    for (const auto& off : m.off)
      if (const size_t at = output.rfind(off); at != std::string::npos)
        lastOff = lastOff == std::string::npos ? at : std::max(lastOff, at);
    if (lastOn != std::string::npos && (lastOff == std::string::npos || lastOff < lastOn))
      left += std::string(left.empty() ? "" : ", ") + m.name;
  }
  return left.empty() ? "" : "left on: " + left;
}

}  // namespace kvmr::e2e
