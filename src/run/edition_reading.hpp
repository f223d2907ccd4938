#pragma once
// The browser's reading operations: the edition opened into the run, and the item the
// cursors ask for read into the shared texts.

namespace kvmr {

struct Program;

// When the database folder carries its own tables, the run reads the edition with them
// instead of the built-in ones.
void takeCarriedTables(Program& p);
void openDatabase(Program& p);
void readItem(Program& p);
void readItemAtNamePosition(Program& p);

}  // namespace kvmr
