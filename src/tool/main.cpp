// kvmr-edition: builds, checks and dumps editions of the directory database.
#include <csignal>
#include <iostream>

#include "tool/support/output.hpp"
#include "tool/tool.hpp"

int main(int argc, char** argv) {
  // Past a file-size limit (ulimit -f) a write fails with EFBIG instead of ending the run:
  // the failure is told and the temporary files are taken away like any other.
  std::signal(SIGXFSZ, SIG_IGN);
  // Standard output through a buffer that keeps the reason a write failed, so a full disk
  // ends the run with status 1 and says so.
  kvmr::tool::FileOutput stdoutFile(1);
  std::ostream out(&stdoutFile);
  return kvmr::tool::runTool(std::vector<std::string>(argv + 1, argv + argc), out, std::cerr);
}
