#pragma once
// The edition a command opens when none is named: $KVMR_EDITION, else the user's own place,
// $XDG_DATA_HOME/kvmr/edition (~/.local/share/kvmr/edition when that is not set).

#include <string>

namespace kvmr {

struct DefaultEdition {
  std::string folder;         // empty when neither the variable nor a home folder gives one
  bool fromVariable = false;  // named by KVMR_EDITION rather than the user's data folder
};

DefaultEdition defaultEdition();

// How to name the default edition in a message: "KVMR_EDITION (DIR)" or the folder.
std::string describeDefaultEdition(const DefaultEdition& edition);

}  // namespace kvmr
