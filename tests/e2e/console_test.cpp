// The real browser in a pseudo-terminal at 80x25, xterm-256color, UTF-8, read back through
// libvterm: every byte that can reach the screen shows as its code page 437 glyph and never
// acts on the terminal; signals, hang-ups and resizes put the terminal back or recover; the
// terminals the browser refuses get one line and not a byte of escape sequence.
//
// Each screen the terminal shows is compared, cell by cell, with the screen the same keys
// give with the scripted console: so a byte that moved the cursor, scrolled, cleared or
// changed a colour would show as a difference anywhere on the screen, not only where it
// was written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vterm.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "console/key_decoder.hpp"
#include "console/scripted_console.hpp"
#include "console/terminal_modes.hpp"
#include "e2e/e2e.hpp"
#include "run/key_reading.hpp"
#include "shell/shell.hpp"
#include "support/fixtures.hpp"
#include "support/pty_terminal.hpp"
#include "text/cp437.hpp"

namespace kvmr {
namespace {

using e2e::shows;
using test::PtyOptions;
using test::PtyTerminal;

// What xterm sends for the keys the tests press, and the key texts they stand for.
struct Key {
  std::string bytes;
  std::vector<std::string> keys;
};
Key functionKey(int n) {
  static const char* const kXterm[] = {"\x1bOP",   "\x1bOQ",   "\x1bOR",   "\x1bOS",   "\x1b[15~",
                                       "\x1b[17~", "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~"};
  return {kXterm[n - 1], {keys::F(n)}};
}
const Key kEsc{"\x1b", {keys::kEsc}};
const Key kEnter{"\r", {keys::kEnter}};

// Characters typed, as UTF-8; each is the key of its code page 437 byte.
Key typed(const std::vector<unsigned char>& cp437) {
  Key k;
  for (unsigned char b : cp437) {
    k.bytes += cp437ToUtf8(b);
    k.keys.emplace_back(1, static_cast<char>(b));
  }
  return k;
}

// The sequences a terminal must never get from data: title changes, a bell, a reset, a
// clear, a cursor home, the end of the full-screen mode, a scroll region, a charset switch,
// status and cursor reports asked for, line ends and erasures.
const std::string kHostileSequences[] = {
    "\x1b]0;TITLE\a\x1b]2;TITLE\x1b\\\a",
    "\033c\x1b[2J\x1b[H\x1b[?1049l",
    // Longer than the box: the line is cut at its 44th byte, controls or not.
    "\x1b[5;10r\x1b(0\x0e\x1b[10;1H\x1b[6n\x1bP$q\x1b\\\r\n\t\b\x1b[1;80H\x1b[J\x1b[K\b\b\b\b",
};

// Item 1 holds every byte of stored text that is shown as itself, 16 to a line with a blank
// after each ("*" and ":" are the marks that end lines and blocks, so a "." stands in their
// place), and after them the hostile sequences. Its first line is also the NAME box's text.
// Items 2 to 539 are plain; the keyword pointers all end their group at once.
std::vector<std::string> hostileItemLines() {
  std::vector<std::string> lines;
  for (int k = 0; k < 8; ++k) {
    std::string line;
    for (int b = 16 * k; b < 16 * k + 16 && b <= 122; ++b) {
      line += (b == '*' || b == ':') ? '.' : static_cast<char>(b);
      line += ' ';
    }
    lines.push_back(line);
  }
  for (const auto& s : kHostileSequences) lines.push_back(s);
  return lines;
}

class HostileEdition {
 public:
  HostileEdition() {
    std::string first;
    for (const auto& line : hostileItemLines()) first += (first.empty() ? "" : "*") + line;
    std::vector<std::string> items{first};
    for (int i = 2; i <= 539; ++i)
      items.push_back("ITEM " + std::to_string(i) + "*" + std::to_string(i) + " MAIN STREET");
    test::makeEdition(items, {}, std::vector<int>(2000, -1)).writeTo(dir_.path());
  }
  std::string str() const { return dir_.str(); }

 private:
  test::TempDir dir_;
};

// What the browser shows after `keys`, run with the scripted console on the date the terminal
// runs are given: the screen, and the line of keys under it where there is room. Each inner
// list of keys arrives at once, as typed ahead.
using Batches = std::vector<std::vector<std::string>>;
struct Model {
  Screen screen;
  std::string keysLine;
};
Model modelOf(const std::string& dir, const Batches& keys) {
  test::Harness h(dir);
  h.console.clock = LocalTime{1993, 1, 1, 10, 0, 0};
  for (const auto& batch : keys) h.console.typeAhead(batch);
  try {
    runProgram(h.p());
  } catch (const ScriptExhausted&) {
  }
  return {h.console.lastPresented, h.console.keysLine};
}
Screen modelScreen(const std::string& dir, const Batches& keys) {
  return modelOf(dir, keys).screen;
}

// The palette index curses is asked for: the PC's numbering is not the terminal's.
int terminalColour(int pc) {
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[pc & 7] + (pc & 8);
}

// How the model is to appear on the terminal: the character each byte shows as, whether in
// colour (without, only blink is compared), and where the picture stands in the window.
struct View {
  char32_t (*glyph)(unsigned char) = cp437ToUnicode;
  bool colours = true;
  int top = 0;  // rows and columns beside the picture in a window larger than 80x25
  int left = 0;
};

// Where a window of that size places the picture: in its middle.
View placed(View view, int rows, int columns) {
  view.top = rows > kRows ? (rows - kRows) / 2 : 0;
  view.left = columns > kColumns ? (columns - kColumns) / 2 : 0;
  return view;
}

// Where the terminal and the model differ: glyph, blink or colour of a cell, or the cursor;
// empty when they agree.
std::string differences(const PtyTerminal& t, const Screen& model, const View& view = {}) {
  std::string out;
  for (int r = 1; r <= kRows; ++r) {
    std::string what;
    std::string expected;
    const int tr = r + view.top;
    for (int c = 1; c <= kColumns; ++c) {
      const Cell& want = model.at(r, c);
      const int tc = c + view.left;
      const char32_t glyph = view.glyph(want.ch);
      expected += utf8Encode(glyph);
      if (!what.empty()) continue;
      const bool blank = glyph == U' ';
      if (t.cell(tr, tc) != glyph)
        what = "column " + std::to_string(c) + " shows U+" +
               std::to_string(static_cast<unsigned>(t.cell(tr, tc))) + " for byte " +
               std::to_string(want.ch);
      else if (!blank && t.cellBlinks(tr, tc) != ((want.colour & 16) != 0))
        what = "column " + std::to_string(c) + ": blink differs";
      else if (!blank && view.colours &&
               t.cellForeground(tr, tc) != terminalColour(want.colour & 15))
        what = "column " + std::to_string(c) + ": colour " +
               std::to_string(t.cellForeground(tr, tc)) + " for " + std::to_string(want.colour);
    }
    if (!what.empty())
      out += "row " + std::to_string(r) + ", " + what + "\n  shown:    " + t.row(tr) +
             "\n  expected: " + expected + "\n";
  }
  const int row = std::min(model.row(), kRows) + view.top;
  const int column = std::min(model.column(), kColumns) + view.left;
  if (t.cursorRow() != row || t.cursorColumn() != column)
    out += "cursor at " + std::to_string(t.cursorRow()) + "," + std::to_string(t.cursorColumn()) +
           ", expected " + std::to_string(row) + "," + std::to_string(column) + "\n";
  return out;
}

// Checks that print what differs, once, as text; more can be streamed after them.
#define EXPECT_SAME(differences)                          \
  if (const std::string d_ = (differences); d_.empty()) { \
  } else                                                  \
    ADD_FAILURE() << d_
#define ASSERT_SAME(differences)                          \
  if (const std::string d_ = (differences); d_.empty()) { \
  } else                                                  \
    FAIL() << d_

char32_t asciiGlyph(unsigned char ch) { return static_cast<char32_t>(asciiFallback(ch)); }

// The sequences curses itself sends for xterm-256color that libvterm does not know: the
// title stack is saved on entering the full-screen mode and restored on leaving it.
bool onlyCursesOwnUnknowns(const test::TerminalEvents& e) {
  static const std::set<std::string> kOwn = {"CSI 22;0;0t", "CSI 23;0;0t"};
  for (const auto& u : e.unknown)
    if (!kOwn.count(u)) return false;
  return e.unknownSequences == static_cast<int>(e.unknown.size());
}

std::string unknownList(const test::TerminalEvents& e) {
  std::string out;
  for (const auto& u : e.unknown) out += " [" + u + "]";
  return out;
}

// The browser in a terminal together with its model: every step sends a key's bytes and
// waits until the terminal shows what the model shows after the same keys. `launcher`, when
// given, is a program and its arguments that run the browser (strace, say).
class Session {
 public:
  explicit Session(const std::string& dir, PtyOptions options = {}, View view = {},
                   const std::vector<std::string>& launcher = {})
      : dir_(dir),
        view_(placed(view, options.rows, options.columns)),
        terminal_(launcher.empty() ? test::browserPath() : launcher.front(),
                  withEdition(options, dir, launcher)) {}

  PtyTerminal& terminal() { return terminal_; }
  // The line of keys the model names for the keys so far.
  std::string keysLine() const { return modelOf(dir_, keys_).keysLine; }
  const View& view() const { return view_; }

  // Waits for the screen of the keys so far; returns the differences that remain.
  std::string settled(char32_t (*glyph)(unsigned char) = cp437ToUnicode) {
    View view = view_;
    view.glyph = glyph;
    const Screen model = modelScreen(dir_, keys_);
    terminal_.waitUntil([&] { return differences(terminal_, model, view).empty(); }, 5);
    return differences(terminal_, model, view);
  }
  std::string press(const Key& key, char32_t (*glyph)(unsigned char) = cp437ToUnicode) {
    terminal_.send(key.bytes);
    for (const auto& k : key.keys) keys_.push_back({k});
    return settled(glyph);
  }
  // The key's bytes in one write, its keys all waiting together when the browser reads.
  std::string pressTogether(const Key& key) {
    terminal_.send(key.bytes);
    keys_.push_back(key.keys);
    return settled();
  }
  // Bytes the browser must take as no key at all.
  std::string sendIgnored(const std::string& bytes) {
    terminal_.send(bytes);
    return settled();
  }
  void resize(int rows, int columns) {
    terminal_.resize(rows, columns);
    view_ = placed(view_, rows, columns);
  }

 private:
  static PtyOptions withEdition(PtyOptions options, const std::string& dir,
                                const std::vector<std::string>& launcher) {
    options.args.insert(options.args.begin(), {"-C", dir});
    if (!launcher.empty()) {
      options.args.insert(options.args.begin(), test::browserPath());
      options.args.insert(options.args.begin(), launcher.begin() + 1, launcher.end());
    }
    return options;
  }
  std::string dir_;
  View view_;
  PtyTerminal terminal_;
  Batches keys_;
};

// The frames' sides beside the boxes: columns 31 and 78 of rows 2 to 23.
std::u32string frameColumns(const PtyTerminal& t) {
  std::u32string out;
  for (int r = 2; r <= 23; ++r) {
    out += t.cell(r, 31);
    out += t.cell(r, 78);
  }
  return out;
}

// --- Hostile bytes -------------------------------------------------------------------------

TEST(HostileBytes, StoredTextShowsAsGlyphsAndNeverActsOnTheTerminal) {
  KVMR_E2E_SKIP_WITHOUT_FAKETIME();
  HostileEdition edition;
  Session session(edition.str());
  PtyTerminal& t = session.terminal();
  ASSERT_SAME(session.settled());
  const std::vector<std::string> lines = hostileItemLines();
  // The table, byte by byte, in the ITEM box (rows 3 to 10 from column 33) and, for the
  // first line, in the NAME box (row 16).
  for (int b = 0; b <= 122; ++b) {
    if (b == '*' || b == ':') continue;
    const int row = 3 + b / 16, column = 33 + 2 * (b % 16);
    EXPECT_EQ(t.cell(row, column), cp437ToUnicode(static_cast<unsigned char>(b))) << "byte " << b;
    if (b < 16) {
      EXPECT_EQ(t.cell(16, column), cp437ToUnicode(static_cast<unsigned char>(b))) << b;
    }
  }
  // The sequences are shown, one glyph a byte, on rows 11 to 13.
  for (int k = 0; k < 3; ++k) {
    const std::string& sequence = kHostileSequences[k];
    for (size_t i = 0; i < sequence.size() && i < 44; ++i)
      EXPECT_EQ(t.cell(11 + k, 33 + static_cast<int>(i)),
                cp437ToUnicode(static_cast<unsigned char>(sequence[i])))
          << "sequence " << k << " byte " << i;
  }
  const std::u32string frames = frameColumns(t);
  EXPECT_EQ(t.events().bells, 0);
  EXPECT_EQ(t.events().titleChanges, 0);
  EXPECT_TRUE(onlyCursesOwnUnknowns(t.events())) << unknownList(t.events());

  // The same item again through ITEM mode, then the next item over it and back.
  for (const Key& key : {functionKey(2), functionKey(3), functionKey(4), functionKey(10)}) {
    EXPECT_SAME(session.press(key));
    EXPECT_EQ(frameColumns(t), frames);
  }
  EXPECT_EQ(t.events().bells, 0);
  t.send(functionKey(10).bytes);
  EXPECT_EQ(t.waitExit(), 0);
  EXPECT_EQ(t.events().bells, 1) << "the program's own beep at the end, and no other";
  EXPECT_EQ(t.events().titleChanges, 0);
  EXPECT_TRUE(onlyCursesOwnUnknowns(t.events())) << unknownList(t.events());
  EXPECT_EQ(t.settings(), t.initialSettings());
}

// Every code page 437 byte a key can give, typed at the NAME find prompt as the UTF-8
// character it shows as: 32 to 126 and 128 to 254. (127 and 255 have no character a key
// gives: the one is Backspace, the other shows as a blank.)
TEST(HostileBytes, TypedFindTextEchoesAsGlyphs) {
  KVMR_E2E_SKIP_WITHOUT_FAKETIME();
  HostileEdition edition;
  Session session(edition.str());
  PtyTerminal& t = session.terminal();
  ASSERT_SAME(session.settled());
  const std::u32string frames = frameColumns(t);
  ASSERT_SAME(session.press(functionKey(3)));
  ASSERT_SAME(session.press(functionKey(6)));
  std::vector<unsigned char> all;
  for (int b = 32; b <= 254; ++b)
    if (b != 127) all.push_back(static_cast<unsigned char>(b));
  // In groups that fit the 44 columns of the box, each cleared with Esc before the next.
  for (size_t start = 0; start < all.size(); start += 40) {
    const std::vector<unsigned char> group(
        all.begin() + static_cast<long>(start),
        all.begin() + static_cast<long>(std::min(all.size(), start + 40)));
    ASSERT_SAME(session.press(typed(group))) << "group from byte " << int(group.front());
    for (size_t i = 0; i < group.size(); ++i)
      EXPECT_EQ(t.cell(16, 33 + static_cast<int>(i)), cp437ToUnicode(group[i]))
          << "byte " << int(group[i]);
    EXPECT_EQ(t.cursorRow(), 16);
    EXPECT_EQ(t.cursorColumn(), 33 + static_cast<int>(group.size()));
    EXPECT_EQ(frameColumns(t), frames);
    ASSERT_SAME(session.press(kEsc));
  }
  // All of them, twice, in one go: past the 255 characters an entry holds and far past the
  // box, which shows the entry's end; then Enter searches with it.
  std::vector<unsigned char> twice = all;
  twice.insert(twice.end(), all.begin(), all.end());
  ASSERT_SAME(session.press(typed(twice)));
  EXPECT_EQ(frameColumns(t), frames);
  EXPECT_SAME(session.press(kEnter));
  EXPECT_EQ(frameColumns(t), frames);
  EXPECT_EQ(t.events().bells, 0);
  EXPECT_EQ(t.events().titleChanges, 0);
  EXPECT_TRUE(onlyCursesOwnUnknowns(t.events())) << unknownList(t.events());
}

// Bytes typed that are no character: controls (but those the terminal turns into signals,
// Ctrl-C, Ctrl-\ and Ctrl-Z, the keys Enter, Backspace and Esc, and Tab, which is text), broken
// UTF-8, and UTF-8 characters code page 437 lacks, the C1 controls among them. None of them echoes,
// moves the cursor or reaches the terminal.
TEST(HostileBytes, TypedControlsAndForeignCharactersEchoNothing) {
  KVMR_E2E_SKIP_WITHOUT_FAKETIME();
  HostileEdition edition;
  Session session(edition.str());
  PtyTerminal& t = session.terminal();
  ASSERT_SAME(session.settled());
  ASSERT_SAME(session.press(functionKey(3)));
  ASSERT_SAME(session.press(functionKey(6)));
  ASSERT_SAME(session.press(typed({'A'})));
  const std::string takenElsewhere = "\x03\x1c\x1a\r\n\b\x1b\t";
  std::string controls;
  for (int b = 0; b < 32; ++b)
    if (takenElsewhere.find(static_cast<char>(b)) == std::string::npos)
      controls += static_cast<char>(b);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"controls", controls},
      {"lone continuation bytes", "\x80\x9b\xbf"},
      {"lead bytes never used", "\xc0\xc1\xf5\xf8\xfe\xff"},
      {"a broken sequence", "\xe2\x94"},
      {"an overlong slash", "\xc0\xaf"},
      {"C1 controls as UTF-8 (NEL, CSI, OSC, ST)", "\xc2\x85\xc2\x9b\xc2\x9d\xc2\x9c"},
      // Letters it lacks are spelled in Latin letters: signs it lacks are nothing.
      {"signs code page 437 lacks", "\xe2\x82\xac\xf0\x9f\x98\x80\xef\xbf\xbd"},
      {"a combining character", "\xcc\x81"},
      {"a byte order mark and a zero width joiner", "\xef\xbb\xbf\xe2\x80\x8d"},
  };
  for (const auto& c : cases) {
    EXPECT_SAME(session.sendIgnored(c.bytes)) << c.what;
    // The next character typed lands right after the "A": nothing was taken in between.
    ASSERT_SAME(session.press(typed({'B'}))) << c.what;
    ASSERT_SAME(session.press(Key{"\b", {keys::kBackspace}})) << c.what;
  }
  EXPECT_EQ(t.events().bells, 0);
  EXPECT_EQ(t.events().titleChanges, 0);
  EXPECT_TRUE(onlyCursesOwnUnknowns(t.events())) << unknownList(t.events());
}

// Where the locale is not UTF-8 every cell is sent as printable ASCII: the hostile item
// shows, byte by byte, as the fallback characters.
TEST(HostileBytes, WithoutUtf8EveryCellIsPrintableAscii) {
  KVMR_E2E_SKIP_WITHOUT_FAKETIME();
  HostileEdition edition;
  PtyOptions options;
  options.env = {"LC_ALL=C"};
  Session session(edition.str(), options);
  PtyTerminal& t = session.terminal();
  EXPECT_SAME(session.settled(asciiGlyph));
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kColumns; ++c)
      ASSERT_TRUE(t.cell(r, c) >= 0x20 && t.cell(r, c) < 0x7F) << "row " << r << " column " << c;
  for (unsigned char b : t.output())
    ASSERT_LT(b, 0x80) << "a byte above ASCII sent to a terminal that is not UTF-8";
  EXPECT_SAME(session.press(functionKey(3), asciiGlyph));
  EXPECT_SAME(session.press(functionKey(6), asciiGlyph));
  EXPECT_EQ(t.events().bells, 0);
  EXPECT_EQ(t.events().titleChanges, 0);
}

}  // namespace
}  // namespace kvmr

namespace kvmr {
namespace {

// --- Keys in bursts ------------------------------------------------------------------------

Key repeated(const Key& key, int times) {
  Key all;
  for (int i = 0; i < times; ++i) {
    all.bytes += key.bytes;
    all.keys.insert(all.keys.end(), key.keys.begin(), key.keys.end());
  }
  return all;
}

const Key kDownArrow{"\x1b[B", {keys::kDown}};
const Key kUpArrow{"\x1b[A", {keys::kUp}};

// Arrows that arrive in one write (tmux send-keys, a wheel notch in alternate scroll mode, a
// link that batches) each move once; function keys typed ahead together are both ignored.
TEST(Bursts, EveryArrowOfOneWriteMovesAndFunctionKeysTogetherStayIgnored) {
  KVMR_E2E_SKIP_WITHOUT_FAKETIME();
  Session session(test::sampleEditionDir());
  PtyTerminal& t = session.terminal();
  ASSERT_SAME(session.settled());
  ASSERT_SAME(session.press(functionKey(2)));
  for (int n : {2, 5, 30}) {
    const std::string before = t.screenText();
    ASSERT_SAME(session.press(repeated(kDownArrow, n))) << n << " Downs";
    EXPECT_NE(t.screenText(), before);
    ASSERT_SAME(session.press(repeated(kUpArrow, n))) << n << " Ups";
    EXPECT_EQ(t.screenText(), before);
  }
  const std::string before = t.screenText();
  ASSERT_SAME(session.pressTogether(repeated(functionKey(3), 2)));
  EXPECT_EQ(t.screenText(), before);
  ASSERT_SAME(session.pressTogether(repeated(functionKey(3), 3)));  // the third stands alone
  EXPECT_NE(t.screenText(), before);
}

// --- Today's terminals: redraw, paste, mouse, the cursor -----------------------------------

// Bytes written to the browser's terminal by someone else (a background job, wall).
void writeOverTheScreen(PtyTerminal& t, const std::string& junk) {
  const std::string path = "/proc/" + std::to_string(t.pid()) + "/fd/1";
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::write(fd, junk.data(), junk.size()), static_cast<ssize_t>(junk.size()));
  ::close(fd);
}

const Key kCtrlL{"\x0c", {}};  // no key for the program: the console's own

// Ctrl-L paints the whole screen again from what the browser holds, whatever was written over
// it, in every wait: a mode, a prompt, a page that waits for any key (which it does not leave).
TEST(Redraw, CtrlLPaintsOverWhatElseWasWrittenAndIsNoKey) {
  KVMR_E2E_SKIP_WITHOUT_FAKETIME();
  Session session(test::sampleEditionDir());
  PtyTerminal& t = session.terminal();
  ASSERT_SAME(session.settled());
  const std::vector<Key> steps[] = {
      {functionKey(2), functionKey(3)},                 // a mode
      {functionKey(6)},                                 // ITEM mode's find key is F6: a prompt
      {kEsc, kEnter, functionKey(10), functionKey(9)},  // the profile, waiting for any key
  };
  const std::string junk = "\x1b[5;5HJUNK JUNK\x1b[1;1H\x1b[0;7mMORE\x1b[20;40H";
  for (const auto& keysBefore : steps) {
    for (const Key& k : keysBefore) ASSERT_SAME(session.press(k));
    writeOverTheScreen(t, junk);
    ASSERT_TRUE(t.waitUntil([&] { return shows(t, 5, "JUNK JUNK"); }, 5)) << t.screenText();
    EXPECT_SAME(session.press(kCtrlL));
    EXPECT_FALSE(shows(t, 0, "JUNK")) << t.screenText();
  }
  EXPECT_SAME(session.press(typed({'x'})));  // the profile's own key, the next after Ctrl-L
  EXPECT_EQ(t.events().bells, 0);
}

Key pasted(const std::string& text, std::vector<std::string> keysTyped) {
  return {"\x1b[200~" + text + "\x1b[201~", std::move(keysTyped)};
}

// A paste types at a prompt, up to its first line end, and is nothing anywhere else: not the
// q on a line of its own at the main menu, not the keys inside it.
TEST(Paste, TypesAtAPromptUpToItsFirstLineEndAndIsNothingElsewhere) {
  KVMR_E2E_SKIP_WITHOUT_FAKETIME();
  Session session(test::sampleEditionDir());
  PtyTerminal& t = session.terminal();
  ASSERT_SAME(session.settled());
  EXPECT_SAME(session.sendIgnored("\x1b[200~x\rq\r\x1b[201~"));  // the main menu
  EXPECT_SAME(session.sendIgnored("\x1b[200~\x1b[21~q\x1b[201~"));
  EXPECT_SAME(session.sendIgnored("\x1b[200~\xd0\xa9\x1b[201~\xd0\xa9"));  // Щ, pasted and typed
  ASSERT_SAME(session.press(functionKey(2)));
  EXPECT_SAME(session.sendIgnored("\x1b[200~\x1b[B\x1b[Bq\x1b[201~"));  // a mode
  ASSERT_SAME(session.press(typed({'/'})));
  ASSERT_SAME(session.press(pasted("dragon\rq\r", {"d", "r", "a", "g", "o", "n"})));
  EXPECT_TRUE(shows(t, 3, "dragon")) << t.screenText();
  ASSERT_SAME(session.press(kEnter));
  EXPECT_TRUE(shows(t, 0, "DRAGON")) << t.screenText();
  EXPECT_TRUE(t.running());
  EXPECT_SAME(session.press(functionKey(3)));  // still in ITEM mode
  // A Tab in a paste is text, as typed; a control is nothing, Ctrl-L among them.
  ASSERT_SAME(session.press(typed({'/'})));
  EXPECT_SAME(session.press(pasted("x\x0c\x01\ty\x1b[A", {"x", "\t", "y"})));
  EXPECT_SAME(session.press(kEsc));
  // A paste whose end mark never comes ends after a second without bytes (here, at the
  // prompt, it types): the keys after it count again.
  t.send("\x1b[200~zz");
  t.settle(1.3);
  EXPECT_SAME(session.press(Key{"Q", {"z", "z", "Q"}}));
  // Letters beyond the code page type in a paste too, spelled as the items spell them.
  EXPECT_SAME(session.press(pasted("\xd0\xa9\xd1\x83\xd0\xba\xd0\xb0",
                                   {kTypedCharacter + "\xd0\xa9", kTypedCharacter + "\xd1\x83",
                                    kTypedCharacter + "\xd0\xba", kTypedCharacter + "\xd0\xb0"})));
  EXPECT_TRUE(shows(t, 3, "zzQShchuka")) << t.screenText();
}

// SGR mouse reports: a press and its release.
Key click(int row, int column, std::vector<std::string> keysGiven, int button = 0) {
  const std::string at = std::to_string(column) + ";" + std::to_string(row);
  const std::string b = std::to_string(button);
  return {"\x1b[<" + b + ";" + at + "M\x1b[<" + b + ";" + at + "m", std::move(keysGiven)};
}
Key wheel(bool down, int times, int row = 10, int column = 50) {
  Key all;
  for (int i = 0; i < times; ++i) {
    all.bytes += "\x1b[<" + std::string(down ? "65" : "64") + ";" + std::to_string(column) + ";" +
                 std::to_string(row) + "M";
    all.keys.push_back(down ? keys::kWheelDown : keys::kWheelUp);
  }
  return all;
}

struct MouseCase {
  const char* name;
  int rows, columns;
};

class Mouse : public ::testing::TestWithParam<MouseCase> {};

// A click on a legend line acts as that line's key (on its text, or on the second line of F10);
// a click beside it, on the boxes or the frame is nothing; the wheel moves as Up and Down in a
// mode and is nothing at the main menu. Clicks are reported and nothing else (no motion).
TEST_P(Mouse, ClicksOnLegendLinesAndTheWheel) {
  KVMR_E2E_SKIP_WITHOUT_FAKETIME();
  const MouseCase& c = GetParam();
  PtyOptions options;
  options.rows = c.rows;
  options.columns = c.columns;
  Session session(test::sampleEditionDir(), options);
  PtyTerminal& t = session.terminal();
  ASSERT_SAME(session.settled());
  EXPECT_EQ(t.events().mouse, VTERM_PROP_MOUSE_CLICK);
  const int top = session.view().top, left = session.view().left;
  const auto at = [&](int row, int column, std::vector<std::string> k) {
    return click(row + top, column + left, std::move(k));
  };
  // Beside the legend, on a box, on the frame, on the blank after "F6": nothing.
  for (const auto& [row, column] : {std::pair{3, 29}, {5, 40}, {1, 10}, {13, 12}, {4, 5}})
    EXPECT_SAME(session.sendIgnored(at(row, column, {}).bytes)) << row << "," << column;
  EXPECT_SAME(session.press(wheel(true, 3)));          // the main menu: nothing
  ASSERT_SAME(session.press(at(5, 8, {keys::F(2)})));  // "F2  Item": ITEM mode
  EXPECT_TRUE(shows(t, 5 + top, "F2  First Item")) << t.screenText();
  // Each of ITEM mode's legend lines that moves, on its key, its words and between them.
  for (const auto& [row, column, n] :
       {std::tuple{7, 3, 3}, {7, 12, 3}, {9, 6, 4}, {11, 4, 5}, {5, 9, 2}, {15, 3, 7}, {17, 15, 8}})
    ASSERT_SAME(session.press(at(row, column, {keys::F(n)}))) << "F" << n;
  ASSERT_SAME(session.press(wheel(true, 5)));  // one notch in alternate scroll: five Downs
  ASSERT_SAME(session.press(wheel(false, 2)));
  ASSERT_SAME(session.press(at(22, 10, {keys::F(10)})));  // "previous screen", F10's second line
  EXPECT_TRUE(shows(t, 5 + top, "F2  Item")) << t.screenText();
  ASSERT_SAME(session.press(at(3, 4, {keys::F(1)})));  // the help menu, from its own lines
  ASSERT_SAME(session.press(at(6, 20, {keys::F(3)})));
  ASSERT_SAME(session.press(typed({'x'})));
  ASSERT_SAME(session.press(at(20, 30, {keys::F(10)})));
  EXPECT_TRUE(shows(t, 22 + top, "program")) << t.screenText();
  t.send(at(22, 9, {}).bytes);  // "program", the second line of F10: the end
  EXPECT_EQ(t.waitExit(), 0);
  EXPECT_EQ(e2e::modesLeftOn(t.output()), "");
}

INSTANTIATE_TEST_SUITE_P(Windows, Mouse,
                         ::testing::Values(MouseCase{"80x25", 25, 80},
                                           MouseCase{"LargerCentred", 31, 100}),
                         [](const auto& param) { return std::string(param.param.name); });

// A window with a row under the picture shows the current screen's keys there, each screen
// its own (none at a page that waits for any key); a window without that row shows none.
TEST(KeysLine, UnderThePictureWhereThereIsRoom) {
  KVMR_E2E_SKIP_WITHOUT_FAKETIME();
  for (int rows : {26, 30}) {
    PtyOptions options;
    options.rows = rows;
    Session session(test::sampleEditionDir(), options);
    PtyTerminal& t = session.terminal();
    const int under = session.view().top + kRows + 1;
    const auto lineShown = [&] {
      std::string row = t.row(under);
      return row.erase(row.find_last_not_of(' ') + 1);
    };
    ASSERT_SAME(session.settled());
    const struct {
      Key key;
      const char* line;
    } steps[] = {
        {functionKey(2), kItemModeKeysLine},
        {typed({'/'}), kPromptKeysLine},
        {typed({'Z'}), kPromptKeysLine},
        {kEnter, kItemModeKeysLine},
        {functionKey(10), kMainKeysLine},
        {functionKey(3), kModeKeysLine},
        {functionKey(10), kMainKeysLine},
        {functionKey(1), kHelpMenuKeysLine},
        {functionKey(2), ""},
        {typed({'x'}), kHelpMenuKeysLine},
        {typed({'q'}), kMainKeysLine},
    };
    EXPECT_EQ(lineShown(), kMainKeysLine);
    for (size_t i = 0; i < std::size(steps); ++i) {
      ASSERT_SAME(session.press(steps[i].key)) << "step " << i;
      EXPECT_EQ(lineShown(), steps[i].line) << "step " << i;
    }
    EXPECT_EQ(session.keysLine(), kMainKeysLine);
  }
  Session small(test::sampleEditionDir());
  ASSERT_SAME(small.settled());
  EXPECT_EQ(small.terminal().output().find(kMainKeysLine), std::string::npos);
}

// --no-mouse and KVMR_MOUSE=0 leave the mouse to the terminal: no reports asked for.
TEST(Mouse, LeftToTheTerminalWhenNotWanted) {
  KVMR_E2E_SKIP_WITHOUT_FAKETIME();
  struct Case {
    const char* what;
    std::vector<std::string> args, env;
  } cases[] = {{"--no-mouse", {"--no-mouse"}, {}}, {"KVMR_MOUSE=0", {}, {"KVMR_MOUSE=0"}}};
  for (const Case& c : cases) {
    PtyOptions options;
    options.args = c.args;
    options.env = c.env;
    Session session(test::sampleEditionDir(), options);
    PtyTerminal& t = session.terminal();
    ASSERT_SAME(session.settled()) << c.what;
    EXPECT_EQ(t.events().mouse, 0) << c.what;
    EXPECT_EQ(t.output().find("\x1b[?1000h"), std::string::npos) << c.what;
    EXPECT_NE(t.output().find("\x1b[?2004h"), std::string::npos) << c.what;
  }
}

// What the browser puts on the clipboard after `keys`, run with the scripted console.
std::vector<std::string> modelCopies(const std::string& dir, const std::vector<std::string>& keys) {
  test::Harness h(dir);
  h.console.clock = LocalTime{1993, 1, 1, 10, 0, 0};
  for (const auto& k : keys) h.console.press(k);
  try {
    runProgram(h.p());
  } catch (const ScriptExhausted&) {
  }
  return h.console.copies;
}

// y in a mode sends the shown item's text with OSC 52 (inside GNU screen's pass-through under
// screen), in a write that changes nothing on the screen; a terminal that takes no clipboard
// text gets none.
TEST(Copy, YSendsTheShownItemToTheClipboard) {
  KVMR_E2E_SKIP_WITHOUT_FAKETIME();
  const struct {
    const char* term;
    const char *start, *end;  // none: no clipboard
  } cases[] = {
      {"xterm-256color", "\x1b]52;c;", "\x1b\\"},
      {"screen", "\x1bP\x1b]52;c;", "\x07\x1b\\"},
      {"linux", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    PtyOptions options;
    options.env = {std::string("TERM=") + c.term};
    View view;
    view.colours = std::string(c.term).find("256color") != std::string::npos;
    Session session(test::sampleEditionDir(), options, view);
    PtyTerminal& t = session.terminal();
    ASSERT_SAME(session.settled()) << c.term;
    ASSERT_SAME(session.press(functionKey(3)));
    ASSERT_SAME(session.press(functionKey(3)));
    const size_t before = t.output().size();
    ASSERT_SAME(session.press(typed({'y'}))) << c.term;
    t.settle(0.1);
    const std::string sent = t.output().substr(before);
    const auto copies = modelCopies(test::sampleEditionDir(), {keys::F(3), keys::F(3), "y"});
    ASSERT_EQ(copies.size(), 1u);
    if (!c.start) {
      EXPECT_EQ(sent.find("52;"), std::string::npos) << c.term;
      continue;
    }
    TerminalStrings strings;
    strings.copyStart = c.start;
    strings.copyEnd = c.end;
    EXPECT_EQ(sent, clipboardSequence(strings, copies[0])) << c.term;
  }
}

// The cursor is a blinking underline while the browser runs, where the entry can set its shape,
// and the terminal's own again at every end; an entry without the strings gets neither.
TEST(Cursor, ABlinkingUnderlineWhileRunningAndTheTerminalsOwnAfter) {
  KVMR_E2E_SKIP_WITHOUT_FAKETIME();
  for (const char* term : {"xterm-256color", "tmux-256color", "linux"}) {
    PtyOptions options;
    options.env = {std::string("TERM=") + term};
    View view;
    view.colours = std::string(term).find("256color") != std::string::npos;
    Session session(test::sampleEditionDir(), options, view);
    PtyTerminal& t = session.terminal();
    ASSERT_SAME(session.settled()) << term;
    const bool can = std::string(term) != "linux";
    EXPECT_EQ(t.events().cursorShape, can ? VTERM_PROP_CURSORSHAPE_UNDERLINE : 1) << term;
    EXPECT_TRUE(t.events().cursorBlink) << term;
    EXPECT_EQ(t.output().find("\x1b[3 q") != std::string::npos, can) << term;
    t.send(functionKey(10).bytes);
    EXPECT_EQ(t.waitExit(), 0) << term;
    EXPECT_EQ(t.events().cursorShape, 1) << term;
    EXPECT_EQ(e2e::modesLeftOn(t.output()), "") << term;
  }
}

// --- Signals and surroundings ---------------------------------------------------------------

// The end of the full-screen mode is seen on the terminal: the screen the shell had is back
// (empty here), the cursor shows and the settings are those from before the start.
std::string terminalGivenBack(const PtyTerminal& t) {
  std::string out;
  if (t.events().altScreen) out += "still in the full-screen mode\n";
  if (!t.events().cursorVisible) out += "the cursor is hidden\n";
  if (t.screenText().find("\u2554") != std::string::npos) out += "the browser's screen is shown\n";
  if (t.settings() != t.initialSettings())
    out += "settings " + t.settings() + ", before " + t.initialSettings() + "\n";
  if (const std::string on = e2e::modesLeftOn(t.output()); !on.empty()) out += on + "\n";
  return out;
}

enum class Where { Mode, FindPrompt };
enum class How { Kill, Key };

struct SignalCase {
  const char* name;
  int signal;
  Where where;
  How how = How::Kill;
};

class Signals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(Signals, EndWithTheSignalsStatusAndGiveTheTerminalBack) {
  KVMR_E2E_SKIP_WITHOUT_FAKETIME();
  const SignalCase& c = GetParam();
  Session session(test::sampleEditionDir());
  PtyTerminal& t = session.terminal();
  ASSERT_SAME(session.settled());
  if (c.where == Where::Mode) {
    ASSERT_SAME(session.press(functionKey(2)));  // ITEM mode, at the second item
    ASSERT_SAME(session.press(functionKey(3)));
  } else {
    ASSERT_SAME(session.press(functionKey(3)));  // NAME mode's find prompt, two letters typed
    ASSERT_SAME(session.press(functionKey(6)));
    ASSERT_SAME(session.press(typed({'S', 'M'})));
  }
  if (c.how == How::Kill)
    t.signal(c.signal);
  else
    t.send(c.signal == SIGINT ? "\x03" : "\x1c");  // the terminal's interrupt and quit keys
  EXPECT_EQ(t.waitExit(), 128 + c.signal);
  EXPECT_SAME(terminalGivenBack(t));
}

// Every signal whose default action ends a process, sent in a mode; the four a user sends
// most also at the find prompt, and the two the terminal's keys send.
std::vector<SignalCase> signalCases() {
  static const std::pair<const char*, int> kEnding[] = {
      {"Hup", SIGHUP},   {"Int", SIGINT},       {"Quit", SIGQUIT},     {"Ill", SIGILL},
      {"Trap", SIGTRAP}, {"Abrt", SIGABRT},     {"Bus", SIGBUS},       {"Fpe", SIGFPE},
      {"Usr1", SIGUSR1}, {"Segv", SIGSEGV},     {"Usr2", SIGUSR2},     {"Pipe", SIGPIPE},
      {"Alrm", SIGALRM}, {"Term", SIGTERM},     {"Stkflt", SIGSTKFLT}, {"Xcpu", SIGXCPU},
      {"Xfsz", SIGXFSZ}, {"Vtalrm", SIGVTALRM}, {"Prof", SIGPROF},     {"Io", SIGIO},
      {"Pwr", SIGPWR},   {"Sys", SIGSYS},
  };
  static std::vector<std::string> names;  // the cases hold pointers into it
  if (names.empty()) {
    for (const auto& [name, signal] : kEnding) names.push_back(std::string(name) + "InAMode");
    for (const char* name : {"Int", "Term", "Hup", "Quit"})
      names.push_back(std::string(name) + "AtThePrompt");
  }
  std::vector<SignalCase> cases;
  size_t i = 0;
  for (const auto& [name, signal] : kEnding)
    cases.push_back({names[i++].c_str(), signal, Where::Mode});
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
    cases.push_back({names[i++].c_str(), signal, Where::FindPrompt});
  cases.push_back({"CtrlCAtThePrompt", SIGINT, Where::FindPrompt, How::Key});
  cases.push_back({"CtrlBackslashAtThePrompt", SIGQUIT, Where::FindPrompt, How::Key});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, Signals, ::testing::ValuesIn(signalCases()),
                         [](const auto& param) { return std::string(param.param.name); });

// Ctrl-S and Ctrl-Q are keys like any other here, not the terminal's flow control: a stray
// Ctrl-S would freeze the screen, and while a write waits for the terminal no signal can be
// served, so SIGTERM would not end the browser.
TEST(Surroundings, CtrlSNeitherFreezesTheScreenNorHoldsOffSignals) {
  KVMR_E2E_SKIP_WITHOUT_FAKETIME();
  Session session(test::sampleEditionDir());
  PtyTerminal& t = session.terminal();
  ASSERT_SAME(session.settled());
  ASSERT_SAME(session.press(functionKey(3)));
  t.send("\x13");
  EXPECT_SAME(session.press(functionKey(3)));
  t.signal(SIGTERM);
  EXPECT_EQ(t.waitExit(3), 128 + SIGTERM);
  t.send("\x11");  // had it stopped the output after all, this lets the browser end
  t.waitExit(3);
  EXPECT_SAME(terminalGivenBack(t));
}

// In the real terminal too an Esc leads in a function key for a second only: later, the
// digit is a digit, which the main menu ignores; at once, Esc 2 opens ITEM mode.
TEST(Surroundings, AnEscIsForgottenAfterASecond) {
  KVMR_E2E_SKIP_WITHOUT_FAKETIME();
  Session session(test::sampleEditionDir());
  PtyTerminal& t = session.terminal();
  ASSERT_SAME(session.settled());
  t.send("\x1b");
  t.settle(1.2);
  t.send("2");
  t.settle(0.3);
  EXPECT_SAME(session.settled());
  EXPECT_SAME(
      session.press(Key{"\x1b"
                        "2",
                        {keys::F(2)}}));
}

// The terminal closed under it (a window closed, a connection dropped): the browser ends as
// after SIGHUP and does not stay behind reading a terminal that is gone.
TEST(Surroundings, ATerminalThatGoesAwayEndsTheBrowser) {
  KVMR_E2E_SKIP_WITHOUT_FAKETIME();
  Session session(test::sampleEditionDir());
  PtyTerminal& t = session.terminal();
  ASSERT_SAME(session.settled());
  ASSERT_SAME(session.press(functionKey(3)));
  ASSERT_SAME(session.press(functionKey(6)));
  t.hangUp();
  EXPECT_EQ(t.waitExit(5), 128 + SIGHUP);
}

// The notice a window too small shows: the size it needs, the size it has, the way out.
std::string tooSmallNotice(int rows, int columns) {
  return "Please make the terminal at least 80 columns by 24 rows. It has " +
         std::to_string(columns) + " columns and " + std::to_string(rows) +
         " rows now. Ctrl-C ends the program.";
}

// The screen shows the notice, its words broken into lines that fit, and nothing else; in a
// window too small for all of it, as much of it as fits.
bool showsOnlyTheNotice(const PtyTerminal& t, int rows, int columns) {
  std::string words;
  for (int r = 1; r <= rows; ++r) {
    std::string line = t.row(r);
    line.erase(line.find_last_not_of(' ') + 1);
    if (line.empty()) continue;
    if (line.front() == ' ') return false;
    words += (words.empty() ? "" : " ") + line;
  }
  const std::string notice = tooSmallNotice(rows, columns);
  if (rows >= 8 && columns >= 40) return words == notice;
  return !words.empty() && (words == notice || notice.rfind(words + " ", 0) == 0);
}

struct ResizeCase {
  const char* name;
  Where where;
  int rows, columns;  // the size it is shrunk to
};

class Resize : public ::testing::TestWithParam<ResizeCase> {};

// Shrunk below 80x24 the browser asks for room and takes no key; grown again it shows the
// screen it showed before, cell for cell, and goes on where it was.
TEST_P(Resize, BelowTheSmallestSizeAndBack) {
  KVMR_E2E_SKIP_WITHOUT_FAKETIME();
  const ResizeCase& c = GetParam();
  Session session(test::sampleEditionDir());
  PtyTerminal& t = session.terminal();
  ASSERT_SAME(session.settled());
  Key next;
  if (c.where == Where::Mode) {
    ASSERT_SAME(session.press(functionKey(2)));
    ASSERT_SAME(session.press(functionKey(3)));
    next = functionKey(3);
  } else {
    ASSERT_SAME(session.press(functionKey(3)));
    ASSERT_SAME(session.press(functionKey(6)));
    ASSERT_SAME(session.press(typed({'S', 'M'})));
    next = typed({'I'});
  }
  const std::string before = t.screenText();
  session.resize(c.rows, c.columns);
  ASSERT_TRUE(t.waitUntil([&] { return showsOnlyTheNotice(t, c.rows, c.columns); }, 5))
      << t.screenText();
  t.send(next.bytes);  // not taken: it would act on a screen nobody sees
  t.settle(0.2);
  EXPECT_TRUE(showsOnlyTheNotice(t, c.rows, c.columns)) << t.screenText();
  session.resize(24, 79);  // still too small
  ASSERT_TRUE(t.waitUntil([&] { return showsOnlyTheNotice(t, 24, 79); }, 5)) << t.screenText();
  session.resize(kRows, kColumns);
  EXPECT_SAME(session.settled());
  EXPECT_EQ(t.screenText(), before);
  EXPECT_SAME(session.press(next));  // taken once, now
  EXPECT_EQ(t.events().bells, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Resize,
    ::testing::Values(ResizeCase{"OneRowShortInAMode", Where::Mode, 23, 80},
                      ResizeCase{"TinyInAMode", Where::Mode, 10, 40},
                      ResizeCase{"OneRowShortAtThePrompt", Where::FindPrompt, 23, 80},
                      ResizeCase{"NarrowAtThePrompt", Where::FindPrompt, 30, 60},
                      ResizeCase{"MatchboxInAMode", Where::Mode, 6, 12}),
    [](const auto& param) { return std::string(param.param.name); });

// --- The window and the environment ---------------------------------------------------------

// Control sequences of a kind in what the browser wrote: cursor addresses (CSI row;column H)
// that point outside a window of that size, and graphic renditions that set a colour.
struct Sequences {
  int addressesOutside = 0;
  int colourChanges = 0;
};

Sequences sequencesIn(const std::string& output, int rows, int columns) {
  Sequences found;
  for (size_t i = output.find("\x1b["); i != std::string::npos; i = output.find("\x1b[", i + 1)) {
    size_t j = i + 2;
    while (j < output.size() &&
           (std::isdigit(static_cast<unsigned char>(output[j])) || output[j] == ';'))
      ++j;
    if (j == output.size()) break;
    std::vector<int> numbers;
    std::stringstream parameters(output.substr(i + 2, j - i - 2));
    for (std::string n; std::getline(parameters, n, ';');)
      numbers.push_back(n.empty() ? 0 : std::stoi(n));
    if (output[j] == 'H' && numbers.size() == 2 && (numbers[0] > rows || numbers[1] > columns))
      ++found.addressesOutside;
    if (output[j] == 'm')
      for (int n : numbers)
        if ((n >= 30 && n <= 49) || (n >= 90 && n <= 107)) ++found.colourChanges;
  }
  return found;
}

// Everything of the window outside the 80x25 picture is blank, but for the line of keys
// right under it (at the picture's left) where the window has that row.
std::string besideThePicture(const PtyTerminal& t, int rows, int columns, const View& view,
                             const std::string& keysLine) {
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= columns; ++c) {
      const bool inside =
          r > view.top && r <= view.top + kRows && c > view.left && c <= view.left + kColumns;
      const int k = c - view.left - 1;
      const char32_t want =
          r == view.top + kRows + 1 && k >= 0 && k < static_cast<int>(keysLine.size())
              ? static_cast<char32_t>(keysLine[static_cast<size_t>(k)])
              : U' ';
      if (!inside && t.cell(r, c) != want)
        return "row " + std::to_string(r) + " column " + std::to_string(c) + " is not blank:\n" +
               t.screenText();
    }
  return "";
}

struct WindowCase {
  const char* name;
  int rows, columns;
  std::vector<std::string> env;
};

class Windows : public ::testing::TestWithParam<WindowCase> {};

// The size is the window's own, whatever LINES and COLUMNS a shell left behind: a window of
// 80x24 or more shows the picture (in its middle when larger) and takes keys; a smaller one
// shows the notice and nothing beyond its edges.
TEST_P(Windows, ThePictureFollowsTheWindowsOwnSize) {
  KVMR_E2E_SKIP_WITHOUT_FAKETIME();
  const WindowCase& c = GetParam();
  PtyOptions options;
  options.rows = c.rows;
  options.columns = c.columns;
  options.env = c.env;
  Session session(test::sampleEditionDir(), options);
  PtyTerminal& t = session.terminal();
  if (c.rows < kRows - 1 || c.columns < kColumns) {
    EXPECT_TRUE(t.waitUntil([&] { return showsOnlyTheNotice(t, c.rows, c.columns); }, 5))
        << t.screenText();
    EXPECT_EQ(sequencesIn(t.output(), c.rows, c.columns).addressesOutside, 0);
    return;
  }
  ASSERT_SAME(session.settled());
  EXPECT_SAME(besideThePicture(t, c.rows, c.columns, session.view(), session.keysLine()));
  ASSERT_SAME(session.press(functionKey(2)));
  ASSERT_SAME(session.press(functionKey(3)));
  EXPECT_SAME(besideThePicture(t, c.rows, c.columns, session.view(), session.keysLine()));
  EXPECT_EQ(sequencesIn(t.output(), c.rows, c.columns).addressesOutside, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Windows,
    ::testing::Values(
        WindowCase{"StaleSmallSizeInANormalWindow", 25, 80, {"LINES=5", "COLUMNS=20"}},
        WindowCase{"StaleNormalSizeInASmallWindow", 20, 50, {"LINES=25", "COLUMNS=80"}},
        WindowCase{"StaleNormalSizeInAWideWindow", 25, 120, {"LINES=25", "COLUMNS=80"}},
        WindowCase{"LargerWindowCentred", 31, 100, {}},
        WindowCase{"OneMoreEachWayStaysInTheCorner", 26, 81, {}}),
    [](const auto& param) { return std::string(param.param.name); });

// A window made larger and smaller again moves the picture to its middle and back, and the
// browser goes on where it was.
TEST(Windows, GrowingAndShrinkingMovesThePicture) {
  KVMR_E2E_SKIP_WITHOUT_FAKETIME();
  Session session(test::sampleEditionDir());
  PtyTerminal& t = session.terminal();
  ASSERT_SAME(session.settled());
  ASSERT_SAME(session.press(functionKey(3)));
  session.resize(35, 132);
  EXPECT_SAME(session.settled());
  EXPECT_SAME(besideThePicture(t, 35, 132, session.view(), session.keysLine()));
  EXPECT_SAME(session.press(functionKey(3)));
  session.resize(kRows, kColumns);
  EXPECT_SAME(session.settled());
  EXPECT_SAME(session.press(functionKey(4)));
}

struct ColourCase {
  const char* name;
  std::vector<std::string> env;
  bool colours;
};

class Colours : public ::testing::TestWithParam<ColourCase> {};

// NO_COLOR set and not empty: not one colour is sent, and the marks that are colour and
// blink otherwise (the mode pointer, the find bar) show through bold and blink.
TEST_P(Colours, NoColorMeansNoColourAndTheMarksStayVisible) {
  KVMR_E2E_SKIP_WITHOUT_FAKETIME();
  const ColourCase& c = GetParam();
  PtyOptions options;
  options.env = c.env;
  View view;
  view.colours = c.colours;
  Session session(test::sampleEditionDir(), options, view);
  PtyTerminal& t = session.terminal();
  ASSERT_SAME(session.settled());
  ASSERT_SAME(session.press(functionKey(2)));  // ITEM mode: the pointer beside row 3
  const auto marked = [&](int row, int column) {
    return t.cellBlinks(row, column) &&
           (c.colours ? t.cellForeground(row, column) == terminalColour(10)
                      : t.cellBold(row, column));
  };
  EXPECT_TRUE(marked(3, 29));
  ASSERT_SAME(session.press(functionKey(10)));
  ASSERT_SAME(session.press(functionKey(3)));
  ASSERT_SAME(session.press(functionKey(6)));  // NAME mode's find bar on row 16
  for (int column = 33; column <= 76; ++column) EXPECT_TRUE(marked(16, column)) << column;
  EXPECT_TRUE(marked(16, 29));
  const int colourChanges = sequencesIn(t.output(), kRows, kColumns).colourChanges;
  if (c.colours)
    EXPECT_GT(colourChanges, 0);
  else
    EXPECT_EQ(colourChanges, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Colours,
                         ::testing::Values(ColourCase{"NoColorSet", {"NO_COLOR=1"}, false},
                                           ColourCase{"NoColorEmpty", {"NO_COLOR="}, true},
                                           ColourCase{"NoColorUnset", {"NO_COLOR"}, true}),
                         [](const auto& param) { return std::string(param.param.name); });

// The picture is built from each terminal's own entry: with cursor addressing alone (vt100,
// which also pads), with eight colours (linux, screen, rxvt), with other ways to move and
// erase. libvterm stands in for them all, so what is compared is where every glyph lands
// and what blinks; colours are compared on the 16-colour entries only.
class Entries : public ::testing::TestWithParam<const char*> {};

TEST_P(Entries, EveryTerminalEntryGivesTheSamePicture) {
  KVMR_E2E_SKIP_WITHOUT_FAKETIME();
  PtyOptions options;
  options.env = {std::string("TERM=") + GetParam()};
  View view;
  view.colours = std::string(GetParam()).find("256color") != std::string::npos;
  Session session(test::sampleEditionDir(), options, view);
  ASSERT_SAME(session.settled());
  for (const Key& key : {functionKey(2), functionKey(3), functionKey(5), functionKey(10),
                         functionKey(4), functionKey(3), functionKey(6), typed({'M', 'U'})})
    ASSERT_SAME(session.press(key));
  ASSERT_SAME(session.press(kEnter));
}

// A terminal type without an entry here whose family has one (xterm-kitty and the like): the
// family's entry draws the same picture, and at the end one line says which it was.
TEST(Entries, AnUnknownTypeOfAKnownFamilyBorrowsItsEntryAndSaysSo) {
  KVMR_E2E_SKIP_WITHOUT_FAKETIME();
  PtyOptions options;
  options.env = {"TERM=xterm-kitty"};
  options.stderrPipe = true;
  Session session(test::sampleEditionDir(), options);
  PtyTerminal& t = session.terminal();
  ASSERT_SAME(session.settled());
  ASSERT_SAME(session.press(functionKey(2)));
  ASSERT_SAME(session.press(functionKey(3)));
  EXPECT_EQ(t.stderrText(), "") << "said before the end";
  ASSERT_SAME(session.press(functionKey(10)));
  t.send(functionKey(10).bytes);
  EXPECT_EQ(t.waitExit(), 0);
  EXPECT_EQ(t.stderrText(),
            "kvmr: terminal type 'xterm-kitty' has no terminfo entry here; 'xterm-256color' was "
            "used in its place\n");
}

INSTANTIATE_TEST_SUITE_P(Terminals, Entries,
                         ::testing::Values("vt100", "vt220", "linux", "screen", "rxvt",
                                           "tmux-256color", "xterm-256color"),
                         [](const auto& param) {
                           std::string name = param.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

// A terminal whose erasing takes its own background rather than the current one (GNU screen's
// entries have no bce): nothing is erased after the first clear, every cell of the picture is
// written, and every cell is black behind. libvterm itself erases in the current background,
// so what is checked beyond the cells is that no erasing sequence was sent.
class WithoutBce : public ::testing::TestWithParam<const char*> {};

TEST_P(WithoutBce, EveryCellIsWrittenOnBlack) {
  KVMR_E2E_SKIP_WITHOUT_FAKETIME();
  PtyOptions options;
  options.env = {std::string("TERM=") + GetParam()};
  View view;
  view.colours = std::string(GetParam()).find("256color") != std::string::npos;
  Session session(test::sampleEditionDir(), options, view);
  PtyTerminal& t = session.terminal();
  ASSERT_SAME(session.settled());
  const size_t start = t.output().size();
  for (const Key& key :
       {functionKey(2), functionKey(3), functionKey(10), functionKey(1), functionKey(2),
        typed({'x'}), functionKey(10), functionKey(3), functionKey(6), typed({'M', 'U'}), kEnter})
    ASSERT_SAME(session.press(key));
  for (int r = 1; r < kRows; ++r)
    for (int c = 1; c <= kColumns; ++c)
      ASSERT_EQ(t.cellBackground(r, c), 0) << "row " << r << " column " << c;
  const std::string updates = t.output().substr(start);
  EXPECT_EQ(updates.find("\x1b[K"), std::string::npos);
  for (size_t i = updates.find("\x1b["); i != std::string::npos; i = updates.find("\x1b[", i + 1)) {
    size_t j = i + 2;
    while (j < updates.size() && std::isdigit(static_cast<unsigned char>(updates[j]))) ++j;
    ASSERT_FALSE(j < updates.size() && j > i + 2 && updates[j] == 'X')
        << "an erase of characters at byte " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, WithoutBce,
                         ::testing::Values("screen", "screen.xterm-256color"),
                         [](const auto& param) {
                           std::string name = param.param;
                           for (char& c : name)
                             if (c == '-' || c == '.') c = '_';
                           return name;
                         });

// --- One write per update ----------------------------------------------------------------

std::string programOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = folder + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// The writes to the terminal (file descriptor 1) that strace has logged so far, and their bytes.
struct Writes {
  int count = 0;
  long bytes = 0;
};

Writes writesToTheTerminal(const std::string& log) {
  std::ifstream in(log);
  Writes w;
  for (std::string line; std::getline(in, line);) {
    const size_t call = line.find("write(1, ");
    const size_t result = line.rfind(") = ");
    if (call == std::string::npos || result == std::string::npos) continue;
    ++w.count;
    w.bytes += std::atol(line.c_str() + result + 4);
  }
  return w;
}

// The log is written just after each call returns, so it may trail the screen a little.
Writes writesOnceSettled(const std::string& log) {
  Writes last = writesToTheTerminal(log);
  for (int quiet = 0, rounds = 0; quiet < 3 && rounds < 100; ++rounds) {
    ::usleep(20000);
    const Writes now = writesToTheTerminal(log);
    quiet = now.count == last.count ? quiet + 1 : 0;
    last = now;
  }
  return last;
}

// Each key's change of the screen reaches the terminal in one write(2), however much changes:
// a line, a box, a whole page.
TEST(OneWrite, EachKeysUpdateIsOneWrite) {
  KVMR_E2E_SKIP_WITHOUT_FAKETIME();
  const std::string strace = programOnPath("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed (make deps installs it)";
  test::TempDir dir;
  const std::string log = dir.str() + "/writes";
  Session session(test::sampleEditionDir(), {}, {},
                  {strace, "-f", "-qq", "-e", "trace=write", "-e", "signal=none", "-o", log});
  PtyTerminal& t = session.terminal();
  if (!session.settled().empty() && t.waitExit(0.5) >= 0)
    GTEST_SKIP() << "strace cannot trace here: " << t.screenText().substr(0, 200);
  ASSERT_SAME(session.settled());
  struct Step {
    const char* what;
    Key key;
  };
  const Step steps[] = {
      {"ITEM mode", functionKey(2)},
      {"next item", functionKey(3)},
      {"last item", functionKey(5)},
      {"back", functionKey(10)},
      {"NAME mode", functionKey(3)},
      {"next name", functionKey(3)},
      {"find", functionKey(6)},
      {"a letter", typed({'S'})},
      {"Enter", kEnter},
      {"back", functionKey(10)},
      {"help menu", functionKey(1)},
      {"a help page", functionKey(2)},
      {"back to the menu", typed({'x'})},
      {"back", functionKey(10)},
      {"profile", functionKey(9)},
      {"back", typed({'x'})},
      {"Ctrl-L", Key{"\x0c", {}}},
  };
  for (const Step& step : steps) {
    const Writes before = writesOnceSettled(log);
    ASSERT_SAME(session.press(step.key)) << step.what;
    const Writes after = writesOnceSettled(log);
    EXPECT_EQ(after.count - before.count, 1) << step.what;
    std::printf("%-18s %d write(s), %ld bytes\n", step.what, after.count - before.count,
                after.bytes - before.bytes);
  }
}

struct RefusalCase {
  const char* name;
  std::vector<std::string> env;
  bool stdinNull = false;
};

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

// The terminals the browser cannot use: one line on stderr, status 2, and not one byte sent
// to the terminal.
TEST_P(Refusals, OneLineAndNothingOnTheTerminal) {
  const RefusalCase& c = GetParam();
  PtyOptions options;
  options.args = {"-C", test::sampleEditionDir()};
  options.env = c.env;
  options.stdinNull = c.stdinNull;
  options.stderrPipe = true;
  options.fakeDate = false;
  PtyTerminal t(test::browserPath(), options);
  EXPECT_EQ(t.waitExit(), 2);
  const std::string err = t.stderrText();
  EXPECT_EQ(err.rfind("kvmr: ", 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(err.back(), '\n');
  // A hostile TERM is repeated escaped: it must not retitle or clear the user's terminal.
  EXPECT_EQ(std::count_if(err.begin(), err.end(),
                          [](char ch) { return static_cast<unsigned char>(ch) < 0x20; }),
            1)
      << err;
  EXPECT_EQ(t.output(), "");
  EXPECT_EQ(t.settings(), t.initialSettings());
}

// An argument is repeated escaped too, before the usage text.
TEST(Refusals, AHostileArgumentIsShownEscaped) {
  PtyOptions options;
  options.args = {"\x1b]0;PWNED\x07\x1b[2J"};
  options.stderrPipe = true;
  options.fakeDate = false;
  PtyTerminal t(test::browserPath(), options);
  EXPECT_EQ(t.waitExit(), 2);
  const std::string err = t.stderrText();
  EXPECT_NE(err.find("kvmr: unknown argument '\\x1b]0;PWNED\\x07\\x1b[2J'\n"), std::string::npos)
      << err;
  EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
}

// A folder with none of the four database files (kvmr started in the wrong folder, -C naming
// one that is not there): words on stderr that name the folder and -C DIR, status 1, no age
// notice, nothing on the terminal.
TEST(Refusals, AFolderWithoutADatabaseIsToldBeforeAnyScreen) {
  test::TempDir empty;
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string directory, named;
  } cases[] = {
      {"the current folder", {}, empty.str(), empty.str()},
      {"a folder given with -C", {"-C", empty.str()}, "", empty.str()},
      {"no such folder", {"-C", empty.str() + "/nowhere"}, "", empty.str() + "/nowhere"},
  };
  for (const Case& c : cases) {
    PtyOptions options;
    options.args = c.args;
    options.directory = c.directory;
    options.stderrPipe = true;
    options.date = "1996-01-01 10:00:00";  // all three notices due: none is shown
    PtyTerminal t(test::browserPath(), options);
    EXPECT_EQ(t.waitExit(), 1) << c.what;
    const std::string err = t.stderrText();
    EXPECT_NE(err.find("no database in '" + c.named + "'"), std::string::npos) << err;
    EXPECT_NE(err.find("-C DIR"), std::string::npos) << err;
    EXPECT_EQ(t.output(), "") << c.what;
    EXPECT_EQ(t.settings(), t.initialSettings()) << c.what;
  }
}

// Without -C: the edition KVMR_EDITION names, else the current folder's, else the user's own
// under the XDG data folder; with none, the refusal names the ways to give one.
TEST(DefaultEdition, OpenedWithoutC) {
  KVMR_E2E_SKIP_UNLESS_READY();
  test::TempDir empty, data;
  std::filesystem::create_directories(data.path() / "kvmr");
  std::filesystem::create_symlink(e2e::editionDir(), data.path() / "kvmr" / "edition");
  struct Case {
    const char* what;
    std::vector<std::string> env;
    std::string directory;
    int status;  // -1: the main screen
    std::string said;
  } cases[] = {
      {"KVMR_EDITION",
       {"KVMR_EDITION=" + e2e::editionDir(), "XDG_DATA_HOME=" + empty.str()},
       empty.str(),
       -1,
       ""},
      {"the data folder", {"KVMR_EDITION", "XDG_DATA_HOME=" + data.str()}, empty.str(), -1, ""},
      {"the current folder before the data folder",
       {"KVMR_EDITION", "XDG_DATA_HOME=" + empty.str()},
       e2e::editionDir(),
       -1,
       ""},
      {"none",
       {"KVMR_EDITION", "XDG_DATA_HOME=" + empty.str()},
       empty.str(),
       1,
       "or set KVMR_EDITION, or build your own edition into " + empty.str() + "/kvmr/edition"},
      {"a KVMR_EDITION without one",
       {"KVMR_EDITION=" + empty.str()},
       e2e::editionDir(),
       1,
       "no database in '" + empty.str() + "'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PtyOptions options;
    options.env = c.env;
    options.directory = c.directory;
    options.stderrPipe = true;
    PtyTerminal t(test::browserPath(), options);
    if (c.status < 0) {
      EXPECT_TRUE(t.waitForText("Database profile")) << t.screenText();
      t.send("q");
      EXPECT_EQ(t.waitExit(), 0);
    } else {
      EXPECT_EQ(t.waitExit(), c.status);
      EXPECT_NE(t.stderrText().find(c.said), std::string::npos) << t.stderrText();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusals,
    ::testing::Values(RefusalCase{"TermUnset", {"TERM"}},
                      RefusalCase{"DumbTerminal", {"TERM=dumb"}},
                      RefusalCase{"UnknownTerminal", {"TERM=no-such-terminal"}},
                      RefusalCase{"HostileTerminalName", {"TERM=\x1b]0;PWNED\x07\x1b[2J"}},
                      RefusalCase{"HardcopyTerminal", {"TERM=tty33"}},
                      RefusalCase{"NoCursorAddressing", {"TERM=glasstty"}},
                      RefusalCase{"StdinNotATerminal", {}, true}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kvmr
