#pragma once
// The terminal's modes while the browser runs: its line settings (termios), the full-screen
// mode and the rest that is switched on at the start and off again at every ending,
// suspension and fault; and what the terminal and the environment say about it (its size,
// the locale's character set, ESCDELAY, NO_COLOR).

#include <termios.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/terminal_strings.hpp"

namespace kvmr {

// Cbreak from the shell's settings: keys arrive one at a time and unechoed, the terminal's
// signal keys still work, Enter arrives as itself, Ctrl-S and Ctrl-Q are keys.
termios programModes(termios modes);
// Sets the terminal's settings, even from the background (see the definition).
void setModes(const termios& modes);

// The bytes that enter the full-screen mode, and those that leave it again: plain colours,
// the cursor on the last row and shown, the keypad and the normal screen back. The screen is
// repainted after entering.
std::string enterSequence(const TerminalStrings& strings);
std::string leaveSequence(const TerminalStrings& strings, WindowSize size);
// The same for a fault, prepared in advance: without the move to the last row, whose place
// cannot be known then.
std::string faultLeaveSequence(const TerminalStrings& strings);

// The window's size as the terminal gives it; where it gives none (a serial line, say), LINES
// and COLUMNS, then the entry's own (`entryRows`, `entryCols`, 0 when it has none).
WindowSize terminalSize(int entryRows, int entryCols);

// The entries to try, best first, for a terminal type without an entry of its own, by the
// family its name belongs to (xterm-*, *-256color, screen*, tmux*); empty when none fits.
std::vector<std::string> standInTerminals(std::string_view term);

bool localeIsUtf8();
// ESCDELAY in milliseconds, as curses honours it, for slow links where 25 ms splits a key.
int escDelayMs();
// NO_COLOR set and not empty (no-color.org): no colour at all.
bool noColourWanted();

// The bytes that put `text` on the terminal's clipboard: copyStart, the text in base64,
// copyEnd; empty where the terminal takes none.
std::string clipboardSequence(const TerminalStrings& strings, std::string_view text);

// Writes all of `bytes` to `fd`, waiting where the terminal is slow; false when it is gone.
bool writeAll(int fd, const std::string& bytes);

}  // namespace kvmr
