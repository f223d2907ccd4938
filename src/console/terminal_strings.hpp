#pragma once
// The strings of a terminal's terminfo entry that the console sends, read once at start. The
// terminal console fills them from the entry; tests fill them by hand, so that what is sent
// can be checked without a terminal.

#include <string>

namespace kvmr {

struct TerminalStrings {
  // With parameters: worked out by `expand`.
  std::string cup, hpa, vpa, ech, setaf, setab;
  std::string cub1, cr, el, clear, sgr0, bold, blink, op;
  std::string smcup, rmcup, rmkx, cnorm, bel, flash, rmam, smam;
  // Switched on while the program runs and off at every ending and suspension: pastes marked
  // as such, mouse clicks reported, the cursor a blinking underline. Empty where the terminal
  // has none of them (or the mouse is not wanted).
  std::string pasteOn, pasteOff, mouseOn, mouseOff, cursorShape, cursorReset;
  // Around a text for the clipboard, in base64 (OSC 52); empty where the terminal takes none.
  std::string copyStart, copyEnd;
  bool autoMargins = false;  // writing the last column moves the cursor on
  bool eatsNewline = false;  // ... but only with the next character
  // Erased cells take the current background (bce); without it they take the terminal's own.
  bool backColourErase = false;
  int colours = 0;  // 16, 8 or 0 (none, or not wanted)

  // A capability with its parameters filled in ("" when it cannot be).
  std::string (*expand)(const std::string& capability, int a, int b) = nullptr;
  // The window's size in rows and columns.
  struct WindowSize {
    int rows = 24;
    int cols = 80;
  };

  // Appends a capability that asks for padding ("$<5>") as the terminal is to get it; when
  // not given, the padding is left out.
  void (*padded)(const std::string& capability, std::string& out) = nullptr;
};

// The window's size in rows and columns.
struct WindowSize {
  int rows = 24;
  int cols = 80;
};

// Appends a capability to `out`: as it is, or through `padded` when it asks for padding.
void appendCapability(const TerminalStrings& strings, const std::string& capability,
                      std::string& out);

}  // namespace kvmr
