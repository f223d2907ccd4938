// kvmr: the directory browser.
//
// Exit status: 0 after F10, 1 after a run-time error (reported on the screen as the program
// always has, then in words on stderr), 2 for a bad command line or a terminal that cannot
// be used, 128 + n after signal n (every signal that ends a process, the terminal given back
// first).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "console/curses_console.hpp"
#include "run/program.hpp"
#include "shell/shell.hpp"
#include "store/database.hpp"
#include "store/default_edition.hpp"
#include "store/edition_folder.hpp"
#include "store/errors.hpp"
#include "text/printable.hpp"

namespace {

constexpr const char* kVersion = "kvmr 1.0.0";

void usage(std::FILE* out) {
  std::fputs(
      "usage: kvmr [-C DIR] [--no-mouse]\n"
      "Browse the KVMR directory database in DIR (without -C: $KVMR_EDITION, else the\n"
      "current directory, else ~/.local/share/kvmr/edition).\n"
      "  -C DIR     open the database files KVMR.CDB, .RP, .KP and .NP in DIR\n"
      "  --no-mouse leave the mouse to the terminal (also KVMR_MOUSE=0)\n"
      "  --help     show this text\n"
      "  --version  show the version\n"
      "Keys: F1 help, F2 to F5 the ways of browsing, F9 profile, F10 back or exit.\n"
      "Where the terminal keeps a function key for itself, press Esc and then a digit\n"
      "(Esc 1 is F1, Esc 0 is F10) within a second.\n"
      "In the four modes Home, Down, Up, End, PgDn and PgUp stand for F2, F3, F4, F5, F7\n"
      "and F8, and q for F10; in ITEM mode / finds a text in any item, n finds it again;\n"
      "y copies the item shown. Ctrl-L paints the screen again.\n"
      "NO_COLOR set (and not empty): no colours, only bold and blinking marks.\n",
      out);
}

// What the command line asks for.
struct CommandLine {
  std::string directory = ".";
  bool named = false;  // by -C
  kvmr::ConsoleOptions options;
};

// Reads the command line into `line`; the exit status when it ends the run there (--help,
// --version, a word it does not take).
std::optional<int> readCommandLine(int argc, char** argv, CommandLine& line) {
  if (const char* mouse = std::getenv("KVMR_MOUSE"); mouse && std::strcmp(mouse, "0") == 0)
    line.options.mouse = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      usage(stdout);
      return 0;
    }
    if (arg == "--version") {
      std::puts(kVersion);
      return 0;
    }
    if (arg == "--no-mouse") {
      line.options.mouse = false;
      continue;
    }
    // kvmr takes no words but its options: past `--` any word is as wrong as before it.
    if (arg == "--") {
      if (i + 1 == argc) break;
      std::fprintf(stderr, "kvmr: unknown argument '%s'\n", kvmr::printable(argv[i + 1]).c_str());
      usage(stderr);
      return 2;
    }
    if (arg == "-C" && i + 1 < argc) {
      line.directory = argv[++i];
      line.named = true;
      continue;
    }
    if (arg == "-C")
      std::fputs("kvmr: -C needs a folder\n", stderr);
    else
      std::fprintf(stderr, "kvmr: unknown argument '%s'\n", kvmr::printable(arg).c_str());
    usage(stderr);
    return 2;
  }
  return std::nullopt;
}

// Without -C: the edition KVMR_EDITION names, else the one in the current folder, else the
// user's own (~/.local/share/kvmr/edition). The folder held, for the run to read from; none,
// once it has said so, when the folder holds no database.
std::optional<kvmr::EditionFolder> findDatabase(CommandLine& line) {
  const kvmr::DefaultEdition fallback = kvmr::defaultEdition();
  if (!line.named && fallback.fromVariable) line.directory = fallback.folder;
  kvmr::EditionFolder folder(line.directory);
  if (!line.named && !fallback.fromVariable && !fallback.folder.empty() &&
      kvmr::noDatabaseFilesIn(folder)) {
    kvmr::EditionFolder own(fallback.folder);
    if (!kvmr::noDatabaseFilesIn(own)) {
      line.directory = fallback.folder;
      folder = std::move(own);
    }
  }
  if (!kvmr::noDatabaseFilesIn(folder)) return folder;
  std::string shown = line.directory;
  if (shown.empty() || shown.front() != '/') {
    char here[4096];
    if (::getcwd(here, sizeof here))
      shown = line.directory == "." ? here : std::string(here) + "/" + line.directory;
  }
  shown = kvmr::printable(shown);
  std::fprintf(stderr,
               "kvmr: no database in '%s': none of %s.CDB, .RP, .KP and .NP is there\n"
               "kvmr: name the folder that holds them with -C DIR\n",
               shown.c_str(), kvmr::kDatabaseName);
  if (!line.named && !fallback.fromVariable)
    std::fprintf(
        stderr, "kvmr: (or set KVMR_EDITION, or build your own edition into %s)\n",
        kvmr::printable(fallback.folder.empty() ? "~/.local/share/kvmr/edition" : fallback.folder)
            .c_str());
  return std::nullopt;
}

// The run in the terminal, to its exit status. Every way out puts the terminal back before
// anything is written to stderr.
int browse(const CommandLine& line, kvmr::EditionFolder folder) {
  std::string why;
  auto console = kvmr::openCursesConsole(why, line.options);
  if (!console) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 2;
  }
  kvmr::Program program(*console);
  program.databaseDirectory = line.directory;
  program.folder = std::move(folder);
  try {
    kvmr::runProgram(program);
  } catch (const kvmr::RuntimeError& error) {
    try {
      kvmr::handleRuntimeError(program, error);
    } catch (...) {
      // The report on the screen is a courtesy; the line on stderr below is what counts.
    }
    kvmr::closeCursesConsole();
    std::fprintf(stderr, "%s\n", kvmr::describeRuntimeError(error).c_str());
    return 1;
  } catch (const std::exception& error) {
    kvmr::closeCursesConsole();
    std::fprintf(stderr, "kvmr: internal error: %s\n", error.what());
    return 1;
  } catch (...) {
    kvmr::closeCursesConsole();
    std::fputs("kvmr: internal error\n", stderr);
    return 1;
  }
  kvmr::closeCursesConsole();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine line;
  if (const std::optional<int> ended = readCommandLine(argc, argv, line)) return *ended;
  std::optional<kvmr::EditionFolder> folder = findDatabase(line);
  if (!folder) return 1;
  return browse(line, std::move(*folder));
}
