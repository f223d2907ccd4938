#pragma once
// A run-time error: thrown where it happens, caught once by the handler that ends the run.

#include <stdexcept>
#include <string>

namespace kvmr {

// Error numbers, as the classic BASIC runtime numbered them.
enum ErrorNumber : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kSubscriptOutOfRange = 9,
  kFileNotFound = 53,
  kInputPastEnd = 62,
  kBadRecordNumber = 63,
  kPermissionDenied = 70,
  kPathFileAccessError = 75,
};

// Where an error happened: the second number the handler prints.
enum ErrorLocation : int {
  kAtUnknown = 0,
  kAtOpenDatabase = 10,
  kAtLoadTables = 20,
  kAtReadItem = 30,
  kAtReadItemAtNamePosition = 31,
  kAtReadKeywordPointers = 40,
  kAtTerminal = 90,
};

// The words for an error number and for a location, as messages give them; nullptr for a
// number the program does not know.
const char* errorWords(int number);
const char* locationWords(int location);

class RuntimeError : public std::runtime_error {
 public:
  RuntimeError(int number, int location, const std::string& sentence)
      : std::runtime_error(sentence), number_(number), location_(location) {}
  int number() const { return number_; }
  int location() const { return location_; }

 private:
  int number_;
  int location_;
};

}  // namespace kvmr
