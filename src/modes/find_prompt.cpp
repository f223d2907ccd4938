// The find prompt NAME, KEYWORD and GEO mode share: a blinking bar on the mode's box line,
// an instruction in the ITEM box, and a typed line read over the bar.
#include <algorithm>

#include "console/console.hpp"
#include "modes/modes.hpp"
#include "screen/primitives.hpp"
#include "run/program.hpp"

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
    const ScreenLayout& l = p.layout;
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
// whole entry; other controls and extended keys are ignored.
std::string readTypedLine(Program& p, int boxRow) {
  TypedLine line;
  p.screen.locate(boxRow, p.layout.boxTextColumn);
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
      } else if (static_cast<unsigned char>(c) >= 32 &&
                 line.text.size() < static_cast<size_t>(kFindTextLimit)) {
        line.text += c;
      }
    }
    line.show(p, boxRow);
  }
}

std::string trimSpaces(const std::string& text) {
  const size_t end = text.find_last_not_of(' ');
  if (end == std::string::npos) return "";
  const size_t begin = text.find_first_not_of(' ');
  return text.substr(begin, end - begin + 1);
}

// Upper case as the prompt makes it: a..z and the accented letters of the code page.
std::string upperCaseFindText(std::string text) {
  // ä ö ü é ñ å ç and their capitals, as code page 437 numbers them.
  static constexpr unsigned char kLower[] = {132, 148, 129, 130, 164, 134, 135};
  static constexpr unsigned char kUpper[] = {142, 153, 154, 144, 165, 143, 128};
  for (char& c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 'a' && b <= 'z') {
      c = static_cast<char>(b - 'a' + 'A');
      continue;
    }
    for (size_t i = 0; i < sizeof kLower; ++i) {
      if (b == kLower[i]) {
        c = static_cast<char>(kUpper[i]);
        break;
      }
    }
  }
  return text;
}

}  // namespace

void showFindPrompt(Program& p, int kind) {
  if (kind < 1) return;
  Screen& s = p.screen;
  const ScreenLayout& l = p.layout;
  clearItemArea(s, l);
  const int column = l.boxTextColumn + 2;
  s.locate(l.itemBoxRow + 4, column);
  s.print("Enter the " + std::string(promptWord(kind)) + " (or the first");
  s.locate(l.itemBoxRow + 5, column);
  s.print("few characters) you want to find,");
  s.locate(l.itemBoxRow + 6, column);
  s.print("then PRESS the Enter<-- key!");
}

std::string readFindText(Program& p, int kind, int boxRow) {
  Screen& s = p.screen;
  const ScreenLayout& l = p.layout;
  s.locate(boxRow, l.boxTextColumn);
  s.setColour(kHighlightColour);
  s.print(std::string(static_cast<size_t>(l.boxTextWidth), static_cast<char>(kFullBlock)));
  s.setColour(kNormalColour);
  showFindPrompt(p, kind);
  const std::string typed = readTypedLine(p, boxRow);
  return trimSpaces(upperCaseFindText(typed));
}

}  // namespace kvmr
