#include "console/key_decoder.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "console/console.hpp"
#include "support/key_texts.hpp"

namespace kvmr {
namespace {

using test::Keys;
using test::show;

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

}  // namespace
}  // namespace kvmr
