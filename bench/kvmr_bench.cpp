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
//       (the real browser on that edition) in a pseudo-terminal of 80x25 through the tests'
//       terminal driver, sends it the same keys and counts the bytes it writes between one
//       key and the next. Each screen is checked, through the driver's terminal emulator, to
//       be the one the in-process run showed, so the bytes counted are those that drew it.
//
//   kvmr-bench feel --ready TEXT [...] -- COMMAND [ARG...]
//       Runs any program (the browser, its peer, the floors) in the same pseudo-terminal and
//       times what its user waits for: the start-up to the first complete screen, and each
//       key from its write to the last byte of the update. Prints the bytes of each and the
//       program's peak resident set before it is asked to end. The emulator sees the
//       output only once the program has gone quiet: the timed path reads raw bytes.
//
//   kvmr-bench pair FEEL-ARGUMENTS... --vs FEEL-ARGUMENTS...
//       Two programs so, side by side on one processor, their keys alternated; each output
//       line names its program (program=a or b).
//
// Output lines are tab-separated: a record kind, then name=value fields.

#include <sched.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "console/scripted_console.hpp"
#include "run/edition_reading.hpp"
#include "run/program.hpp"
#include "shell/shell.hpp"
#include "store/errors.hpp"
#include "store/store.hpp"
#include "support/pty_terminal.hpp"
#include "text/cp437.hpp"

namespace kvmr::bench {
namespace {

// One key of the script: what the scripted console hands the program, the terminal
// driver's name for it (PtyTerminal::sendKeys), and the group its cost is counted in ("" for
// none).
struct Step {
  std::string key;
  std::string name;
  std::string group;
};

constexpr int kPresses = 20;                                            // F3 presses in each mode
const std::vector<std::string> kFindTexts = {"smith", "jones", "wil"};  // NAME finds
// ITEM mode's finds in any text: a text no item holds, so each looks through every item.
constexpr int kTextFinds = 3;
const std::string kMissingText = "zebra";

std::vector<Step> keyScript() {
  std::vector<Step> s;
  auto f = [&](int n, const std::string& group = "") {
    s.push_back({keys::F(n), "F" + std::to_string(n), group});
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
    s.push_back({keys::kEnter, "Enter", "ITEM find Enter"});
  }
  f(10);
  mode(3, "NAME");
  for (const auto& text : kFindTexts) {
    f(6, "NAME find F6");
    for (char c : text) s.push_back({std::string(1, c), std::string(1, c), "NAME find typing"});
    s.push_back({keys::kEnter, "Enter", "NAME find Enter"});
  }
  f(10);
  mode(4, "KEYWORD");
  f(10);
  mode(5, "GEO");
  f(10);
  f(10);  // ends the program
  return s;
}

const LocalTime kBenchDate{1992, 11, 1, 12, 0, 0};                   // before any age notice is due
const char* const kBenchFakeTime = "FAKETIME=@1992-11-01 12:00:00";  // the same, for libfaketime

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
          a.dataReads - b.dataReads, a.dataBytes - b.dataBytes, a.rpReads - b.rpReads};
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

  Key readKeyNoWait() override {
    const Key key = ScriptedConsole::readKeyNoWait();
    if (key) ++keysRead_;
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
    g.reads.rpReads += r.reads.rpReads;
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
        "full_bytes=%ld\trp_reads=%ld",
        name.c_str(), g.presses, g.readBytes, g.storedBytes, g.worstReadRatio, g.reads.rpRecords,
        g.reads.npRecords, g.reads.kpRecords, g.reads.dataReads, g.reads.dataBytes, g.leastBytes,
        g.simpleBytes, g.fullBytes, g.reads.rpReads);
    if (terminal)
      std::printf("\tterminal_bytes=%ld\tattribute_bytes=%ld\tmismatches=%d", g.terminalBytes,
                  g.attributeBytes, g.mismatches);
    std::printf("\n");
  }
}

// --- The real browser in a pseudo-terminal ----------------------------------------------

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// True when every cell shows the character the screen holds.
bool shows(const test::PtyTerminal& term, const Screen& expected) {
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kColumns; ++c)
      if (term.cell(r, c) != cp437ToUnicode(expected.at(r, c).ch)) return false;
  return true;
}

bool quietFor(const test::PtyTerminal& term, double seconds) {
  return Clock::now() - term.lastOutputAt() >= Seconds(seconds);
}

void printScreen(const test::PtyTerminal& term) {
  for (int r = 1; r <= kRows; ++r) std::fprintf(stderr, "%s|\n", term.row(r).c_str());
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

// The browser of the in-process run, with the same date, so that its screens are those.
test::PtyOptions browserOptions(const std::vector<std::string>& args) {
  test::PtyOptions options;
  options.args = args;
  options.env = {kBenchFakeTime};
  return options;
}

// An update is over when the terminal shows what it should and nothing more has come for a
// moment: the bytes counted are all the bytes that drew it.
constexpr double kSettleSeconds = 0.05;

int runTerminal(const std::vector<Step>& script, const std::string& dir,
                const std::vector<std::string>& command) {
  const InProcessRun run = runInProcess(script, dir);
  const std::vector<long> sizes = storedSizes(dir);
  std::vector<long> least;
  std::map<std::string, Group> groups = screenAndReadFigures(script, run, sizes, &least);
  std::vector<long> written(script.size(), 0);

  test::PtyTerminal term(
      command[0], browserOptions(std::vector<std::string>(command.begin() + 1, command.end())));
  auto shownAndQuiet = [&](const Screen& expected, double seconds) {
    return term.waitUntil([&] { return shows(term, expected) && quietFor(term, kSettleSeconds); },
                          seconds);
  };
  if (!shownAndQuiet(run.startUp.screen, 30)) {
    std::fprintf(stderr, "kvmr-bench: the browser never showed the main screen; it shows:\n");
    printScreen(term);
    return 1;
  }
  const long startUpBytes = static_cast<long>(term.output().size());
  if (traceFile()) std::fwrite(term.output().data(), 1, term.output().size(), traceFile());
  int mismatches = 0;
  for (size_t i = 0; i + 1 < script.size(); ++i) {
    const size_t before = term.output().size();
    term.sendKeys({script[i].name});
    const bool shown = shownAndQuiet(run.steps[i].screen, 5);
    const std::string out = term.output().substr(before);
    if (traceFile()) {
      std::fprintf(traceFile(), "\n=== key %zu %s\n", i, script[i].group.c_str());
      std::fwrite(out.data(), 1, out.size(), traceFile());
    }
    if (!shown) {
      ++mismatches;
      std::fprintf(stderr, "kvmr-bench: after key %zu (%s) the terminal shows:\n", i,
                   script[i].group.empty() ? "unmeasured" : script[i].group.c_str());
      printScreen(term);
    }
    written[i] = static_cast<long>(out.size());
    if (script[i].group.empty()) continue;
    Group& g = groups[script[i].group];
    g.terminalBytes += written[i];
    g.attributeBytes += attributeBytes(out);
    if (!shown) ++g.mismatches;
  }
  term.sendKeys({script.back().name});  // the last key ends the program
  const int status = term.waitExit(10);

  printStartUp(run, sizes);
  std::printf("terminal\tstartup_bytes=%ld\texit=%d\tmismatches=%d\n", startUpBytes, status,
              mismatches);
  printGroups(script, groups, true);
  for (size_t i = 0; i < script.size(); ++i)
    std::printf("step\tindex=%zu\tgroup=%s\tleast_bytes=%ld\tterminal_bytes=%ld\n", i,
                script[i].group.c_str(), least[i], written[i]);
  return mismatches == 0 && status == 0 ? 0 : 1;
}

// --- What a user feels: any program in a pseudo-terminal, timed ----------------------------
//
// The same harness for the browser, its peer and the floors, so that the figures differ only
// by the program: the clock starts before the terminal is opened and the program forked, and
// an update ends with the last byte read before the program has been quiet for a moment. The
// quiet spell is not counted; it only has to be longer than any pause inside one update.

struct Press {
  std::string group;  // "-" for keys that only bring the program where the timed keys start
  std::string keys;   // sent in one write, as a terminal sends one key
  int count = 1;
  double settle = kSettleSeconds;
  bool bell = false;  // the update ends with a bell: a search that finds nothing
  std::string until;  // the update ends once the screen shows this text (when not empty)
};

struct FeelScript {
  std::string ready;  // text of the first complete screen
  double readySettle = 0.1;
  double timeout = 10;  // for the start-up and for each key
  bool pinDate = false;
  // The driver and the program on this processor from the start (-1: not pinned), so that
  // every program's keys wake it the same way.
  int pinProcessor = -1;
  std::vector<Press> presses;
  std::vector<std::string> quit;  // keys, one at a time, that end the program
  std::vector<std::string> command;
  std::string record;  // where to write what the program wrote (see kvmr-floor), or ""
};

// Peak resident set of a process, and what is resident now split into its own memory and
// mapped files (the program and its libraries), in KiB: the kernel's accounting.
struct Resident {
  long peak = -1;
  long anonymous = -1;
  long files = -1;
};

Resident residentKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  Resident r;
  std::string line;
  while (std::getline(status, line)) {
    for (auto [field, value] : {std::pair{"VmHWM:", &r.peak}, std::pair{"RssAnon:", &r.anonymous},
                                std::pair{"RssFile:", &r.files}})
      if (line.rfind(field, 0) == 0) *value = std::atol(line.c_str() + std::strlen(field));
  }
  return r;
}

// Resident KiB of each mapped file of a process (its binary, each library), from
// /proc/PID/smaps; the process's own memory is under "".
std::map<std::string, long> residentByFile(pid_t pid) {
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  std::map<std::string, long> out;
  std::string line, file;
  while (std::getline(smaps, line)) {
    if (line.rfind("Rss:", 0) == 0) {
      out[file] += std::atol(line.c_str() + 4);
    } else if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
               line.find('-') < line.find(' ')) {
      // address perms offset device inode [path]
      size_t at = 0;
      for (int field = 0; field < 5 && at != std::string::npos; ++field)
        at = line.find_first_not_of(' ', line.find(' ', at));
      file = at == std::string::npos || line[at] != '/' ? "" : line.substr(at);
    }
  }
  return out;
}

// The processor time a process has had so far, in seconds, as the scheduler counts it in
// nanoseconds (/proc/PID/schedstat); -1 where the kernel does not tell.
double cpuSeconds(pid_t pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  long long nanoseconds = -1;
  if (!(schedstat >> nanoseconds)) return -1;
  return static_cast<double>(nanoseconds) / 1e9;
}

// The processor a process last ran on (field 39 of /proc/PID/stat), -1 where unknown.
int lastProcessor(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');  // the name may hold blanks and brackets
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));  // from field 3, the state
  std::string field;
  for (int n = 3; n <= 39 && fields >> field; ++n)
    if (n == 39) return std::atoi(field.c_str());
  return -1;
}

// The driver on one processor; the programs it starts afterwards inherit it. False if refused.
bool pinToProcessor(int processor) {
  if (processor >= CPU_SETSIZE) {
    errno = EINVAL;
    return false;
  }
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(processor, &one);
  return ::sched_setaffinity(0, sizeof one, &one) == 0;
}

void putLittleEndian32(std::string& out, size_t n) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((n >> shift) & 0xff);
}

// One program in a pseudo-terminal, timed. The emulator sees the output only once the
// program has gone quiet, so that what is timed is the program, the kernel and a read of raw
// bytes; the screen is checked afterwards (the ready text, a find's bell, --until).
class FeelRun {
 public:
  FeelRun(const FeelScript& s, std::string tag) : s_(s), tag_(std::move(tag)) {
    for (const Press& p : s_.presses)
      for (int i = 0; i < p.count; ++i) keys_.push_back(&p);
  }

  size_t keys() const { return keys_.size(); }

  bool start() {
    test::PtyOptions options;
    options.args.assign(s_.command.begin() + 1, s_.command.end());
    options.fakeDate = s_.pinDate;
    options.deferScreen = true;
    if (s_.pinDate) options.env = {kBenchFakeTime};
    const auto spawned = Clock::now();
    term_ = std::make_unique<test::PtyTerminal>(s_.command[0], options);
    test::PtyTerminal& term = *term_;
    if (!term.waitUntil(
            [&] {
              return !term.output().empty() && quietFor(term, s_.readySettle) &&
                     term.screenText().find(s_.ready) != std::string::npos;
            },
            s_.timeout)) {
      std::fprintf(stderr, "kvmr-bench: %s never showed \"%s\"; the terminal shows:\n",
                   s_.command[0].c_str(), s_.ready.c_str());
      printScreen(term);
      return false;
    }
    print("startup\tseconds=%.6f\tbytes=%zu", Seconds(term.lastOutputAt() - spawned).count(),
          term.output().size());
    putLittleEndian32(recorded_, term.output().size());
    recorded_ += term.output();
    return true;
  }

  // The next key of the script.
  void press(size_t k) {
    const Press& p = *keys_[k];
    const auto r = send(p.keys, p.settle, p.bell, p.until);
    print(
        "press\tgroup=%s\tseconds=%.6f\tbytes=%zu\tanswered=%d\tchanged=%d\tcpu_seconds=%.7f"
        "\tsame_processor=%d",
        p.group.c_str(), r.seconds, r.bytes, r.answered ? 1 : 0, r.changed ? 1 : 0, r.cpu, r.same);
    putLittleEndian32(recorded_, r.bytes);
    recorded_.append(term_->output(), term_->output().size() - r.bytes, r.bytes);
  }

  // The memory, then the quit keys; true when the program ended well.
  bool finish() {
    test::PtyTerminal& term = *term_;
    const Resident resident = residentKib(term.pid());
    print("memory\tvmhwm_kib=%ld\trss_anon_kib=%ld\trss_file_kib=%ld", resident.peak,
          resident.anonymous, resident.files);
    for (const auto& [file, kib] : residentByFile(term.pid()))
      if (!file.empty()) print("mapped\tfile=%s\trss_kib=%ld", file.c_str(), kib);
    for (const auto& keys : s_.quit) {
      if (term.waitExit(0) >= 0) break;  // ended sooner than the script expected
      send(keys, kSettleSeconds, false, "");
    }
    const int status = term.waitExit(s_.timeout);
    print("exit\tstatus=%d", status);
    if (!s_.record.empty()) {
      std::ofstream out(s_.record, std::ios::binary);
      out << recorded_;
      if (!out.flush()) {
        std::fprintf(stderr, "kvmr-bench: could not write %s\n", s_.record.c_str());
        return false;
      }
    }
    return status == 0;
  }

 private:
  struct Answer {
    bool answered = false;
    double seconds = -1;
    size_t bytes = 0;
    bool changed = false;
    double cpu = -1;
    int same = -1;
  };

  Answer send(const std::string& keys, double settle, bool bell, const std::string& until) {
    test::PtyTerminal& term = *term_;
    const size_t before = term.output().size();
    const int bells = term.events().bells;
    const std::string screenBefore = term.screenText();
    const double cpuBefore = cpuSeconds(term.pid());
    const auto sent = Clock::now();
    term.send(keys);
    Answer a;
    a.answered = term.waitUntil(
        [&] {
          return term.output().size() > before && quietFor(term, settle) &&
                 (!bell || term.events().bells > bells) &&
                 (until.empty() || term.screenText().find(until) != std::string::npos);
        },
        s_.timeout);
    a.seconds = a.answered ? Seconds(term.lastOutputAt() - sent).count() : -1;
    const double cpuAfter = cpuSeconds(term.pid());
    a.cpu = cpuBefore >= 0 && cpuAfter >= 0 ? cpuAfter - cpuBefore : -1;
    // Where the program answered, beside where the driver is: the same processor or not.
    const int processor = lastProcessor(term.pid());
    const int driver = ::sched_getcpu();
    a.same = processor < 0 || driver < 0 ? -1 : processor == driver ? 1 : 0;
    a.bytes = term.output().size() - before;
    a.changed = term.screenText() != screenBefore;
    return a;
  }

  // A line of output, with the program's tag when two run side by side.
  template <typename... Args>
  void print(const char* format, Args... args) {
    std::printf(format, args...);
    if (!tag_.empty()) std::printf("\tprogram=%s", tag_.c_str());
    std::printf("\n");
  }

  const FeelScript& s_;
  std::string tag_;
  std::vector<const Press*> keys_;
  std::unique_ptr<test::PtyTerminal> term_;
  std::string recorded_;
};

bool pin(int processor) {
  if (processor >= 0 && !pinToProcessor(processor)) {
    std::fprintf(stderr, "kvmr-bench: could not pin to one processor: %s\n", std::strerror(errno));
    return false;
  }
  return true;
}

int runFeel(const FeelScript& s) {
  if (!pin(s.pinProcessor)) return 1;
  FeelRun run(s, "");
  if (!run.start()) return 1;
  for (size_t k = 0; k < run.keys(); ++k) run.press(k);
  return run.finish() ? 0 : 1;
}

// Two programs side by side on one processor: started one after the other, then their keys
// alternated, the first's key k, the second's key k, so that whatever else the machine does
// falls on both alike.
int runPair(const FeelScript& a, const FeelScript& b) {
  if (!pin(a.pinProcessor >= 0 ? a.pinProcessor : b.pinProcessor)) return 1;
  FeelRun first(a, "a"), second(b, "b");
  if (!first.start() || !second.start()) return 1;
  for (size_t k = 0; k < std::max(first.keys(), second.keys()); ++k) {
    if (k < first.keys()) first.press(k);
    if (k < second.keys()) second.press(k);
  }
  const bool firstEnded = first.finish();
  return second.finish() && firstEnded ? 0 : 1;
}

// kvmr-bench feel [--ready TEXT] [--ready-settle S] [--timeout S] [--date] [--pin-to N]
//                 [--record FILE] [--settle S] [--bell] [--until TEXT]
//                 [--press GROUP KEYS COUNT]... [--quit KEYS]... -- COMMAND [ARG...]
// --settle, --bell and --until TEXT (the update ends once the screen shows TEXT) hold for the
// presses after them. --pin-to N puts the driver and the program on processor N. --record
// writes the start-up's bytes and each key's, for kvmr-floor to write back.
// kvmr-bench pair FEEL-ARGUMENTS --vs FEEL-ARGUMENTS runs two such programs side by side.
// Parses from argv[i] up to the end or a "--vs" after the command; `i` is left there.
bool parseFeel(int argc, char** argv, int& i, FeelScript& s) {
  double settle = kSettleSeconds;
  bool bell = false;
  std::string until;
  auto arg = [&](int k) -> const char* { return i + k < argc ? argv[i + k] : nullptr; };
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") {
      for (++i; i < argc && std::string(argv[i]) != "--vs"; ++i) s.command.push_back(argv[i]);
      return !s.command.empty() && !s.ready.empty();
    }
    if (a == "--date") {
      s.pinDate = true;
    } else if (a == "--pin-to" && arg(1)) {
      s.pinProcessor = std::atoi(arg(1));
      if (s.pinProcessor < 0) return false;
      ++i;
    } else if (a == "--bell") {
      bell = true;
    } else if (a == "--until" && arg(1)) {
      until = arg(1);
      ++i;
    } else if (a == "--press" && arg(3)) {
      s.presses.push_back({arg(1), arg(2), std::atoi(arg(3)), settle, bell, until});
      i += 3;
    } else if (a == "--quit" && arg(1)) {
      s.quit.push_back(arg(1));
      ++i;
    } else if ((a == "--ready" || a == "--ready-settle" || a == "--timeout" || a == "--settle" ||
                a == "--record") &&
               arg(1)) {
      const std::string v = arg(1);
      ++i;
      if (a == "--ready") s.ready = v;
      if (a == "--ready-settle") s.readySettle = std::atof(v.c_str());
      if (a == "--timeout") s.timeout = std::atof(v.c_str());
      if (a == "--settle") settle = std::atof(v.c_str());
      if (a == "--record") s.record = v;
    } else {
      return false;
    }
  }
  return false;
}

int runKeys(const std::vector<Step>& script, const std::string& dir) {
  const InProcessRun run = runInProcess(script, dir);
  const std::vector<long> sizes = storedSizes(dir);
  printStartUp(run, sizes);
  printGroups(script, screenAndReadFigures(script, run, sizes), false);
  return 0;
}

// Every item's expanded text, each as its length (4 bytes, little-endian) and its bytes: a
// database loaded with them holds what the find in any text looks through.
int runTexts(const std::string& dir) {
  ScriptedConsole console;
  Program p(console);
  p.databaseDirectory = dir;
  takeCarriedTables(p);
  openDatabase(p);
  for (int n = 1; n <= p.store.itemCount; ++n) {
    const std::string text = readItemText(p.store, n);
    const auto length = static_cast<std::uint32_t>(text.size());
    const unsigned char head[4] = {
        static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
        static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 24)};
    std::fwrite(head, 1, sizeof head, stdout);
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int usage() {
  std::fputs(
      "usage: kvmr-bench keys EDITION_DIR\n"
      "       kvmr-bench terminal EDITION_DIR -- COMMAND [ARG...]\n"
      "       kvmr-bench feel --ready TEXT [--ready-settle S] [--timeout S] [--date]\n"
      "                  [--pin-to N] [--record FILE] [--settle S] [--bell] [--until TEXT]\n"
      "                  [--press GROUP KEYS COUNT]...\n"
      "                  [--quit KEYS]... -- COMMAND [ARG...]\n"
      "       kvmr-bench pair FEEL-ARGUMENTS... --vs FEEL-ARGUMENTS...\n"
      "       kvmr-bench texts EDITION_DIR\n",
      stderr);
  return 2;
}

}  // namespace
}  // namespace kvmr::bench

int main(int argc, char** argv) {
  using namespace kvmr::bench;
  if (argc < 3) return usage();
  const std::string what = argv[1];
  const std::string dir = argv[2];  // for keys and terminal
  const std::vector<Step> script = keyScript();
  if (what == "keys" && argc == 3) return runKeys(script, dir);
  if (what == "texts" && argc == 3) return runTexts(dir);
  int at = 2;
  if (what == "feel") {
    FeelScript feel;
    return parseFeel(argc, argv, at, feel) && at == argc ? runFeel(feel) : usage();
  }
  if (what == "pair") {
    FeelScript a, b;
    if (!parseFeel(argc, argv, at, a) || at == argc) return usage();
    ++at;  // --vs
    return parseFeel(argc, argv, at, b) && at == argc ? runPair(a, b) : usage();
  }
  if (what == "terminal" && argc > 4 && std::string(argv[3]) == "--")
    return runTerminal(script, dir, std::vector<std::string>(argv + 4, argv + argc));
  return usage();
}
