// The terminal driver for tests written in another language: starts one program in a
// pseudo-terminal and answers requests about it, one JSON array a line on standard input,
// one JSON object a line on standard output. Output is read all the while, also between
// requests, so the screen is always as the program last left it.
//
// usage: kvmr_term [--rows N] [--columns N] [--cwd DIR] [--date "YYYY-MM-DD hh:mm:ss"]
//                  [--no-fake-date] [--env NAME=VALUE | --env NAME]... [--user NAME]
//                  -- program [args...]
//
// Requests and their answers ({"error": "..."} for one that cannot be done):
//   ["keys", name...]     the keys in one write (names as PtyTerminal::sendKeys takes)  {}
//   ["text", utf8]        the text as typed                                             {}
//   ["screen"]            {"rows": [row 1 .. row N, UTF-8]}
//   ["pid"]               {"pid": n}
//   ["status"]            {"status": null while it runs, else the exit status, 128 + signal}
//   ["wait_exit", s]      the same, after waiting up to s seconds
//   ["stderr"]            {"text": what it wrote to standard error}
//   ["quiet", s]          {} once no output has come for s seconds
//   ["settings_kept"]     {"kept": whether the terminal's settings are as before it ran}
//   ["signal", n]         {}
//   ["resize", rows, columns]  {}
// The program is killed when standard input ends.
#include <pwd.h>
#include <unistd.h>

#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "support/pty_terminal.hpp"

namespace {

using kvmr::test::PtyOptions;
using kvmr::test::PtyTerminal;
using nlohmann::json;

[[noreturn]] void usage(const std::string& why) {
  std::cerr << "kvmr_term: " << why
            << "\nusage: kvmr_term [--rows N] [--columns N] [--cwd DIR] [--date TEXT]"
               " [--no-fake-date] [--env NAME=VALUE]... [--user NAME] -- program [args...]\n";
  std::exit(2);
}

json statusOf(int status) { return status < 0 ? json(nullptr) : json(status); }

json answer(PtyTerminal& t, const json& request, int rows) {
  const std::string what = request.at(0).get<std::string>();
  if (what == "keys") {
    std::vector<std::string> names;
    for (size_t i = 1; i < request.size(); ++i) names.push_back(request.at(i).get<std::string>());
    t.sendKeys(names);
    return json::object();
  }
  if (what == "text") {
    t.send(request.at(1).get<std::string>());
    return json::object();
  }
  if (what == "screen") {
    json out = json::array();
    for (int r = 1; r <= rows; ++r) out.push_back(t.row(r));
    return {{"rows", out}};
  }
  if (what == "pid") return {{"pid", t.pid()}};
  if (what == "status") return {{"status", statusOf(t.waitExit(0))}};
  if (what == "wait_exit") return {{"status", statusOf(t.waitExit(request.at(1).get<double>()))}};
  if (what == "stderr") return {{"text", t.stderrText()}};
  if (what == "quiet") {
    t.settle(request.at(1).get<double>());
    return json::object();
  }
  if (what == "settings_kept") return {{"kept", t.settings() == t.initialSettings()}};
  if (what == "signal") {
    t.signal(request.at(1).get<int>());
    return json::object();
  }
  if (what == "resize") {
    t.resize(request.at(1).get<int>(), request.at(2).get<int>());
    return json::object();
  }
  throw std::invalid_argument("unknown request '" + what + "'");
}

}  // namespace

int main(int argc, char** argv) {
  PtyOptions options;
  options.stderrPipe = true;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg == "--no-fake-date") {
      options.fakeDate = false;
      continue;
    }
    if (i + 1 >= argc) usage("no value after " + arg);
    const std::string value = argv[++i];
    if (arg == "--rows")
      options.rows = std::stoi(value);
    else if (arg == "--columns")
      options.columns = std::stoi(value);
    else if (arg == "--cwd")
      options.directory = value;
    else if (arg == "--date")
      options.date = value;
    else if (arg == "--env")
      options.env.push_back(value);
    else if (arg == "--user") {
      const passwd* who = ::getpwnam(value.c_str());
      if (!who) usage("no user " + value);
      options.uid = static_cast<int>(who->pw_uid);
      options.gid = static_cast<int>(who->pw_gid);
    } else
      usage("unknown option " + arg);
  }
  if (i >= argc) usage("no program to run");
  const std::string program = argv[i++];
  options.args.assign(argv + i, argv + argc);

  try {
    PtyTerminal t(program, options);
    std::string pending;  // read from standard input, not yet a whole line
    for (;;) {
      const size_t end = pending.find('\n');
      if (end == std::string::npos) {
        if (!t.waitReadable(STDIN_FILENO, 3600)) continue;
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) break;
        pending.append(buffer, static_cast<size_t>(n));
        continue;
      }
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      json reply;
      try {
        reply = answer(t, json::parse(line), options.rows);
      } catch (const std::exception& e) {
        reply = {{"error", e.what()}};
      }
      // Standard error may hold any bytes: what is not UTF-8 is replaced.
      std::cout << reply.dump(-1, ' ', false, json::error_handler_t::replace) << std::endl;
    }
  } catch (const std::exception& e) {
    std::cerr << "kvmr_term: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
