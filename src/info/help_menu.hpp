#pragma once
// The help menu: its screen, and the pages its keys ask for until F10.

namespace kvmr {

struct Program;

// Until F10: the menu, then the page its key asks for.
void runHelpMenu(Program& p);
// The menu screen alone; the cursor is left at row 21, column 1.
void drawHelpMenu(Program& p);

}  // namespace kvmr
