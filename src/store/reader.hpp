#pragma once
// Reading one item from the database files and expanding its text.

#include <string>
#include <string_view>

#include "store/database.hpp"
#include "store/tables.hpp"

namespace kvmr {

struct Program;

void openDatabase(Program& p);
void readItem(Program& p);
void readItemAtNamePosition(Program& p);
std::string expandText(std::string_view stored, const PairTable& pairs);
std::string extractName(std::string_view itemText);
// The stored bytes of item n (1..itemCount), as readItem cuts them out: one or two .RP
// records and one read of the data file. The edition tool reads through the same code.
std::string readStoredText(DatabaseFiles& files, int item, int itemCount, long dataFileLength);
std::string readStoredText(Program& p, int item);

}  // namespace kvmr
