#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "console/console.hpp"
#include "console/key_decoder.hpp"
#include "run/key_reading.hpp"
#include "run/program.hpp"
#include "shell/shell.hpp"
#include "support/fixtures.hpp"

namespace kvmr {
namespace {

using Keys = std::vector<std::string>;

// Terminfo's escaped notation as the bytes it stands for.
std::string unescape(std::string_view text) {
  static const std::map<char, char> kNamed = {{'E', '\x1b'}, {'e', '\x1b'}, {'n', '\n'},
                                              {'l', '\n'},   {'r', '\r'},   {'t', '\t'},
                                              {'b', '\b'},   {'f', '\f'},   {'s', ' '}};
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i + 1 == text.size() || (c != '^' && c != '\\')) {
      out += c;
      continue;
    }
    const char n = text[++i];
    if (c == '^') {
      out += n == '?' ? '\x7f' : static_cast<char>(n & 0x1f);
    } else if (kNamed.count(n)) {
      out += kNamed.at(n);
    } else if (n >= '0' && n <= '7') {
      int value = n - '0';
      for (int digits = 1;
           digits < 3 && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '7'; ++digits)
        value = value * 8 + (text[++i] - '0');
      out += static_cast<char>(value == 0 ? 0200 : value);  // \0 stands for a zero byte
    } else {
      out += n;  // \\ \^ \, \:
    }
  }
  return out;
}

// The key strings of a terminal type, as `infocmp -1 -x` prints them.
KeyStrings terminfoOf(const std::string& term) {
  const std::string command = "infocmp -1 -x " + term + " 2>/dev/null";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  KeyStrings strings;
  if (!pipe) return strings;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string_view l(line);
    while (!l.empty() && (l.front() == '\t' || l.front() == ' ')) l.remove_prefix(1);
    if (!l.empty() && l.back() == '\n') l.remove_suffix(1);
    if (!l.empty() && l.back() == ',') l.remove_suffix(1);
    const size_t eq = l.find('=');
    if (eq == std::string_view::npos || l.front() == '#') continue;
    strings.emplace_back(std::string(l.substr(0, eq)), unescape(l.substr(eq + 1)));
  }
  ::pclose(pipe);
  return strings;
}

std::string show(const Keys& keys) {
  std::string out;
  for (const auto& k : keys) {
    out += "[";
    for (unsigned char c : k)
      out += (c < 0x20 || c >= 0x7f) ? "\\" + std::to_string(c) : std::string(1, c);
    out += "]";
  }
  return out;
}

Keys texts(const std::vector<Key>& keys) {
  Keys out;
  for (const Key& key : keys) out.push_back(keyText(key));
  return out;
}

Keys decodeAll(const KeyDecoder& decoder, std::string_view bytes) {
  const DecodedKeys d = decoder.decode(bytes, true);
  EXPECT_EQ(d.used, bytes.size());
  return texts(d.keys);
}

const std::string kEsc = keys::kEsc;

struct Case {
  std::string bytes;
  Keys keys;
};

// What each terminal really sends, written out rather than taken from its entry, so that a
// wrong or missing entry shows up here.
const std::map<std::string, std::vector<Case>>& realSequences() {
  static const std::vector<Case> xterm = {
      {"\x1bOP", {keys::F(1)}},   {"\x1bOQ", {keys::F(2)}},    {"\x1bOS", {keys::F(4)}},
      {"\x1b[15~", {keys::F(5)}}, {"\x1b[21~", {keys::F(10)}}, {"\x1b[A", {keys::kUp}},
      {"\x1bOA", {keys::kUp}},    {"\x1b[D", {keys::kLeft}},   {"\x1b[H", {keys::kHome}},
      {"\x1bOF", {keys::kEnd}},   {"\x1b[5~", {keys::kPgUp}},  {"\x1b[6~", {keys::kPgDn}},
      {"\x1b[2~", {keys::kIns}},  {"\x1b[3~", {keys::kDel}},   {"\x7f", {keys::kBackspace}},
      {"\x1b[1;5A", {}},          {"\x1b[15;2~", {}},          {"\x1bOM", {keys::kEnter}},
  };
  static const std::vector<Case> screen = {
      {"\x1bOP", {keys::F(1)}},     {"\x1b[21~", {keys::F(10)}}, {"\x1b[1~", {keys::kHome}},
      {"\x1b[4~", {keys::kEnd}},    {"\x1bOB", {keys::kDown}},   {"\x1b[B", {keys::kDown}},
      {"\x7f", {keys::kBackspace}},
  };
  static const std::vector<Case> linuxConsole = {
      {"\x1b[[A", {keys::F(1)}},   {"\x1b[[E", {keys::F(5)}},    {"\x1b[17~", {keys::F(6)}},
      {"\x1b[21~", {keys::F(10)}}, {"\x1b[1~", {keys::kHome}},   {"\x1b[4~", {keys::kEnd}},
      {"\x1b[C", {keys::kRight}},  {"\x7f", {keys::kBackspace}},
  };
  static const std::vector<Case> rxvt = {
      {"\x1b[11~", {keys::F(1)}},
      {"\x1b[14~", {keys::F(4)}},
      {"\x1b[21~", {keys::F(10)}},
      {"\x1b[7~", {keys::kHome}},
      {"\x1b[8~", {keys::kEnd}},
      {"\x1b[3~", {keys::kDel}},
      {"\x1b[3$", {}},
      {"\x1b[11^", {}},
      {"\x7f", {keys::kBackspace}},
  };
  static const std::vector<Case> vt220 = {
      {"\x1bOP", {keys::F(1)}},     {"\x1b[17~", {keys::F(6)}}, {"\x1b[21~", {keys::F(10)}},
      {"\x1b[A", {keys::kUp}},      {"\x1b[1~", {keys::kHome}}, {"\x1b[4~", {keys::kEnd}},
      {"\x08", {keys::kBackspace}},
  };
  static const std::map<std::string, std::vector<Case>> table = {
      {"xterm", xterm}, {"xterm-256color", xterm}, {"screen", screen},
      {"tmux", xterm},  {"linux", linuxConsole},   {"rxvt", rxvt},
      {"vt220", vt220}};
  return table;
}

// Every terminal: typed characters, the lone Esc, Esc before a digit, what is no key.
const std::vector<Case>& everyTerminal() {
  static const std::vector<Case> table = {
      {"a", {"a"}},
      {"Z9 ", {"Z", "9", " "}},
      {"\r", {keys::kEnter}},
      {"\n", {keys::kEnter}},
      {"\t", {"\t"}},
      {"\x1b", {kEsc}},  // a lone Esc stays Esc
      {"\x1b"
       "1",
       {kEsc, "1"}},  // the key loops turn these into F1
      {"\x1b\x1b", {kEsc, kEsc}},
      {"\x1bx", {kEsc, "x"}},
      {"\xc3\xa4", {"\x84"}},                  // ä
      {"\xc3\xbc\xc3\xa9", {"\x81", "\x82"}},  // ü é
      {"\xc3\x84", {"\x8e"}},                  // Ä
      // € is not in the code page: marked for a typed line to spell (or drop), and Щ alike.
      {"\xe2\x82\xac", {kTypedCharacter + "\xe2\x82\xac"}},
      {"\xd0\xa9", {kTypedCharacter + "\xd0\xa9"}},
      {"\xc2\x85", {}},            // a C1 control is none
      {"\xe2\x96\x88", {"\xdb"}},  // █ is
      {"\xff", {}},                // not UTF-8
      {"\x01\x00\x1f", {}},        // control bytes are no keys
      {"\x1b[202~", {}},           // unknown sequences vanish whole
      // For the console alone: Ctrl-L, the marks around a paste, mouse reports.
      {"\x0c", {kRepaintKey}},
      {"\x1b[200~a\rb\x1b[201~", {kPasteStart, "a", keys::kEnter, "b", kPasteEnd}},
      {"\x1b[<0;12;5M", {keyText(mouseKey({0, 12, 5, true}))}},
      {"\x1b[<0;12;5m", {keyText(mouseKey({0, 12, 5, false}))}},
      {"\x1b[<65;300;120M", {keyText(mouseKey({65, 300, 120, true}))}},
      {"\x1b[M !+", {keyText(mouseKey({0, 1, 11, true}))}},  // the older form: each number plus 32
      {"\x1b[M#!!", {keyText(mouseKey({3, 1, 1, false}))}},
      {"\x1b[<0;12Mx", {"x"}},  // a report short of a number is no report
      {"\x1b[<0;0;0M", {}},
      // A report broken by a byte that belongs in no sequence ends there: what follows is
      // read as what it is, never swallowed up to some final byte further on.
      {"\x1b[<64;\x03"
       "ab~",
       {"a", "b", "~"}},
      {"\x1b[<0;1\x1bOPx", {keys::F(1), "x"}},
      {"\x1b[<0;1\rq", {keys::kEnter, "q"}},
      {"\x1b[1;5A"
       "b",
       {"b"}},
      {"\x1bO2P", {}},
  };
  return table;
}

class KeysPerTerminal : public ::testing::TestWithParam<std::string> {};

TEST_P(KeysPerTerminal, EveryKeyOfTheEntryDecodesToItsKeyText) {
  const KeyStrings strings = terminfoOf(GetParam());
  ASSERT_FALSE(strings.empty()) << "no terminfo entry for " << GetParam()
                                << " (is ncurses-term installed?)";
  const KeyDecoder decoder(strings, true);
  int found = 0;
  for (const auto& key : terminfoKeys()) {
    for (const auto& [name, bytes] : strings) {
      if (name != key.capability) continue;
      ++found;
      EXPECT_EQ(show(decodeAll(decoder, bytes)), show({keyText(key.key)}))
          << GetParam() << " " << name;
    }
  }
  EXPECT_GE(found, 14) << GetParam();  // F1..F10 and the four cursor keys at least
}

TEST_P(KeysPerTerminal, WhatTheTerminalSendsDecodes) {
  const KeyDecoder decoder(terminfoOf(GetParam()), true);
  for (const auto& c : realSequences().at(GetParam()))
    EXPECT_EQ(show(decodeAll(decoder, c.bytes)), show(c.keys))
        << GetParam() << " " << show({c.bytes});
  for (const auto& c : everyTerminal())
    EXPECT_EQ(show(decodeAll(decoder, c.bytes)), show(c.keys))
        << GetParam() << " " << show({c.bytes});
}

TEST_P(KeysPerTerminal, KeysTypedTogetherStaySeparate) {
  const KeyDecoder decoder(terminfoOf(GetParam()), true);
  std::string bytes;
  Keys expected;
  for (const auto& c : realSequences().at(GetParam())) {
    bytes += c.bytes;
    expected.insert(expected.end(), c.keys.begin(), c.keys.end());
  }
  EXPECT_EQ(show(decodeAll(decoder, bytes)), show(expected)) << GetParam();
}

std::string terminalName(const ::testing::TestParamInfo<std::string>& param) {
  std::string name = param.param;
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Terminals, KeysPerTerminal,
                         ::testing::Values("xterm", "xterm-256color", "screen", "tmux", "linux",
                                           "rxvt", "vt220"),
                         terminalName);

TEST(KeyDecoder, WaitsForTheRestOfAKeyThatArrivesInPieces) {
  const KeyDecoder decoder(terminfoOf("xterm"), true);
  struct Piece {
    std::string bytes;
    size_t used;
    Keys keys;
  } cases[] = {
      {"\x1b", 0, {}},
      {"\x1b[", 0, {}},
      {"\x1b[2", 0, {}},
      {"\x1b[21", 0, {}},
      {"\x1bO", 0, {}},
      {"\xc3", 0, {}},
      {"a\x1b", 1, {"a"}},
      {"\x1b[<0;12", 0, {}},
      {"\x1b[M !", 0, {}},
      {"\x1b[21~", 5, {keys::F(10)}},
      {"\x1bOPb\xe2\x96", 4, {keys::F(1), "b"}},
  };
  for (const auto& c : cases) {
    const DecodedKeys d = decoder.decode(c.bytes, false);
    EXPECT_EQ(d.used, c.used) << show({c.bytes});
    EXPECT_EQ(show(texts(d.keys)), show(c.keys)) << show({c.bytes});
  }
  // When nothing more comes, what was there stands alone.
  EXPECT_EQ(show(decodeAll(decoder, "\x1b")), show({kEsc}));
  EXPECT_EQ(show(decodeAll(decoder, "\x1b[2")), show({}));
  EXPECT_EQ(show(decodeAll(decoder, "\xc3")), show({}));
}

// An entry's own strings come before the common ones, and of two that both begin the bytes
// the longer is the key.
TEST(KeyDecoder, TheEntrysOwnStringAndTheLongestMatchWin) {
  const KeyDecoder decoder({{"kf1", "\x1b[A"}, {"kf2", "\x1b[1"}, {"kf3", "\x1b[1;5X"}}, true);
  const struct {
    std::string bytes;
    Keys keys;
  } cases[] = {
      {"\x1b[A", {keys::F(1)}},        // not Up, which the common strings make of it
      {"\x1b[1;5X", {keys::F(3)}},     // not F2 and then typed characters
      {"\x1b[1x", {keys::F(2), "x"}},  // the shorter where the longer does not follow
      {"\x1b[B", {keys::kDown}},       // the common ones still count
  };
  for (const auto& c : cases)
    EXPECT_EQ(show(decodeAll(decoder, c.bytes)), show(c.keys)) << show({c.bytes});
}

TEST(KeyDecoder, OneByteCharactersAreLatin1OutsideUtf8) {
  const KeyDecoder decoder(terminfoOf("xterm"), false);
  EXPECT_EQ(show(decodeAll(decoder,
                           "\xe4\xfc"
                           "a")),
            show({"\x84", "\x81", "a"}));
  // ¤ is not in the code page: marked, as in UTF-8.
  EXPECT_EQ(show(decodeAll(decoder, "\xa4")), show({kTypedCharacter + "\xc2\xa4"}));
}

// The key loops read keys with readKey: there an Esc and the key after it count as one.
struct LoopCase {
  std::vector<std::vector<std::string>> presses;  // each inner list arrives at once
  std::string lastKey;
};

TEST(KeyLoops, EscAndADigitGiveAFunctionKey) {
  const std::vector<LoopCase> cases = {
      {{{kEsc}, {"1"}}, keys::F(1)},  // Esc, then 1 a moment later
      {{{kEsc, "5"}}, keys::F(5)},    // both at once, as Alt-5 sends them
      {{{kEsc}, {"0"}}, keys::F(10)},
      {{{kEsc}, {"9"}}, keys::F(9)},
      {{{kEsc}, {keys::F(3)}}, keys::F(3)},  // a stray Esc does not eat a function key
      {{{kEsc}, {"a"}}, "a"},
      {{{kEsc}, {kEsc}}, kEsc},
      {{{kEsc, "1", "2"}}, keys::F(1) + "2"},  // typed ahead: joined, matching nothing
      {{{"1"}}, "1"},
      {{{keys::F(2)}}, keys::F(2)},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    test::Harness h(dir.str());
    for (const auto& batch : c.presses) h.console.typeAhead(batch);
    EXPECT_EQ(show({keyText(readKey(h.p()))}), show({c.lastKey})) << show(c.presses.front());
    EXPECT_EQ(h.console.keysLeft(), 0u);
  }
}

// Keys that arrive together: a function key takes the key typed after it (and the pair
// matches nothing), every other key is read by itself, the next left for the next read.
TEST(KeyLoops, OnlyAFunctionKeyTakesTheKeyTypedAheadWithIt) {
  const std::string kDown = keys::kDown, F3 = keys::F(3);
  const std::vector<LoopCase> cases = {
      {{{kDown, kDown}}, kDown + "|" + kDown},
      {{{kDown, kDown, kDown, kDown, kDown}},
       kDown + "|" + kDown + "|" + kDown + "|" + kDown + "|" + kDown},
      {{{"q", "x"}}, "q|x"},
      {{{"/", "a", keys::kEnter}}, "/|a|" + keys::kEnter},
      {{{kDown, F3}}, kDown + "|" + F3},
      {{{F3, kDown}}, F3 + kDown},
      {{{F3, F3, kDown}}, F3 + F3 + "|" + kDown},
      {{{kEsc, "3", "q"}}, F3 + "q"},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    test::Harness h(dir.str());
    for (const auto& batch : c.presses) h.console.typeAhead(batch);
    std::string got;
    while (h.console.keysLeft() > 0) {
      got += (got.empty() ? "" : "|") + keyText(readKey(h.p()));
    }
    EXPECT_EQ(show({got}), show({c.lastKey})) << show(c.presses.front());
  }
}

// An Esc leads in a function key only for a second: a digit typed later is a digit, in the
// key loops (readKey) and in the waits for any key (readOneKey) alike.
struct TimedCase {
  const char* what;
  int nextAfterMs;   // when the key after the Esc comes
  std::string next;  // that key
  Keys loopKeys;     // what readKey gives, call after call, until the keys are used
  size_t leftAfterOneWait;
};

TEST(KeyLoops, EscLeadsInAFunctionKeyForOneSecond) {
  const TimedCase cases[] = {
      {"at once", 0, "1", {keys::F(1)}, 0},
      {"just within the second", 1000, "0", {keys::F(10)}, 0},
      {"just too late", 1001, "1", {kEsc, "1"}, 1},
      {"a minute later", 60000, "5", {kEsc, "5"}, 1},
      {"another key within it", 300, "a", {"a"}, 0},
      {"a function key later", 2000, keys::F(3), {kEsc, keys::F(3)}, 1},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    test::Harness loop(dir.str());
    loop.console.press(kEsc);
    loop.console.pressAfter(c.nextAfterMs, c.next);
    Keys got;
    while (loop.console.keysLeft() > 0) {
      got.push_back(keyText(readKey(loop.p())));
    }
    EXPECT_EQ(show(got), show(c.loopKeys)) << c.what;
    EXPECT_EQ(loop.console.elapsedMs, c.nextAfterMs) << c.what;

    test::Harness wait(dir.str());
    wait.console.press(kEsc);
    wait.console.pressAfter(c.nextAfterMs, c.next);
    waitToContinue(wait.p());
    EXPECT_EQ(wait.console.keysLeft(), c.leftAfterOneWait) << c.what;
  }
}

// Typed ahead, a key after the Esc is within the second: the two are the one key a wait for
// any key takes, and a further key stays for the next reader.
TEST(KeyLoops, TheSingleKeyWaitsTakeEscAndADigitAsOneKey) {
  test::TempDir dir;
  test::Harness h(dir.str());
  h.console.typeAhead({kEsc, "1", "2"});
  waitToContinue(h.p());
  EXPECT_EQ(h.console.keysLeft(), 1u);
  EXPECT_EQ(h.console.elapsedMs, 0);
}

}  // namespace
}  // namespace kvmr
