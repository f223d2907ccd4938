/*
 * Checks the line on which a find text is typed: the text it returns, the echo and bar it draws,
 * and the instruction it writes in the box above. A test queues its keys on the scripted console
 * first and then calls the read, which takes them up to Enter, so an Enter has to be queued before
 * any read. The fixture fills the screen with dots and draws two frames over them, so that a write
 * outside a box shows. Table tests run several reads on one program, one after the other.
 */
#include "modes/find_prompt.hpp"

#include <gtest/gtest.h>

#include "console/key_decoder.hpp"
#include "console/scripted_console.hpp"
#include "run/program.hpp"
#include "screen/primitives.hpp"
#include "support/browse_fixture.hpp"
#include "support/snapshot.hpp"
#include "text/cp437.hpp"

namespace kvmr {
namespace {

using test::boxText;
using test::cells;

const std::string kBar(44, static_cast<char>(kFullBlock));

struct FindPrompt : ::testing::Test {
  FindPrompt() {
    p.screen.setColour(kNormalColour);
    for (int r = 1; r <= 25; ++r) {
      p.screen.locate(r, 1);
      p.screen.print(std::string(80, '.'));
    }
    // The corners are row, column, row, column: rows 2 to 14 for the upper box, 15 to 17 for the
    // lower. Inside the frame and a margin of one cell, columns 33 to 76 are left for text, 44
    // cells. Row 16 is the lower box's only line, hence the 16 passed to the reads.
    drawFrame(p.screen, 2, 31, 14, 78);
    drawFrame(p.screen, 15, 31, 17, 78);
  }
  // Each key arrives by itself, then Enter.
  std::string enter(const std::vector<std::string>& keys, int kind = kFindName) {
    for (const auto& k : keys) console.press(k);
    console.press(keys::kEnter);
    return readFindText(p, kind, 16);
  }
  std::string typed(const std::string& text) {
    console.type(text);
    console.press(keys::kEnter);
    return readFindText(p, kFindName, 16);
  }
  // Members are built in the order they are declared, so the console has to stay above the program
  // that is built on it.
  ScriptedConsole console;
  Program p{console};
};

TEST_F(FindPrompt, InstructionByKind) {
  struct Case {
    int kind;
    const char* first;
  } cases[] = {
      {kFindKeyword, "Enter the KEYWORD (or the first"},
      {kFindName, "Enter the NAME (or the first"},
      {3, "Enter the  (or the first"},
      {kFindGeo, "Enter the STATE/SCF/COUNTRY (or the first"},
  };
  for (const auto& c : cases) {
    showFindPrompt(p, c.kind);
    EXPECT_EQ(boxText(p.screen, 7), "  " + std::string(c.first)) << c.kind;
    EXPECT_EQ(boxText(p.screen, 8), "  few characters) you want to find,");
    EXPECT_EQ(boxText(p.screen, 9), "  then PRESS the Enter<-- key!");
    // The instruction fills rows 7 to 9 of the box's inner rows 3 to 13; the others must come out
    // blank.
    for (int r : {3, 4, 5, 6, 10, 11, 12, 13}) EXPECT_EQ(boxText(p.screen, r), "") << r;
    // The box's frame and margins stay.
    EXPECT_EQ(cells(p.screen, 7, 31, 32), "║ ");
    EXPECT_EQ(cells(p.screen, 7, 77, 78), " ║");
  }
}

TEST_F(FindPrompt, KindBelowOneTouchesNothing) {
  for (int kind : {0, -1}) {
    const std::string before = p.screen.toText();
    showFindPrompt(p, kind);
    EXPECT_EQ(p.screen.toText(), before) << kind;
  }
}

TEST_F(FindPrompt, EditingKeys) {
  const std::string bs = keys::kBackspace, left = keys::kLeft, esc = keys::kEsc;
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    // Only spaces are cut from the ends. In the Tab case the last key, a space, goes, but the Tab
    // before it stops the cut, so the space between B and that Tab stays.
    std::string result;
  } cases[] = {
      {"Enter at once", {}, ""},
      {"only spaces", {" ", " ", " "}, ""},
      {"trimmed and upper-cased", {" ", " ", "s", "m", "i", "t", "h", " ", " "}, "SMITH"},
      {"inner spaces stay", {"n", "e", "w", " ", "y", "o", "r", "k"}, "NEW YORK"},
      {"Backspace takes the last character", {"a", "b", "c", bs, "d"}, "ABD"},
      {"Left Arrow takes the last character", {"a", "b", "c", left, "d"}, "ABD"},
      {"Backspace on nothing", {bs, left, "x"}, "X"},
      {"Esc clears and the entry goes on", {"a", "b", esc, "c"}, "C"},
      {"Esc then Enter", {"a", "b", esc}, ""},
      {"other extended keys are ignored", {"a", keys::kRight, keys::F(1), keys::kDel, "b"}, "AB"},
      {"other controls are ignored", {"a", "\n", std::string(1, '\0'), "\x01", "b"}, "AB"},
      {"a Tab stays, also at the ends", {"\t", "a", "\t", "b", " ", "\t", " "}, "\tA\tB \t"},
      {"digits and marks stay", {"0", "!", "-", "/", "&"}, "0!-/&"},
      // Code page 437: ü (129) becomes Ü (154).
      {"Müller", {"M", "\x81", "l", "l", "e", "r"}, "M\x9ALLER"},
      {"the accented letters",
       {"\x84", "\x94", "\x81", "\x82", "\xA4", "\x86", "\x87"},
       "\x8E\x99\x9A\x90\xA5\x8F\x80"},
      {"capitals and other letters stay", {"\x8E", "\xE1", "\xA0"}, "\x8E\xE1\xA0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(enter(c.keys), c.result) << c.what;
    // Nothing left over means the read took every key through its Enter; a leftover would become
    // the first key of the next case.
    EXPECT_EQ(console.keysLeft(), 0u) << c.what;
  }
}

// Letters the code page lacks are spelled in Latin letters by the rules the import spells
// items with, a run of one script at a time; the echo shows the spelling.
TEST_F(FindPrompt, LettersBeyondTheCodePageAreSpelledAsItemsSpellThem) {
  // Splits UTF-8 text into one key per character. The loop moves on by the decoded length, so it
  // ends only if that is at least 1.
  const auto letters = [](std::string_view utf8) {
    std::vector<std::string> keys;
    for (size_t at = 0; at < utf8.size();) {
      const size_t length = decodeUtf8(utf8.substr(at)).length;
      const std::string c(utf8.substr(at, length));
      // A longer character goes in whole behind a prefix, which tells it from the bare code page
      // bytes other cases press, such as "\x81".
      keys.push_back(length == 1 ? c : kTypedCharacter + c);
      at += length;
    }
    return keys;
  };
  const auto then = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const struct {
    const char* what;
    std::vector<std::string> keys;
    std::string result;
    std::string echo;
  } cases[] = {
      {"Russian", letters("Щукина"), "SHCHUKINA", "Shchukina"},
      {"Backspace takes back a letter, not a piece of its spelling",
       then(letters("Щукина"), {keys::kBackspace}), "SHCHUKIN", "Shchukin"},
      {"Ukrainian, told by a later letter", letters("Микола Їжак"), "MYKOLA YIZHAK",
       "Mykola Yizhak"},
      // Γ is in the code page, the rest of the word is not: one run all the same.
      {"Greek", then({"\xE2"}, letters("ιώργος")), "GIORGOS", "Giorgos"},
      {"beside letters of the code page",
       then({"M", "\x81", "l", "l", "e", "r", " "}, letters("Щукина")), "M\x9ALLER SHCHUKINA",
       "M\x81ller Shchukina"},
      {"a sign the code page lacks is nothing", then({"a"}, then(letters("€"), {"b"})), "AB", "ab"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(enter(c.keys), c.result) << c.what;
    // The expected echo holds one code page byte per cell, so its size is its width: 9 for
    // "Shchukina", columns 33 to 41. It is turned into UTF-8 only for the comparison.
    EXPECT_EQ(cells(p.screen, 16, 33, 32 + static_cast<int>(c.echo.size())), cp437ToUtf8(c.echo))
        << c.what;
  }
}

TEST_F(FindPrompt, TakesAtMost255Characters) {
  EXPECT_EQ(typed(std::string(300, 'a')), std::string(255, 'A'));
  // Editing still works at the limit, and what was refused is not kept.
  console.type(std::string(255, 'a') + "bc");
  // The queue now holds 255 a's, b, c, Backspace, d and Enter. With b and c refused, Backspace
  // takes the 255th a and d fills its place: 254 A's and a D.
  EXPECT_EQ(enter({keys::kBackspace, "d"}), std::string(254, 'A') + "D");
  const std::string sixty(60, 'Q');
  // Sixty characters are more than the 44 cells shown, yet all come back: the width limits the
  // view, not the text.
  EXPECT_EQ(typed(sixty), sixty);
}

TEST_F(FindPrompt, KeysTypedAheadAreAllRead) {
  // All five keys arrive together, and the prompt uses each of them, unlike ITEM mode, which
  // ignores moves typed ahead.
  console.typeAhead({"a", "b", keys::kBackspace, "c", keys::kEnter});
  EXPECT_EQ(readFindText(p, kFindName, 16), "AC");
}

// Built by appending because the block takes three bytes in UTF-8, the form in which the screen's
// cells are compared.
std::string blocks(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "\u2588";
  return out;
}

TEST_F(FindPrompt, BarOverTheBoxLineAndInstructionInTheItemBox) {
  console.press(keys::kEnter);
  readFindText(p, kFindKeyword, 16);
  EXPECT_EQ(cells(p.screen, 16, 33, 76), blocks(44));
  // The string counts from 0, so index 32 is column 33.
  EXPECT_EQ(p.screen.rowColours(16).substr(32, 44), std::string(44, 'G'));
  EXPECT_EQ(cells(p.screen, 16, 77, 78), " ║");
  // No test step called showFindPrompt, so the read itself must have written the instruction.
  EXPECT_EQ(boxText(p.screen, 7), "  Enter the KEYWORD (or the first");
  EXPECT_EQ(p.screen.colour(), kNormalColour);
}

TEST_F(FindPrompt, EchoOverTheBar) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    std::string line;     // columns 33..76 when Enter is read
    // G stands for the bar, g for echoed text, and a dot for a cell blanked by erasing, which does
    // not get the bar back.
    std::string colours;  // their colour letters
  } cases[] = {
      {"typed as typed, in green, the bar after it",
       {"a", "b"},
       "ab" + blocks(42),
       "gg" + std::string(42, 'G')},
      {"an erased character leaves a blank",
       {"a", "b", "c", keys::kBackspace},
       "ab " + blocks(41),
       "gg." + std::string(41, 'G')},
      {"Esc blanks the whole entry",
       {"a", "b", "c", keys::kEsc, "d"},
       "d  " + blocks(41),
       "g.." + std::string(41, 'G')},
      {"a long entry shows its last 44 characters",
       [] {
         // Makes 50 one-character keys. The line holds 44, so the first six, a to f, scroll out
         // and the view starts at g.
         std::vector<std::string> k;
         for (char c : std::string("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMN"))
           k.push_back({c});
         return k;
       }(),
       "ghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMN", std::string(44, 'g')},
  };
  for (const auto& c : cases) {
    for (const auto& k : c.keys) console.press(k);
    console.press(keys::kEnter);
    readFindText(p, kFindName, 16);
    EXPECT_EQ(cells(p.screen, 16, 33, 76), c.line) << c.what;
    EXPECT_EQ(p.screen.rowColours(16).substr(32, 44), c.colours) << c.what;
    // Never past the box: the margin and the frame stay.
    EXPECT_EQ(cells(p.screen, 16, 77, 80), " ║..") << c.what;
    EXPECT_EQ(cells(p.screen, 17, 1, 3), "...") << c.what;
  }
}

TEST_F(FindPrompt, ALongEntryShrinksBackIntoView) {
  console.type(std::string(50, 'x') + "abc");
  for (int i = 0; i < 10; ++i) console.press(keys::kBackspace);
  console.press(keys::kEnter);
  EXPECT_EQ(readFindText(p, kFindName, 16), std::string(43, 'X'));
  // The 53 characters shrink to 44 after nine Backspaces, with the line full all the while. The
  // tenth leaves 43, and column 76 turns blank.
  EXPECT_EQ(cells(p.screen, 16, 33, 76), std::string(43, 'x') + " ");
}

}  // namespace
}  // namespace kvmr
