// kvmr-edition: builds, checks and dumps editions of the directory database.
#include <iostream>

#include "tool/edition_tool.hpp"

int main(int argc, char** argv) {
  return kvmr::tool::runTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
