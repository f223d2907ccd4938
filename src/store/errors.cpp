/*
 * Turns the two numbers a RuntimeError carries into fixed English phrases, one stateless switch
 * for each.
 */
#include "store/errors.hpp"

namespace kvmr {

// The phrases are string literals, so the pointer stays valid for the whole run and must not be
// freed.
const char* errorWords(int number) {
  switch (number) {
    case kIllegalFunctionCall:
      return "illegal function call";
    case kOverflow:
      return "overflow";
    case kSubscriptOutOfRange:
      return "subscript out of range";
    case kFileNotFound:
      return "file not found";
    case kInputPastEnd:
      return "input past end";
    case kBadRecordNumber:
      return "bad record number";
    case kPermissionDenied:
      return "permission denied";
    case kPathFileAccessError:
      return "path/file access error";
    default:
      // Callers must test for null before making a std::string of the result; 7, for instance,
      // matches no case.
      return nullptr;
  }
}

const char* locationWords(int location) {
  switch (location) {
    case kAtOpenDatabase:
      return "opening the database";
    case kAtLoadTables:
      return "loading the tables";
    case kAtReadItem:
      return "reading an item";
    case kAtReadItemAtNamePosition:
      return "reading an item in name order";
    case kAtReadKeywordPointers:
      return "reading a keyword's items";
    case kAtTerminal:
      return "using the terminal";
    default:
      // kAtUnknown (0) has no case above, so it also ends here.
      return nullptr;
  }
}

}  // namespace kvmr
