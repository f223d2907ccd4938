#include "store/default_edition.hpp"

#include <cstdlib>

namespace kvmr {

namespace {

// A variable that is set and not empty; the XDG rules also ignore a relative data folder.
const char* variable(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

}  // namespace

DefaultEdition defaultEdition() {
  if (const char* named = variable("KVMR_EDITION")) return {named, true};
  if (const char* data = variable("XDG_DATA_HOME"); data && data[0] == '/')
    return {std::string(data) + "/kvmr/edition", false};
  if (const char* home = variable("HOME"))
    return {std::string(home) + "/.local/share/kvmr/edition", false};
  return {};
}

std::string describeDefaultEdition(const DefaultEdition& edition) {
  if (edition.folder.empty()) return "no KVMR_EDITION and no HOME";
  if (edition.fromVariable) return "KVMR_EDITION (" + edition.folder + ")";
  return edition.folder;
}

}  // namespace kvmr
