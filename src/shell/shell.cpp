#include "shell/shell.hpp"

#include <cstdio>
#include <string_view>

#include "info/info.hpp"
#include "modes/modes.hpp"
#include "store/errors.hpp"
#include "run/program.hpp"
#include "run/waits.hpp"
#include "run/reader.hpp"

namespace kvmr {

namespace {
constexpr const char* kSixMonthThreshold = "19930431";
constexpr const char* kOneYearThreshold = "19931031";
constexpr const char* kTwoYearThreshold = "19941031";

std::string twoDigits(int n) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02d", n % 100);
  return buffer;
}
}  // namespace

void setDateThresholds(Program& p) { p.state.creationDateText = "October 31, 1992"; }

void computeToday(Program& p) {
  const LocalTime t = p.console.now();
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", t.year % 10000, t.month % 100,
                t.day % 100);
  p.state.today = buffer;
}

void runProgram(Program& p) {
  // The handler is in place from here on: every RuntimeError reaches the caller's catch.
  printTitleBlock(p);
  setDateThresholds(p);
  computeToday(p);
  if (p.state.today > kSixMonthThreshold) showAgeNotice(p, ",  is now more than 6 months old!");
  if (p.state.today > kOneYearThreshold) showAgeNotice(p, ",  is now more than one year old!");
  if (p.state.today > kTwoYearThreshold) showAgeNotice(p, ",  is now more than two years old!");
  showTitleScreen(p);
  openDatabase(p);
  drawMainScreen(p);
  mainLoop(p);
}

void mainLoop(Program& p) {
  BrowseState& s = p.state;
  for (;;) {
    s.lastKey.clear();
    readKey(p);
    // Ten separate tests: whatever ran leaves lastKey empty, so the later ones fail.
    if (isFunctionKey(p, 1)) {
      runHelpMenu(p);
      drawMainScreen(p);
    }
    if (isFunctionKey(p, 2)) {
      runItemMode(p);
      drawMainLegend(p);
    }
    if (isFunctionKey(p, 3)) {
      runNameMode(p);
      drawMainLegend(p);
    }
    if (isFunctionKey(p, 4)) {
      runKeywordMode(p);
      drawMainLegend(p);
    }
    if (isFunctionKey(p, 5)) {
      runGeoMode(p);
      drawMainLegend(p);
    }
    if (isFunctionKey(p, 6)) drawMainLegend(p);
    if (isFunctionKey(p, 7)) drawMainLegend(p);
    if (isFunctionKey(p, 8)) {
      // nothing
    }
    if (isFunctionKey(p, 9)) {
      showProfile(p);
      drawMainScreen(p);
    }
    if (isFunctionKey(p, 10)) {
      shutdown(p);
      return;
    }
  }
}

void shutdown(Program& p) {
  p.store.files.close();
  p.screen.clear();
  beep(p);
}

void handleRuntimeError(Program& p, const RuntimeError& error) {
  Screen& s = p.screen;
  beep(p);
  pauseSeconds(p, 0.5);
  const LocalTime t = p.console.now();
  s.print(twoDigits(t.hour) + ":" + twoDigits(t.minute) + ":" + twoDigits(t.second));
  s.endLine();
  beep(p);
  pauseSeconds(p, 0.5);
  s.printNumber(error.number());
  s.nextZone();
  s.printNumber(error.location());
  s.endLine();
  beep(p);
  p.store.files.close();
}

namespace {
const char* errorWords(int number) {
  switch (number) {
    case kIllegalFunctionCall: return "illegal function call";
    case kOverflow: return "overflow";
    case kSubscriptOutOfRange: return "subscript out of range";
    case kFileNotFound: return "file not found";
    case kInputPastEnd: return "input past end";
    case kBadRecordNumber: return "bad record number";
    case kPermissionDenied: return "permission denied";
    case kPathFileAccessError: return "path/file access error";
    default: return nullptr;
  }
}

const char* locationWords(int location) {
  switch (location) {
    case kAtOpenDatabase: return "opening the database";
    case kAtLoadTables: return "loading the built-in tables";
    case kAtReadItem: return "reading an item";
    case kAtReadItemAtNamePosition: return "reading an item in name order";
    case kAtReadKeywordPointers: return "reading a keyword's items";
    case kAtTerminal: return "using the terminal";
    default: return nullptr;
  }
}

// The length of the well-formed UTF-8 character at the front of `text` and its code point;
// 0 when the bytes there are not one.
size_t utf8Character(std::string_view text, char32_t& u) {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  size_t length = 0;
  if (b(0) < 0x80) {
    u = b(0);
    return 1;
  }
  if (b(0) >= 0xC2 && b(0) <= 0xDF) {
    length = 2;
    u = b(0) & 0x1F;
  } else if (b(0) >= 0xE0 && b(0) <= 0xEF) {
    length = 3;
    u = b(0) & 0x0F;
  } else if (b(0) >= 0xF0 && b(0) <= 0xF4) {
    length = 4;
    u = b(0) & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    u = (u << 6) | (b(i) & 0x3F);
  }
  const bool overlong = (length == 3 && u < 0x800) || (length == 4 && u < 0x10000);
  if (overlong || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return 0;
  return length;
}

// One line, and nothing in it a terminal would take as a control (a folder's name can hold
// anything): the C0 and C1 controls and DEL become "?", and so does every byte that is not
// part of a UTF-8 character, since an 8-bit terminal takes 0x80 to 0x9F as C1 controls.
std::string printableLine(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    char32_t u = 0;
    const size_t length = utf8Character(text.substr(i), u);
    if (length == 0 || u < 0x20 || (u >= 0x7F && u <= 0x9F)) {
      out += '?';
      i += length == 0 ? 1 : length;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  return out;
}
}  // namespace

std::string describeRuntimeError(const RuntimeError& error) {
  std::string text = "kvmr: run-time error " + std::to_string(error.number());
  if (const char* words = errorWords(error.number())) text += std::string(" (") + words + ")";
  text += " at location " + std::to_string(error.location());
  if (const char* words = locationWords(error.location())) text += std::string(" (") + words + ")";
  const std::string what = error.what();
  if (!what.empty()) text += ": " + what;
  return printableLine(text);
}

}  // namespace kvmr
