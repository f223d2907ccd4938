// kvmr-bench: what one key costs the browser, on the edition it was built for.
//
//   kvmr-bench keys EDITION_DIR
//       Runs the key script on the browser's Program with a scripted console and prints,
//       for each group of keys, the bytes read from the database files against the stored
//       size of the items shown, and the bytes the least update and a full repaint of the
//       screen would take. Under callgrind (--collect-atstart=no) it collects only while
//       the program handles a key of a group, or starts up, and dumps each group's
//       instructions under the group's name.
//
//   kvmr-bench terminal EDITION_DIR -- COMMAND [ARG...]
//       Runs the same script in-process for the screens it must show, then runs COMMAND
//       (the real browser on that edition) in a pseudo-terminal of 80x25 with
//       TERM=xterm-256color and LC_ALL=C.UTF-8, sends it the same keys and counts the
//       bytes it writes between one key and the next. Each screen is checked, through a
//       terminal emulator, to be the one the in-process run showed, so the bytes counted
//       are those that drew it. Prints the bytes per group and the largest resident set
//       of COMMAND.
//
// Output lines are tab-separated: a record kind, then name=value fields.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <valgrind/callgrind.h>
#include <vterm.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "console/scripted_console.hpp"
#include "run/program.hpp"
#include "screen/cp437.hpp"
#include "shell/shell.hpp"
#include "store/errors.hpp"

namespace kvmr::bench {
namespace {

// One key of the script: what the scripted console hands the program, what a terminal of
// type xterm-256color sends for it, and the group its cost is counted in ("" for none).
struct Step {
  std::string key;
  std::string sent;
  std::string group;
};

// The byte sequences xterm-256color's terminfo gives F1..F10.
std::string xtermF(int n) {
  static const char* const kSequences[] = {"\x1bOP",   "\x1bOQ",   "\x1bOR",   "\x1bOS",
                                           "\x1b[15~", "\x1b[17~", "\x1b[18~", "\x1b[19~",
                                           "\x1b[20~", "\x1b[21~"};
  return kSequences[n - 1];
}

constexpr int kPresses = 20;                                            // F3 presses in each mode
const std::vector<std::string> kFindTexts = {"smith", "jones", "wil"};  // NAME finds
// ITEM mode's finds in any text: a text no item holds, so each looks through every item.
constexpr int kTextFinds = 3;
const std::string kMissingText = "zebra~";

std::vector<Step> keyScript() {
  std::vector<Step> s;
  auto f = [&](int n, const std::string& group = "") {
    s.push_back({keys::F(n), xtermF(n), group});
  };
  auto mode = [&](int entry, const std::string& name) {
    f(entry);
    for (int i = 0; i < kPresses; ++i) f(3, name + " F3");
  };
  mode(2, "ITEM");
  for (int i = 0; i < kTextFinds; ++i) {
    s.push_back({"/", "/", "ITEM find /"});
    for (char c : kMissingText)
      s.push_back({std::string(1, c), std::string(1, c), "ITEM find typing"});
    s.push_back({keys::kEnter, "\r", "ITEM find Enter"});
  }
  f(10);
  mode(3, "NAME");
  for (const auto& text : kFindTexts) {
    f(6, "NAME find F6");
    for (char c : text) s.push_back({std::string(1, c), std::string(1, c), "NAME find typing"});
    s.push_back({keys::kEnter, "\r", "NAME find Enter"});
  }
  f(10);
  mode(4, "KEYWORD");
  f(10);
  mode(5, "GEO");
  f(10);
  f(10);  // ends the program
  return s;
}

const LocalTime kBenchDate{1992, 11, 1, 12, 0, 0};  // before any age notice is due

// --- The least update of a screen -------------------------------------------------------
//
// Two models of the bytes a terminal must be sent to turn one screen into the next.
//
// The simple one: for each run of changed cells on a row one cursor address
// (ESC [ row ; column H), then each cell's UTF-8 bytes, with a colour change (ESC [ 3x m or
// ESC [ 9x m, with ;5 or ;25 where blinking starts or stops) before a cell whose colour
// differs from the cell written before it.
//
// The least: the same cells and colour changes, but the cursor is followed from the last
// update (which left it where the screen's cursor is), each move takes the shortest of a
// cursor address, a move to a row or a column (ESC [ n d, ESC [ n G), a relative move
// (ESC [ n A/B/C/D, backspaces, carriage return, line feeds) or writing the cells in
// between again; a blank tail of a row may be erased (ESC [ K) and a run of blanks erased
// in place (ESC [ n X); the cursor ends where the screen has it.
//
// In both, an update's first colour comes free (the terminal may already be in it), a blank
// looks the same in every colour, so blanks take no colour change, and a changed colour
// alone does not make a blank a changed cell. A full repaint is a clear (ESC [ H ESC [ 2 J)
// and the least update from a blank screen.

bool isBlank(const Cell& c) { return cp437ToUnicode(c.ch) == U' '; }
bool looksSame(const Cell& a, const Cell& b) {
  return a.ch == b.ch && (a.colour == b.colour || isBlank(a));
}
int digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }
int cursorAddressBytes(int row, int column) {
  return column == 1 ? 3 + digits(row) : 4 + digits(row) + digits(column);
}
constexpr int kAnyColour = -1;  // where an update starts: the first colour comes free

int colourChangeBytes(int from, int to) {
  if (from == to || from == kAnyColour) return 0;
  int bytes = 5;                                             // ESC [ 3x m or ESC [ 9x m
  if ((from & 16) != (to & 16)) bytes += (to & 16) ? 2 : 3;  // ;5 or ;25
  return bytes;
}

// Bytes to write `cell` when the terminal's colour is `colour`; updates `colour`.
long cellBytes(const Cell& cell, int& colour) {
  long bytes = static_cast<long>(cp437ToUtf8(cell.ch).size());
  if (!isBlank(cell)) {
    bytes += colourChangeBytes(colour, cell.colour);
    colour = cell.colour;
  }
  return bytes;
}

long simpleUpdateBytes(const Screen& before, const Screen& after) {
  long total = 0;
  int colour = kAnyColour;
  for (int r = 1; r <= kRows; ++r) {
    int lastWritten = 0;
    for (int c = 1; c <= kColumns; ++c) {
      if (looksSame(before.at(r, c), after.at(r, c))) continue;
      if (lastWritten + 1 != c) total += 4 + digits(r) + digits(c);
      total += cellBytes(after.at(r, c), colour);
      lastWritten = c;
    }
  }
  return total;
}

// The terminal as the least update sees it.
struct TerminalState {
  int row = 1;
  int column = 1;  // 80 after the last column was written
  int colour = kAnyColour;
};

int relativeMoveBytes(int n) { return 3 + (n > 1 ? digits(n) : 0); }  // ESC [ n C
int horizontalMoveBytes(int from, int to) {
  if (from == to) return 0;
  const int absolute = 3 + digits(to);  // ESC [ n G
  if (to > from) return std::min(absolute, relativeMoveBytes(to - from));
  const int back = std::min({from - to, relativeMoveBytes(from - to), absolute});
  return std::min(back, 1 + (to > 1 ? relativeMoveBytes(to - 1) : 0));  // or CR and forward
}
int moveBytes(int row, int column, int toRow, int toColumn) {
  if (row == toRow) return horizontalMoveBytes(column, toColumn);
  const int rows = std::abs(toRow - row);
  int vertical = std::min(relativeMoveBytes(rows), 3 + digits(toRow));  // or ESC [ n d
  if (toRow > row) vertical = std::min(vertical, rows);                 // line feeds
  return std::min(cursorAddressBytes(toRow, toColumn),
                  vertical + horizontalMoveBytes(column, toColumn));
}

// The least bytes to bring the cursor to (r, c): a move, or writing the cells before c
// again when the cursor is on the row before them.
long reach(const Screen& after, int r, int c, TerminalState& t) {
  const long move = moveBytes(t.row, t.column, r, c);
  if (t.row == r && t.column < c && !(t.column == kColumns)) {
    int colour = t.colour;
    long bridge = 0;
    for (int g = t.column; g < c && bridge < move; ++g) bridge += cellBytes(after.at(r, g), colour);
    if (bridge < move) {
      t.colour = colour;
      t.column = c;
      return bridge;
    }
  }
  t.row = r;
  t.column = c;
  return move;
}

bool changed(const Screen& before, const Screen& after, int r, int c) {
  return !looksSame(before.at(r, c), after.at(r, c));
}

long rowBytes(const Screen& before, const Screen& after, int r, int from, TerminalState& t,
              bool mayErase) {
  long total = 0;
  for (int c = from; c <= kColumns;) {
    if (!changed(before, after, r, c)) {
      ++c;
      continue;
    }
    if (mayErase && isBlank(after.at(r, c))) {
      bool blankTail = true;
      for (int g = c; g <= kColumns && blankTail; ++g) blankTail = isBlank(after.at(r, g));
      if (blankTail) {
        TerminalState erased = t;
        const long erase = reach(after, r, c, erased) + 3;  // ESC [ K
        TerminalState written = t;
        const long write = rowBytes(before, after, r, c, written, false);
        if (erase <= write) {
          t = erased;
          return total + erase;
        }
        t = written;
        return total + write;
      }
      // A run of blanks to erase in place: blanks already shown may be erased again, so
      // it reaches to the last changed blank before the next cell that is not blank.
      int end = c;
      for (int g = c + 1; g <= kColumns && isBlank(after.at(r, g)); ++g)
        if (changed(before, after, r, g)) end = g;
      const int n = end - c + 1;
      if (3 + digits(n) + relativeMoveBytes(n) < n) {
        total += reach(after, r, c, t) + 3 + digits(n);  // ESC [ n X leaves the cursor
        c = end + 1;
        continue;
      }
    }
    total += reach(after, r, c, t);
    total += cellBytes(after.at(r, c), t.colour);
    t.column = std::min(c + 1, kColumns);
    ++c;
  }
  return total;
}

int cursorColumn(const Screen& s) { return std::min(s.column(), kColumns); }

long leastUpdateBytes(const Screen& before, const Screen& after, TerminalState& t) {
  long total = 0;
  t.colour = kAnyColour;
  for (int r = 1; r <= kRows; ++r) total += rowBytes(before, after, r, 1, t, true);
  total += moveBytes(t.row, t.column, after.row(), cursorColumn(after));
  t.row = after.row();
  t.column = cursorColumn(after);
  return total;
}

long fullRepaintBytes(const Screen& after) {
  TerminalState t;
  return 7 + leastUpdateBytes(Screen{}, after, t);  // ESC [ H ESC [ 2 J first
}

// --- The in-process run -----------------------------------------------------------------

long weightedReadBytes(const ReadCounts& c) {
  return c.dataBytes + 4 * c.rpRecords + 2 * c.npRecords + 2 * c.kpRecords;
}
ReadCounts minus(const ReadCounts& a, const ReadCounts& b) {
  return {a.rpRecords - b.rpRecords, a.kpRecords - b.kpRecords, a.npRecords - b.npRecords,
          a.dataReads - b.dataReads, a.dataBytes - b.dataBytes};
}

// What one key (or the start-up) did: the screen it left and the reads it made.
struct StepRecord {
  Screen screen;
  ReadCounts reads;
  int currentItem = 0;
};

// A scripted console that notes where each key starts and ends, and tells callgrind to
// collect only in between: a key's cost runs from the wait that hands it over to the next
// wait, when the program is done with it.
class RecordingConsole : public ScriptedConsole {
 public:
  explicit RecordingConsole(const std::vector<Step>& script) : script_(script) {
    for (const auto& step : script) press(step.key);
  }

  Program* program = nullptr;
  StepRecord startUp;
  std::vector<StepRecord> steps;

  void waitForKey(const Screen& screen) override {
    finishStep(screen);
    ScriptedConsole::waitForKey(screen);
    inFlight_ = static_cast<int>(steps.size());
    before_ = program->store.files.counts;
    if (!script_[steps.size()].group.empty()) CALLGRIND_TOGGLE_COLLECT;
  }

  std::string readKeyNoWait() override {
    std::string key = ScriptedConsole::readKeyNoWait();
    if (!key.empty()) ++keysRead_;
    return key;
  }

  // The last key ends the program without asking for another.
  void finish(const Screen& screen) { finishStep(screen); }

 private:
  void finishStep(const Screen& screen) {
    StepRecord record{screen, minus(program->store.files.counts, before_),
                      program->state.currentItem};
    if (inFlight_ < 0) {
      CALLGRIND_TOGGLE_COLLECT;
      CALLGRIND_DUMP_STATS_AT("start-up");
      startUp = record;
      inFlight_ = 0;
      return;
    }
    const auto i = static_cast<size_t>(inFlight_);
    if (keysRead_ != static_cast<int>(i) + 1 || steps.size() != i) {
      std::fprintf(stderr, "kvmr-bench: key %zu was not read by itself (%d keys read)\n", i,
                   keysRead_);
      std::exit(1);
    }
    const std::string& group = script_[i].group;
    if (!group.empty()) {
      CALLGRIND_TOGGLE_COLLECT;
      const bool groupEnds = i + 1 == script_.size() || script_[i + 1].group != group;
      if (groupEnds) CALLGRIND_DUMP_STATS_AT(group.c_str());
    }
    steps.push_back(record);
  }

  const std::vector<Step>& script_;
  int inFlight_ = -1;  // the step whose key the program handles; -1 while starting up
  int keysRead_ = 0;
  ReadCounts before_{};
};

// Stored size of each item, from the record pointer file as the reader cuts items out.
std::vector<long> storedSizes(const std::string& dir) {
  std::ifstream rp(dir + "/KVMR.RP", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(rp)), std::istreambuf_iterator<char>());
  std::ifstream cdb(dir + "/KVMR.CDB", std::ios::binary | std::ios::ate);
  const long dataLength = static_cast<long>(cdb.tellg());
  std::vector<long> starts;
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(bytes[i + k]);
    starts.push_back(static_cast<std::int32_t>(v));
  }
  std::vector<long> sizes(starts.size() + 1, 0);  // sizes[n] for item n
  for (size_t n = 1; n <= starts.size(); ++n) {
    const long end = n < starts.size() ? starts[n] : dataLength + 1;
    sizes[n] = end - starts[n - 1];
  }
  return sizes;
}

struct InProcessRun {
  StepRecord startUp;
  std::vector<StepRecord> steps;
};

InProcessRun runInProcess(const std::vector<Step>& script, const std::string& dir) {
  RecordingConsole console(script);
  console.clock = kBenchDate;
  Program program(console);
  program.databaseDirectory = dir;
  console.program = &program;
  CALLGRIND_TOGGLE_COLLECT;  // the start-up, up to the first complete main screen
  try {
    runProgram(program);
  } catch (const RuntimeError& error) {
    std::fprintf(stderr, "kvmr-bench: %s\n", describeRuntimeError(error).c_str());
    std::exit(1);
  } catch (const ScriptExhausted&) {
    std::fprintf(stderr, "kvmr-bench: the program asked for more keys than the script has\n");
    std::exit(1);
  }
  console.finish(program.screen);
  if (console.steps.size() != script.size()) {
    std::fprintf(stderr, "kvmr-bench: %zu keys were read of the %zu in the script\n",
                 console.steps.size(), script.size());
    std::exit(1);
  }
  return {console.startUp, console.steps};
}

// Figures of one group of keys.
struct Group {
  int presses = 0;
  long readBytes = 0;    // weighted: data bytes, 4 per .RP, 2 per .NP and .KP record
  long storedBytes = 0;  // of the items shown by keys that read
  ReadCounts reads{};    // all the reads of the group's keys
  double worstReadRatio = 0;
  long leastBytes = 0;
  long simpleBytes = 0;
  long fullBytes = 0;
  long terminalBytes = 0;
  long attributeBytes = 0;  // of terminalBytes, in colour and attribute sequences
  int mismatches = 0;
};

// Groups in the order the script first names them.
std::vector<std::string> groupOrder(const std::vector<Step>& script) {
  std::vector<std::string> names;
  for (const auto& s : script)
    if (!s.group.empty() && std::find(names.begin(), names.end(), s.group) == names.end())
      names.push_back(s.group);
  return names;
}

std::map<std::string, Group> screenAndReadFigures(const std::vector<Step>& script,
                                                  const InProcessRun& run,
                                                  const std::vector<long>& sizes,
                                                  std::vector<long>* leastPerStep = nullptr) {
  std::map<std::string, Group> groups;
  TerminalState terminal;
  const Screen blank;
  leastUpdateBytes(blank, run.startUp.screen, terminal);
  const Screen* previous = &run.startUp.screen;
  for (size_t i = 0; i < script.size(); ++i) {
    const StepRecord& r = run.steps[i];
    const long least = leastUpdateBytes(*previous, r.screen, terminal);
    const long simple = simpleUpdateBytes(*previous, r.screen);
    previous = &r.screen;
    if (leastPerStep) leastPerStep->push_back(least);
    if (script[i].group.empty()) continue;
    Group& g = groups[script[i].group];
    ++g.presses;
    g.leastBytes += least;
    g.simpleBytes += simple;
    g.fullBytes += fullRepaintBytes(r.screen);
    g.reads.rpRecords += r.reads.rpRecords;
    g.reads.npRecords += r.reads.npRecords;
    g.reads.kpRecords += r.reads.kpRecords;
    g.reads.dataReads += r.reads.dataReads;
    g.reads.dataBytes += r.reads.dataBytes;
    const long read = weightedReadBytes(r.reads);
    if (read > 0 && r.currentItem >= 1 && static_cast<size_t>(r.currentItem) < sizes.size()) {
      const long stored = sizes[static_cast<size_t>(r.currentItem)];
      g.readBytes += read;
      g.storedBytes += stored;
      if (stored > 0)
        g.worstReadRatio = std::max(g.worstReadRatio, static_cast<double>(read) / stored);
    }
  }
  return groups;
}

void printStartUp(const InProcessRun& run, const std::vector<long>& sizes) {
  const long read = weightedReadBytes(run.startUp.reads);
  const long stored = run.startUp.currentItem >= 1 ? sizes[run.startUp.currentItem] : 0;
  const long full = fullRepaintBytes(run.startUp.screen);
  const ReadCounts& c = run.startUp.reads;
  std::printf(
      "startup\tread_bytes=%ld\tstored_bytes=%ld\tfull_bytes=%ld\titems=%zu\t"
      "rp_records=%ld\tnp_records=%ld\tkp_records=%ld\tdata_reads=%ld\tdata_bytes=%ld\t"
      "item=%d\n",
      read, stored, full, sizes.size() - 1, c.rpRecords, c.npRecords, c.kpRecords, c.dataReads,
      c.dataBytes, run.startUp.currentItem);
}

void printGroups(const std::vector<Step>& script, const std::map<std::string, Group>& groups,
                 bool terminal) {
  for (const auto& name : groupOrder(script)) {
    const Group& g = groups.at(name);
    std::printf(
        "group\tname=%s\tpresses=%d\tread_bytes=%ld\tstored_bytes=%ld\t"
        "worst_read_ratio=%.3f\trp_records=%ld\tnp_records=%ld\tkp_records=%ld\t"
        "data_reads=%ld\tdata_bytes=%ld\tleast_bytes=%ld\tsimple_bytes=%ld\t"
        "full_bytes=%ld",
        name.c_str(), g.presses, g.readBytes, g.storedBytes, g.worstReadRatio, g.reads.rpRecords,
        g.reads.npRecords, g.reads.kpRecords, g.reads.dataReads, g.reads.dataBytes, g.leastBytes,
        g.simpleBytes, g.fullBytes);
    if (terminal)
      std::printf("\tterminal_bytes=%ld\tattribute_bytes=%ld\tmismatches=%d", g.terminalBytes,
                  g.attributeBytes, g.mismatches);
    std::printf("\n");
  }
}

// --- The real browser in a pseudo-terminal ----------------------------------------------

using Clock = std::chrono::steady_clock;

class Terminal {
 public:
  Terminal() : vt_(vterm_new(kRows, kColumns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }
  ~Terminal() { vterm_free(vt_); }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void feed(const char* bytes, size_t n) { vterm_input_write(vt_, bytes, n); }

  // True when every cell shows the character the screen holds.
  bool shows(const Screen& expected) const {
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        VTermScreenCell cell;
        vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
        const char32_t shown = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
        if (shown != cp437ToUnicode(expected.at(r + 1, c + 1).ch)) return false;
      }
    }
    return true;
  }

  std::string rowText(int r) const {
    std::string out;
    for (int c = 0; c < kColumns; ++c) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
      const char32_t u = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
      const int cp = unicodeToCp437(u);
      out += cp437ToUtf8(static_cast<unsigned char>(cp < 0 ? '?' : cp));
    }
    return out;
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
};

struct Child {
  pid_t pid = -1;
  int fd = -1;
  bool ended = false;
};

Child startInPty(const std::vector<std::string>& command) {
  struct winsize size {};
  size.ws_row = kRows;
  size.ws_col = kColumns;
  Child child;
  child.pid = forkpty(&child.fd, nullptr, nullptr, &size);
  if (child.pid < 0) {
    std::perror("kvmr-bench: forkpty");
    std::exit(1);
  }
  if (child.pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    unsetenv("LINES");
    unsetenv("COLUMNS");
    std::vector<char*> argv;
    for (const auto& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    std::perror("kvmr-bench: exec");
    _exit(127);
  }
  return child;
}

// KVMR_BENCH_TRACE=FILE keeps every byte the browser wrote, each key's after a marker line.
std::FILE* traceFile() {
  static std::FILE* file =
      std::getenv("KVMR_BENCH_TRACE") ? std::fopen(std::getenv("KVMR_BENCH_TRACE"), "wb") : nullptr;
  return file;
}

// Bytes of attribute and colour sequences (ESC [ ... m, ESC ( B) in a key's output.
long attributeBytes(const std::string& out) {
  long total = 0;
  for (size_t i = 0; i + 2 < out.size(); ++i) {
    if (out[i] != '\x1b') continue;
    if (out[i + 1] == '(' && out[i + 2] == 'B') {
      total += 3;
      continue;
    }
    if (out[i + 1] != '[') continue;
    size_t j = i + 2;
    while (j < out.size() && (std::isdigit(static_cast<unsigned char>(out[j])) || out[j] == ';'))
      ++j;
    if (j < out.size() && out[j] == 'm') total += static_cast<long>(j - i + 1);
  }
  return total;
}

// Reads what the browser writes until the terminal shows `expected` and nothing more has
// come for a moment, or until the time is up. Returns the bytes read, and keeps them in
// `out`.
long readUntilShown(Child& child, Terminal& term, const Screen* expected, double timeoutSeconds,
                    bool& shown, std::string* out = nullptr) {
  using std::chrono::duration;
  const auto deadline = Clock::now() + duration<double>(timeoutSeconds);
  const auto settle = duration<double>(0.05);
  auto lastData = Clock::now();
  long total = 0;
  shown = false;
  char buffer[65536];
  while (!child.ended) {
    pollfd pfd{child.fd, POLLIN, 0};
    if (poll(&pfd, 1, 10) > 0) {
      const ssize_t n = read(child.fd, buffer, sizeof buffer);
      if (n <= 0) {
        child.ended = true;
        break;
      }
      total += n;
      term.feed(buffer, static_cast<size_t>(n));
      if (out) out->append(buffer, static_cast<size_t>(n));
      if (traceFile()) std::fwrite(buffer, 1, static_cast<size_t>(n), traceFile());
      lastData = Clock::now();
      continue;
    }
    const auto now = Clock::now();
    shown = expected != nullptr && term.shows(*expected);
    if (shown && now - lastData >= settle) break;
    if (now > deadline) break;
  }
  return total;
}

int runTerminal(const std::vector<Step>& script, const std::string& dir,
                const std::vector<std::string>& command) {
  const InProcessRun run = runInProcess(script, dir);
  const std::vector<long> sizes = storedSizes(dir);
  std::vector<long> least;
  std::map<std::string, Group> groups = screenAndReadFigures(script, run, sizes, &least);
  std::vector<long> written(script.size(), 0);

  Terminal term;
  Child child = startInPty(command);
  bool shown = false;
  const long startUpBytes = readUntilShown(child, term, &run.startUp.screen, 30, shown);
  if (!shown) {
    std::fprintf(stderr, "kvmr-bench: the browser never showed the main screen; it shows:\n");
    for (int r = 0; r < kRows; ++r) std::fprintf(stderr, "%s|\n", term.rowText(r).c_str());
    kill(child.pid, SIGTERM);
    return 1;
  }
  int mismatches = 0;
  for (size_t i = 0; i < script.size() && !child.ended; ++i) {
    const std::string& sent = script[i].sent;
    if (traceFile()) std::fprintf(traceFile(), "\n=== key %zu %s\n", i, script[i].group.c_str());
    if (write(child.fd, sent.data(), sent.size()) != static_cast<ssize_t>(sent.size())) break;
    const bool last = i + 1 == script.size();
    std::string out;
    const long bytes = readUntilShown(child, term, last ? nullptr : &run.steps[i].screen,
                                      last ? 10 : 5, shown, &out);
    if (!last && !shown) {
      ++mismatches;
      std::fprintf(stderr, "kvmr-bench: after key %zu (%s) the terminal shows:\n", i,
                   script[i].group.empty() ? "unmeasured" : script[i].group.c_str());
      for (int r = 0; r < kRows; ++r) std::fprintf(stderr, "%s|\n", term.rowText(r).c_str());
    }
    written[i] = bytes;
    if (script[i].group.empty()) continue;
    Group& g = groups[script[i].group];
    g.terminalBytes += bytes;
    g.attributeBytes += attributeBytes(out);
    if (!shown) ++g.mismatches;
  }
  if (!child.ended) {
    bool ignored = false;
    readUntilShown(child, term, nullptr, 10, ignored);
  }
  int status = 0;
  struct rusage usage {};
  wait4(child.pid, &status, 0, &usage);
  close(child.fd);

  printStartUp(run, sizes);
  std::printf("terminal\tstartup_bytes=%ld\tmax_rss_kib=%ld\texit=%d\tmismatches=%d\n",
              startUpBytes, usage.ru_maxrss,
              WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), mismatches);
  printGroups(script, groups, true);
  for (size_t i = 0; i < script.size(); ++i)
    std::printf("step\tindex=%zu\tgroup=%s\tleast_bytes=%ld\tterminal_bytes=%ld\n", i,
                script[i].group.c_str(), least[i], written[i]);
  return mismatches == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

int runKeys(const std::vector<Step>& script, const std::string& dir) {
  const InProcessRun run = runInProcess(script, dir);
  const std::vector<long> sizes = storedSizes(dir);
  printStartUp(run, sizes);
  printGroups(script, screenAndReadFigures(script, run, sizes), false);
  return 0;
}

int usage() {
  std::fputs(
      "usage: kvmr-bench keys EDITION_DIR\n"
      "       kvmr-bench terminal EDITION_DIR -- COMMAND [ARG...]\n",
      stderr);
  return 2;
}

}  // namespace
}  // namespace kvmr::bench

int main(int argc, char** argv) {
  using namespace kvmr::bench;
  if (argc < 3) return usage();
  const std::string what = argv[1];
  const std::string dir = argv[2];
  const std::vector<Step> script = keyScript();
  if (what == "keys" && argc == 3) return runKeys(script, dir);
  if (what == "terminal" && argc > 4 && std::string(argv[3]) == "--")
    return runTerminal(script, dir, std::vector<std::string>(argv + 4, argv + argc));
  return usage();
}
