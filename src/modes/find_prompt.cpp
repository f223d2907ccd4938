// The find prompt NAME, KEYWORD and GEO mode share: a blinking bar on the mode's box line,
// an instruction in the ITEM box, and a typed line read over the bar.
#include "modes/find_prompt.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "run/key_reading.hpp"
#include "run/program.hpp"
#include "screen/primitives.hpp"
#include "text/cp437.hpp"
#include "text/fold.hpp"
#include "text/plain_letters.hpp"
#include "text/romanisation.hpp"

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
  // Each character as typed: a code page byte, or a letter the code page has not got.
  std::vector<Key> typed;
  std::string text;  // what the box line shows and the find looks for, in the code page
  int echoed = 0;    // cells of the box line the echo has covered so far

  void add(const Key& c) {
    if (text.size() >= static_cast<size_t>(kFindTextLimit)) return;
    typed.push_back(c);
    spell();
  }
  void takeBack() {
    if (!typed.empty()) typed.pop_back();
    spell();
  }
  void clear() {
    typed.clear();
    text.clear();
  }

  // The letters beyond the code page in Latin letters, by the rules the import spells items
  // with (Щукина as Shchukina), each run of one script as a whole: the spelling of a letter
  // may hang on the letters around it. Without any, the line is the bytes as typed.
  void spell() {
    const bool beyond = std::any_of(typed.begin(), typed.end(),
                                    [](const Key& c) { return c.kind == KeyKind::kBeyond; });
    text.clear();
    IcuCalls* icu = beyond ? loadedIcu() : nullptr;
    if (!icu) {
      for (const Key& c : typed)
        if (c.kind == KeyKind::kCharacter) text += static_cast<char>(c.code);
      return;
    }
    std::string utf8;
    for (const Key& c : typed) {
      if (c.kind == KeyKind::kCharacter) {
        utf8 += cp437ToUtf8(static_cast<unsigned char>(c.code));
        continue;
      }
      // Signs the code page lacks (€, ☃) are no text to find, as they always were.
      const auto code = static_cast<UChar32>(c.code);
      if (icu->isAlpha(code) || (U_MASK(icu->charType(code)) & U_GC_M_MASK) != 0)
        utf8 += utf8Encode(c.code);
    }
    const std::string spelled = latinSpellingBy(*icu, utf8);
    for (size_t at = 0; at < spelled.size();) {
      const Utf8Character u = decodeUtf8(std::string_view(spelled).substr(at));
      at += u.length;
      if (u.status != Utf8Character::kWhole) continue;
      if (const int b = unicodeToCp437(u.code); b >= 0)
        text += static_cast<char>(b);
      else if (const char* plain = plainCapitals(u.code))
        text += plain;
    }
    text.resize(std::min(text.size(), static_cast<size_t>(kFindTextLimit)));
  }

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
    const Key key = p.console.readKeyNoWait();
    if (key == kEnterKey) return line.text;
    if (key == kBackspaceKey || key == kLeftKey) {
      line.takeBack();
    } else if (key == kEscKey) {
      line.clear();
    } else if (key.kind == KeyKind::kBeyond ||
               (key.kind == KeyKind::kCharacter && (key.code >= 32 || key == kTabKey))) {
      line.add(key);
    } else if (!key) {
      continue;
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
