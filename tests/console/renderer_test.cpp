// The renderer without a terminal: capabilities are given as readable tokens ("{cup 3 4}",
// "{el}"), and a small model terminal plays the bytes back, so every test can ask what a
// terminal would now show, cell by cell, as well as what was sent.
#include "console/renderer.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "text/cp437.hpp"

namespace kvmr {
namespace {

std::string token(const std::string& capability, int a, int b) {
  std::string out = "{" + capability.substr(1, capability.size() - 2) + " " + std::to_string(a);
  if (capability == "{cup}") out += " " + std::to_string(b);
  return out + "}";
}

// Every capability a token of its own name; `am` and `xenl` as xterm has them.
TerminalStrings tokenStrings() {
  TerminalStrings s;
  s.cup = "{cup}";
  s.hpa = "{hpa}";
  s.vpa = "{vpa}";
  s.ech = "{ech}";
  s.setaf = "{setaf}";
  s.setab = "{setab}";
  s.cub1 = "{cub1}";
  s.cr = "{cr}";
  s.el = "{el}";
  s.clear = "{clear}";
  s.sgr0 = "{sgr0}";
  s.bold = "{bold}";
  s.blink = "{blink}";
  s.op = "{op}";
  s.bel = "{bel}";
  s.rmam = "{rmam}";
  s.smam = "{smam}";
  s.autoMargins = true;
  s.eatsNewline = true;
  s.backColourErase = true;
  s.colours = 16;
  s.expand = token;
  return s;
}

// A terminal that understands the tokens. Erased cells take the current background where
// `bce` (as the entry says), the terminal's own (-1) elsewhere.
class ModelTerminal {
 public:
  struct Cell {
    char32_t ch = U' ';
    int fg = -1, bg = -1;
    bool bold = false, blink = false;
  };

  ModelTerminal(int rows, int columns, const TerminalStrings& strings, bool bce = true)
      : rows_(rows), columns_(columns), strings_(strings), bce_(bce) {
    cells_.assign(static_cast<size_t>(rows * columns), Cell{});
  }

  void play(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      if (bytes[i] == '{') {
        const size_t end = bytes.find('}', i);
        ASSERT_NE(end, std::string::npos) << bytes.substr(i);
        apply(bytes.substr(i + 1, end - i - 1));
        i = end + 1;
        continue;
      }
      const Utf8Character c = decodeUtf8(std::string_view(bytes).substr(i));
      ASSERT_EQ(c.status, Utf8Character::kWhole) << "at byte " << i;
      ASSERT_GE(c.code, 0x20u) << "a control reached the terminal at byte " << i;
      print(c.code);
      i += c.length;
    }
  }

  const Cell& at(int row, int column) const {  // 1-based
    return cells_[static_cast<size_t>((row - 1) * columns_ + column - 1)];
  }
  int cursorRow() const { return row_ + 1; }
  int cursorColumn() const { return column_ + 1; }
  int scrolled() const { return scrolled_; }

 private:
  Cell& cell(int row, int column) { return cells_[static_cast<size_t>(row * columns_ + column)]; }
  Cell blank() const { return Cell{U' ', -1, bce_ ? pen_.bg : -1, false, false}; }

  void apply(const std::string& t) {
    std::vector<int> n;
    std::string name = t;
    if (const size_t space = t.find(' '); space != std::string::npos) {
      name = t.substr(0, space);
      size_t at = space;
      while (at != std::string::npos) {
        n.push_back(std::stoi(t.substr(at + 1)));
        at = t.find(' ', at + 1);
      }
    }
    wrapPending_ = false;
    if (name == "cup") {
      row_ = n.at(0);
      column_ = n.at(1);
    } else if (name == "hpa") {
      column_ = n.at(0);
    } else if (name == "vpa") {
      row_ = n.at(0);
    } else if (name == "cub1") {
      column_ = std::max(0, column_ - 1);
    } else if (name == "cr") {
      column_ = 0;
    } else if (name == "el") {
      for (int c = column_; c < columns_; ++c) cell(row_, c) = blank();
    } else if (name == "ech") {
      for (int c = column_; c < columns_ && c < column_ + n.at(0); ++c) cell(row_, c) = blank();
    } else if (name == "clear") {
      for (auto& c : cells_) c = blank();
      row_ = column_ = 0;
    } else if (name == "sgr0") {
      pen_ = Cell{};
    } else if (name == "bold") {
      pen_.bold = true;
    } else if (name == "blink") {
      pen_.blink = true;
    } else if (name == "setaf") {
      pen_.fg = n.at(0);
    } else if (name == "setab") {
      pen_.bg = n.at(0);
    } else if (name == "op") {
      pen_.fg = pen_.bg = -1;
    } else if (name == "rmam") {
      margins_ = false;
    } else if (name == "smam") {
      margins_ = true;
    } else {
      ADD_FAILURE() << "unknown token {" << t << "}";
    }
  }

  void print(char32_t ch) {
    if (wrapPending_) {
      wrapPending_ = false;
      column_ = 0;
      lineFeed();
    }
    Cell& c = cell(row_, column_);
    c = pen_;
    c.ch = ch;
    if (column_ + 1 < columns_) {
      ++column_;
    } else if (margins_ && strings_.autoMargins) {
      if (strings_.eatsNewline) {
        wrapPending_ = true;
      } else {
        column_ = 0;
        lineFeed();
      }
    }
  }

  void lineFeed() {
    if (row_ + 1 < rows_) {
      ++row_;
      return;
    }
    ++scrolled_;
    cells_.erase(cells_.begin(), cells_.begin() + columns_);
    cells_.resize(static_cast<size_t>(rows_ * columns_), blank());
  }

  int rows_, columns_;
  TerminalStrings strings_;
  bool bce_;
  std::vector<Cell> cells_;
  Cell pen_{};
  int row_ = 0, column_ = 0;
  bool wrapPending_ = false;
  bool margins_ = true;
  int scrolled_ = 0;
};

// The palette index the terminal is to show a screen colour in.
int terminalColour(int pc) {
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[pc & 7] + (pc & 8);
}

// Where the model terminal differs from the screen (ASCII glyphs, 16 colours, the picture
// at `top`, `left`): glyph, colour, blink, a background other than black, the cursor.
std::string differences(const ModelTerminal& t, const Screen& s, int top = 0, int left = 0,
                        int rows = kRows - 1) {
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= kColumns; ++c) {
      const Cell& want = s.at(r, c);
      const ModelTerminal::Cell& got = t.at(r + top, c + left);
      const std::string where = "row " + std::to_string(r) + " column " + std::to_string(c);
      if (got.ch != static_cast<char32_t>(asciiFallback(want.ch)))
        return where + ": shows U+" + std::to_string(got.ch) + " for byte " +
               std::to_string(want.ch);
      if (got.bg != 0) return where + ": background " + std::to_string(got.bg);
      if (want.ch == ' ') continue;
      if (got.fg != terminalColour(want.colour & 15)) return where + ": colour differs";
      if (got.blink != ((want.colour & 16) != 0)) return where + ": blink differs";
    }
  if (t.cursorRow() != s.row() + top || t.cursorColumn() != std::min(s.column(), kColumns) + left)
    return "cursor at " + std::to_string(t.cursorRow()) + "," + std::to_string(t.cursorColumn());
  return "";
}

// A screen like the program's: a frame, text in two colours, a blinking mark, blanks.
Screen framed() {
  Screen s;
  s.setColour(kNormalColour);
  s.clear();
  s.locate(1, 1);
  s.print("\xc9" + std::string(78, '\xcd') + "\xbb");
  for (int r = 2; r <= 24; ++r) {
    s.locate(r, 1);
    s.print("\xba");
    s.locate(r, 80);
    s.print("\xba");
  }
  s.locate(3, 3);
  s.print("F1  Help");
  s.locate(3, 33);
  s.setColour(kHighlightColour);
  s.print("ITEM TEXT");
  s.setColour(kNormalColour);
  s.locate(10, 5);
  return s;
}

struct Change {
  const char* name;
  void (*edit)(Screen&);
};

const Change kChanges[] = {
    {"nothing", [](Screen&) {}},
    {"one letter",
     [](Screen& s) {
       s.locate(3, 4);
       s.print("X");
     }},
    {"a colour alone",
     [](Screen& s) {
       s.locate(3, 3);
       s.setColour(12);
       s.print("F1");
     }},
    {"a row's end blanked (erased to the edge)",
     [](Screen& s) {
       s.locate(3, 33);
       s.print(std::string(47, ' '));
     }},
    {"a long run of blanks inside a row",
     [](Screen& s) {
       s.locate(5, 2);
       s.print("A" + std::string(40, ' ') + "B");
       s.locate(5, 2);
       s.print(std::string(78, ' '));
       s.locate(5, 2);
       s.print("C");
       s.locate(5, 79);
       s.print("D");
     }},
    {"letters where there were blanks, blinking",
     [](Screen& s) {
       s.locate(20, 10);
       s.setColour(kHighlightColour);
       s.print("BLINKING TEXT HERE");
     }},
    {"the whole screen",
     [](Screen& s) {
       s.setColour(14);
       s.clear();
       for (int r = 1; r <= 24; ++r) {
         s.locate(r, 1);
         s.print(std::string(80, static_cast<char>('a' + r % 26)));
       }
       s.locate(24, 80);
     }},
    {"the cursor alone", [](Screen& s) { s.locate(22, 70); }},
};

struct Window {
  int rows, columns;
  bool bce;  // whether the terminal erases in the current background
};

class RendererChanges : public ::testing::TestWithParam<Window> {};

// From the framed screen to each change: the terminal shows exactly the new screen, with a
// black background everywhere, whichever way the renderer chose to get there; and when
// nothing changed, nothing is sent but (at most) the cursor.
TEST_P(RendererChanges, TheTerminalShowsTheNewScreen) {
  const Window w = GetParam();
  const int top = w.rows > kRows ? (w.rows - kRows) / 2 : 0;
  const int left = w.columns > kColumns ? (w.columns - kColumns) / 2 : 0;
  for (const Change& change : kChanges) {
    SCOPED_TRACE(change.name);
    TerminalStrings strings = tokenStrings();
    strings.backColourErase = w.bce;
    Renderer renderer(strings, false, {w.rows, w.columns});
    ModelTerminal t(w.rows, w.columns, strings, w.bce);
    Screen s = framed();
    renderer.draw(s);
    t.play(renderer.output());
    renderer.output().clear();
    ASSERT_EQ(differences(t, s, top, left, kRows - 1), "");
    change.edit(s);
    renderer.draw(s);
    const std::string update = renderer.output();
    t.play(update);
    renderer.output().clear();
    EXPECT_EQ(differences(t, s, top, left, kRows - 1), "") << update;
    EXPECT_EQ(update.find("{clear}"), std::string::npos) << update;
    if (!w.bce) {
      EXPECT_EQ(update.find("{el}"), std::string::npos) << update;
      EXPECT_EQ(update.find("{ech"), std::string::npos) << update;
    }
    if (std::string(change.name) == "nothing") {
      EXPECT_EQ(update, "") << update;
    }
    EXPECT_EQ(t.scrolled(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, RendererChanges,
                         ::testing::Values(Window{24, 80, true}, Window{25, 80, true},
                                           Window{31, 100, true}, Window{24, 80, false},
                                           Window{25, 80, false}, Window{31, 100, false}),
                         [](const auto& param) {
                           return std::to_string(param.param.rows) + "x" +
                                  std::to_string(param.param.columns) +
                                  (param.param.bce ? "" : "WithoutBce");
                         });

// What the renderer sends: the short forms where they are shorter, and a repaint that
// forgets what the terminal showed.
TEST(Renderer, ErasesAndRepaints) {
  const TerminalStrings strings = tokenStrings();
  Renderer renderer(strings, false, {25, 80});
  Screen s = framed();
  s.locate(3, 33);
  s.print(std::string(40, 'Z'));
  renderer.draw(s);
  EXPECT_EQ(renderer.output().rfind("{sgr0}{setab 0}{clear}", 0), 0u) << renderer.output();
  renderer.output().clear();

  s.locate(3, 33);
  s.print(std::string(40, ' '));
  renderer.draw(s);
  EXPECT_EQ(renderer.output(), "{hpa 32}{ech 40}{hpa 72}");
  renderer.output().clear();

  // Words with a few blanks between them go out as one text; a long run of blanks is erased.
  s.locate(3, 33);
  s.print(std::string(40, 'Z'));
  renderer.draw(s);
  renderer.output().clear();
  s.locate(3, 33);
  s.print("AB  CD" + std::string(20, ' ') + "EF  GH");
  renderer.draw(s);
  EXPECT_EQ(renderer.output(), "{hpa 32}AB  CD{ech 20}{hpa 58}EF  GH");
  renderer.output().clear();

  renderer.repaint();
  ModelTerminal t(25, 80, strings);
  t.play(renderer.output());
  EXPECT_EQ(renderer.output().rfind("{sgr0}{setab 0}{clear}", 0), 0u) << renderer.output();
  EXPECT_EQ(differences(t, s), "");
}

// An update is put together apart from the output and handed over whole: one far longer
// than most (every cell in a colour of its own) arrives complete, and a capability sent with
// its padding, which goes to the output directly, arrives in its place among the rest.
TEST(Renderer, AnUpdateArrivesWholeAndInOrder) {
  TerminalStrings strings = tokenStrings();
  Renderer renderer(strings, false, {25, 80});
  ModelTerminal t(25, 80, strings);
  Screen s;
  for (int r = 1; r <= 24; ++r)
    for (int c = 1; c <= 80; ++c) {
      s.locate(r, c);
      s.setColour((r + c) % 16);
      s.print(std::string(1, static_cast<char>('A' + (r * c) % 26)));
    }
  s.locate(10, 5);
  renderer.draw(s);
  EXPECT_GT(renderer.output().size(), 20000u);
  t.play(renderer.output());
  EXPECT_EQ(differences(t, s), "");

  strings.el = "{el}$<3>";
  strings.padded = [](const std::string& capability, std::string& out) {
    out += capability.substr(0, capability.find('$'));
  };
  Renderer padded(strings, false, {25, 80});
  ModelTerminal shown(25, 80, strings);
  Screen f;
  f.setColour(kNormalColour);
  f.clear();
  for (const int row : {3, 5, 7}) {
    f.locate(row, 1);
    f.print(std::string(80, 'O'));
  }
  padded.draw(f);
  shown.play(padded.output());
  padded.output().clear();
  for (const int row : {3, 5, 7}) {
    f.locate(row, 1);
    f.print("NEW TEXT");
    f.print(std::string(72, ' '));
  }
  padded.draw(f);
  EXPECT_NE(padded.output().find("NEW TEXT{el}"), std::string::npos) << padded.output();
  shown.play(padded.output());
  EXPECT_EQ(differences(shown, f), "");
}

// The bottom right cell of the window scrolls a terminal with automatic margins that does
// not hold the line end back: it is written with the margins off, or not at all where they
// cannot be switched off.
TEST(Renderer, TheLastCellOfTheWindowNeverScrolls) {
  struct Case {
    const char* name;
    bool eatsNewline;
    bool canSwitchMargins;
    char32_t corner;
  } cases[] = {
      {"holds the line end back", true, true, U'+'},
      {"margins switched off around it", false, true, U'+'},
      {"cannot switch them off", false, false, U' '},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalStrings strings = tokenStrings();
    strings.eatsNewline = c.eatsNewline;
    if (!c.canSwitchMargins) strings.rmam = strings.smam = "";
    Renderer renderer(strings, false, {24, 80});
    ModelTerminal t(24, 80, strings);
    Screen s = framed();
    s.locate(24, 1);
    s.print("\xc8" + std::string(78, '\xcd') + "\xbc");
    renderer.draw(s);
    t.play(renderer.output());
    EXPECT_EQ(t.scrolled(), 0);
    EXPECT_EQ(t.at(24, 80).ch, c.corner);
    EXPECT_EQ(t.at(24, 79).ch, U'-');
    EXPECT_EQ(t.at(1, 1).ch, U'+');
  }
}

// A window too small for the picture shows the notice, once, in words that fit it.
TEST(Renderer, TooSmallAWindowShowsTheNotice) {
  const TerminalStrings strings = tokenStrings();
  Renderer renderer(strings, false, {10, 30});
  EXPECT_TRUE(renderer.tooSmall());
  renderer.draw(framed());
  ModelTerminal t(10, 30, strings);
  t.play(renderer.output());
  std::string shown;
  for (int r = 1; r <= 10; ++r)
    for (int c = 1; c <= 30; ++c) shown += static_cast<char>(t.at(r, c).ch);
  EXPECT_NE(shown.find("Please make the terminal at"), std::string::npos) << shown;
  EXPECT_NE(shown.find("It has 30 columns and 10 rows"), std::string::npos) << shown;
  renderer.output().clear();
  renderer.draw(framed());
  EXPECT_EQ(renderer.output(), "");
  renderer.resize({25, 80});
  EXPECT_FALSE(renderer.tooSmall());
  renderer.draw(framed());
  EXPECT_NE(renderer.output().find("{clear}"), std::string::npos);
}

// The screen drawn last tells by its marks what changed since; edits of every kind, drawn
// one after the other, always leave the terminal showing the screen. Another screen, even one
// whose marks say nothing changed, is compared whole.
TEST(Renderer, OnlyTheCellsWrittenSinceAreComparedAndNothingIsMissed) {
  for (const bool bce : {true, false}) {
    TerminalStrings strings = tokenStrings();
    strings.backColourErase = bce;
    Renderer renderer(strings, false, {25, 80});
    ModelTerminal t(25, 80, strings, bce);
    Screen s = framed();
    unsigned seed = 19921031;
    const auto next = [&seed](unsigned n) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 16) % n;
    };
    for (int step = 0; step < 400; ++step) {
      switch (next(8)) {
        case 0:
          s.setColour(static_cast<int>(next(32)));
          s.clear();
          break;
        case 1:
          s.locate(static_cast<int>(next(25)) + 1, 1);
          s.print(std::string(80, ' '));
          break;
        default:
          s.locate(static_cast<int>(next(25)) + 1, static_cast<int>(next(80)) + 1);
          s.setColour(static_cast<int>(next(32)));
          s.print(std::string(next(30) + 1, static_cast<char>('A' + next(26))));
          if (next(4) == 0) s.print(std::string(next(40), ' '));
      }
      renderer.draw(s);
      t.play(renderer.output());
      renderer.output().clear();
      ASSERT_EQ(differences(t, s, 0, 0, kRows), "")
          << "step " << step << (bce ? "" : " without bce");
    }
    Screen other = framed();
    other.locate(12, 40);
    other.print("ANOTHER SCREEN");
    other.forgetTouched();
    renderer.draw(other);
    t.play(renderer.output());
    renderer.output().clear();
    EXPECT_EQ(differences(t, other, 0, 0, kRows), "");
  }
}

// Padding is left out unless the console says how to send it.
TEST(Renderer, PaddingIsLeftOutWithoutAWayToSendIt) {
  TerminalStrings strings = tokenStrings();
  strings.clear = "{clear}$<50>";
  strings.el = "{el}$<3*/>";
  Renderer renderer(strings, false, {25, 80});
  renderer.draw(framed());
  EXPECT_EQ(renderer.output().find('$'), std::string::npos) << renderer.output();
  strings.padded = [](const std::string&, std::string& out) { out += "{padded}"; };
  Renderer padded(strings, false, {25, 80});
  padded.draw(framed());
  EXPECT_NE(padded.output().find("{padded}"), std::string::npos) << padded.output();
}

// The usual cursor moves are worked out without the terminfo library, byte for byte as it
// would; any other form still goes to it.
TEST(Renderer, UsualCursorMovesAreWorkedOutAsTheLibraryWould) {
  const struct {
    const char* cup;
    const char* sent;  // for the cell at row 4, column 10 (0-based 3 and 9)
  } cases[] = {
      {"\x1b[%i%p1%d;%p2%dH", "\x1b[4;10H"},      // xterm, the Linux console, screen, tmux
      {"\x1b[%i%p1%d;%p2%dH$<5>", "\x1b[4;10H"},  // the VT100: its padding left out
      {"\x1b[%p1%d;%p2%dH", "\x1b[3;9H"},         // counted from 0
      {"\x1b&a%p2%dc%p1%dY", "\x1b&a9c3Y"},       // the column first
      {"%%\x1b[%i%p1%d;%p2%dH", "%\x1b[4;10H"},   // a percent sign of its own
      // Text longer than is copied in one piece, and a move longer than the usual buffer.
      {"<0123456789abcdefghij>\x1b[%i%p1%d;%p2%dH", "<0123456789abcdefghij>\x1b[4;10H"},
      {"\x1b[%i%p1%d;%p2%dH[0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmn]",
       "\x1b[4;10H[0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmn]"},
      {"\x1b=%p1%' '%+%c%p2%' '%+%c", "{library}"},  // another form: the library's
      {"\x1b[%p1%d;%p2%dH%i", "{library}"},          // %i after a parameter: likewise
      {"\x1b[%p1", "{library}"},                     // cut short: likewise
  };
  for (const auto& c : cases) {
    TerminalStrings strings = tokenStrings();
    strings.cup = c.cup;
    strings.hpa = strings.vpa = strings.cr = strings.cub1 = "";
    strings.expand = [](const std::string&, int, int) { return std::string("{library}"); };
    Renderer renderer(strings, false, {25, 80});
    Screen screen = framed();
    renderer.draw(screen);
    renderer.output().clear();
    screen.locate(4, 10);
    screen.print("X");
    screen.locate(1, 1);
    renderer.draw(screen);
    EXPECT_EQ(renderer.output().substr(0, std::string(c.sent).size()), c.sent) << c.cup;
  }
}

// Moves to two places in turn: each is worked out for its own pair.
TEST(Renderer, CursorMovesToTwoPlacesInTurnEachGetTheirOwn) {
  TerminalStrings strings = tokenStrings();
  strings.cup = "\x1b[%i%p1%d;%p2%dH";
  strings.hpa = strings.vpa = strings.cr = strings.cub1 = "";
  Renderer renderer(strings, false, {25, 80});
  Screen screen = framed();
  renderer.draw(screen);
  for (const char* text : {"A", "B", "C"}) {
    for (const auto& [row, column, sent] :
         {std::tuple{4, 10, "\x1b[4;10H"}, std::tuple{5, 3, "\x1b[5;3H"}}) {
      renderer.output().clear();
      screen.locate(row, column);
      screen.print(text);
      screen.locate(1, 1);
      renderer.draw(screen);
      EXPECT_EQ(renderer.output().substr(0, std::string(sent).size()), sent) << text;
    }
  }
}

}  // namespace
}  // namespace kvmr
