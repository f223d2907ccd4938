// The find prompt NAME, KEYWORD and GEO mode share: a blinking bar on the mode's box line,
// an instruction in the ITEM box, and a typed line read over the bar.
#include <algorithm>
#include <array>

#include "console/console.hpp"
#include "modes/modes.hpp"
#include "run/keys.hpp"
#include "run/program.hpp"
#include "screen/primitives.hpp"
#include "text/fold.hpp"

namespace kvmr {

namespace {

std::string_view promptWord(int kind) {
  switch (kind) {
    case kFindKeyword:
      return "KEYWORD";
    case kFindName:
      return "NAME";
    case kFindGeo:
      return "STATE/SCF/COUNTRY";
    default:
      return "";
  }
}

// The typed line and what of it the box line shows.
struct TypedLine {
  std::string text;
  int echoed = 0;  // cells of the box line the echo has covered so far

  // The box is 44 columns wide while an entry may be 255 characters long: the echo shows
  // the entry's end, so the frame beside the box is never written over. Cells the echo
  // has covered and no longer needs are blanked, as erasing a typed character does.
  void show(Program& p, int boxRow) {
    const ScreenLayout& l = kLayout;
    const size_t width = static_cast<size_t>(l.boxTextWidth);
    const std::string_view visible =
        text.size() > width ? std::string_view(text).substr(text.size() - width) : text;
    Screen& s = p.screen;
    s.locate(boxRow, l.boxTextColumn);
    s.print(visible);
    const int shown = static_cast<int>(visible.size());
    printBlanks(s, echoed - shown);
    echoed = std::max(echoed, shown);
    s.locate(boxRow, l.boxTextColumn + shown);
  }
};

// Reads keys until Enter. Backspace and Left Arrow take back the last character, Esc the
// whole entry; a Tab is text like any printable key; other controls and extended keys are
// ignored.
std::string readTypedLine(Program& p, int boxRow) {
  TypedLine line;
  const TypingLine typing(p.console);
  p.console.setKeysLine(kPromptKeysLine);
  p.screen.locate(boxRow, kLayout.boxTextColumn);
  for (;;) {
    p.console.waitForKey(p.screen);
    const std::string key = p.console.readKeyNoWait();
    if (key.empty()) continue;
    if (key[0] == '\0') {
      if (key == keys::kLeft && !line.text.empty()) line.text.pop_back();
      line.show(p, boxRow);
      continue;
    }
    for (char c : key) {
      if (c == '\r') return line.text;
      if (c == '\b') {
        if (!line.text.empty()) line.text.pop_back();
      } else if (c == '\x1b') {
        line.text.clear();
      } else if ((static_cast<unsigned char>(c) >= 32 || c == '\t') &&
                 line.text.size() < static_cast<size_t>(kFindTextLimit)) {
        line.text += c;
      }
    }
    line.show(p, boxRow);
  }
}

void drawFindBar(Program& p, int boxRow) {
  Screen& s = p.screen;
  s.locate(boxRow, kLayout.boxTextColumn);
  s.setColour(kHighlightColour);
  s.print(std::string(static_cast<size_t>(kLayout.boxTextWidth), static_cast<char>(kFullBlock)));
  s.setColour(kNormalColour);
}

// The typed line over the bar, upper-cased and without the spaces at its ends.
std::string readTypedText(Program& p, int boxRow) {
  return trimSpaces(foldFindCase(readTypedLine(p, boxRow)));
}

}  // namespace

void showFindPrompt(Program& p, int kind) {
  if (kind < 1) return;
  Screen& s = p.screen;
  const ScreenLayout& l = kLayout;
  clearItemArea(s);
  const std::string first = "Enter the " + std::string(promptWord(kind)) + " (or the first";
  const std::array<std::string_view, 3> modeLines = {first, "few characters) you want to find,",
                                                     "then PRESS the Enter<-- key!"};
  // A find in any text looks for the text anywhere, not for the start of an entry.
  const std::array<std::string_view, 3> itemLines = {"Enter the text you want to find in",
                                                     "the items after this one, then",
                                                     "PRESS the Enter<-- key!"};
  const auto& lines = kind == kFindInItems ? itemLines : modeLines;
  for (size_t i = 0; i < lines.size(); ++i) {
    s.locate(l.itemBoxRow + 4 + static_cast<int>(i), l.boxTextColumn + 2);
    s.print(lines[i]);
  }
}

std::string readFindText(Program& p, int kind, int boxRow) {
  drawFindBar(p, boxRow);
  showFindPrompt(p, kind);
  return readTypedText(p, boxRow);
}

std::string readFindTextInItemBox(Program& p) {
  // The instruction clears the ITEM box, so the bar on its first line comes after it.
  const int row = kLayout.itemBoxRow;
  showFindPrompt(p, kFindInItems);
  drawFindBar(p, row);
  return readTypedText(p, row);
}

}  // namespace kvmr
