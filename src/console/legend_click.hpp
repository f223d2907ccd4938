#pragma once
// Where a click lands: on a legend line ("F3  Next", "F10 Exit from this" and its second
// line), the function key that line names. Read from the screen as shown, so every legend
// counts wherever it stands (the main menu, the modes, the help menu) and none is listed
// twice.

#include "console/key.hpp"

namespace kvmr {

class Screen;

// The function key whose legend line holds the cell (1-based), or no key.
Key legendKeyAt(const Screen& screen, int row, int column);

}  // namespace kvmr
