// kvmr: the directory browser.
#include <cstdio>
#include <cstring>
#include <string>

#include "console/curses_console.hpp"
#include "shell/errors.hpp"
#include "shell/program.hpp"
#include "shell/shell.hpp"

namespace {

void usage(std::FILE* out) {
  std::fputs(
      "usage: kvmr [-C DIR]\n"
      "Browse the KVMR directory database in DIR (default: the current directory).\n"
      "  -C DIR     open the database files KVMR.CDB, .RP, .KP and .NP in DIR\n"
      "  --help     show this text\n"
      "  --version  show the version\n",
      out);
}

}  // namespace

int main(int argc, char** argv) {
  std::string directory = ".";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      usage(stdout);
      return 0;
    }
    if (arg == "--version") {
      std::puts("kvmr 1.0.0");
      return 0;
    }
    if (arg == "-C" && i + 1 < argc) {
      directory = argv[++i];
      continue;
    }
    std::fprintf(stderr, "kvmr: unknown argument '%s'\n", arg.c_str());
    usage(stderr);
    return 2;
  }

  std::string why;
  auto console = kvmr::openCursesConsole(why);
  if (!console) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 2;
  }
  kvmr::Program program(*console);
  program.databaseDirectory = directory;
  int status = 0;
  try {
    kvmr::runProgram(program);
  } catch (const kvmr::RuntimeError& error) {
    kvmr::handleRuntimeError(program, error);
    kvmr::closeCursesConsole();
    std::fprintf(stderr, "%s\n", kvmr::describeRuntimeError(error).c_str());
    status = 1;
  }
  kvmr::closeCursesConsole();
  return status;
}
