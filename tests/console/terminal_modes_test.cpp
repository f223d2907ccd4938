#include "console/terminal_modes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvmr {
namespace {

// A terminal type without an entry here borrows its family's: the best first, none where no
// family fits.
TEST(StandInTerminals, ByTheFamilyOfTheName) {
  using List = std::vector<std::string>;
  const struct {
    const char* term;
    List standIns;
  } cases[] = {
      {"xterm-kitty", {"xterm-256color", "xterm"}},
      {"xterm-ghostty", {"xterm-256color", "xterm"}},
      {"foot-256color", {"xterm-256color", "xterm"}},
      {"screen.xterm-256color", {"screen-256color", "screen"}},
      {"screen.foo", {"screen"}},
      {"tmux-direct", {"tmux-256color", "screen-256color", "tmux", "screen"}},
      {"tmux-foo", {"tmux", "screen"}},
      {"foot", {}},
      {"wezterm", {}},
      {"xterm", {}},  // no family beyond itself: an entry of its own or nothing
      {"\x1b]0;PWNED\x07", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(standInTerminals(c.term), c.standIns) << c.term;
}

TerminalStrings withModes() {
  TerminalStrings s;
  s.smcup = "<smcup>";
  s.rmcup = "<rmcup>";
  s.sgr0 = "<sgr0>";
  s.cnorm = "<cnorm>";
  s.rmkx = "<rmkx>";
  s.el = "<el>";
  s.op = "<op>";
  s.colours = 8;
  s.cup = "<cup>";
  s.expand = [](const std::string&, int a, int b) {
    return "<cup " + std::to_string(a) + " " + std::to_string(b) + ">";
  };
  s.pasteOn = "<paste on>";
  s.pasteOff = "<paste off>";
  s.mouseOn = "<mouse on>";
  s.mouseOff = "<mouse off>";
  s.cursorShape = "<underline>";
  s.cursorReset = "<own cursor>";
  return s;
}

// What is switched on with the full-screen mode is switched off with it, on every way out: the
// end, a suspension (both leaveSequence) and a fault (prepared in advance, without a move).
TEST(TerminalModes, EveryModeOnAtTheStartIsOffAtEveryLeaving) {
  const TerminalStrings s = withModes();
  EXPECT_EQ(enterSequence(s), "<smcup><paste on><mouse on><underline>");
  EXPECT_EQ(leaveSequence(s, {30, 100}),
            "<sgr0><op><cup 29 0><el><own cursor><mouse off><paste off><cnorm><rmkx><rmcup>");
  EXPECT_EQ(faultLeaveSequence(s),
            "<sgr0><op><own cursor><mouse off><paste off><cnorm><rmkx><rmcup>");
  TerminalStrings none = s;
  none.pasteOn = none.pasteOff = none.mouseOn = none.mouseOff = "";
  none.cursorShape = none.cursorReset = "";
  none.colours = 0;
  EXPECT_EQ(enterSequence(none), "<smcup>");
  EXPECT_EQ(faultLeaveSequence(none), "<sgr0><cnorm><rmkx><rmcup>");
}

// The clipboard's text goes in base64 between the terminal's marks, or not at all.
TEST(TerminalModes, TheClipboardTextInBase64) {
  TerminalStrings s;
  EXPECT_EQ(clipboardSequence(s, "text"), "");
  s.copyStart = "<";
  s.copyEnd = ">";
  const struct {
    std::string text, sent;
  } cases[] = {
      {"", "<>"},        {"f", "<Zg==>"},        {"fo", "<Zm8=>"},
      {"foo", "<Zm9v>"}, {"foob", "<Zm9vYg==>"}, {"\xc3\x9c\n\x1b[2J\xff", "<w5wKG1sySv8=>"},
  };
  for (const auto& c : cases) EXPECT_EQ(clipboardSequence(s, c.text), c.sent) << c.text;
}

}  // namespace
}  // namespace kvmr
