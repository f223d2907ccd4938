// Linked into the browser in place of the C++ runtime's demangler (see CMakeLists.txt).
//
// The runtime's handler for std::terminate is its only caller: it prints the type of the
// exception that ended the program, demangled when it can and as the compiler's name when
// it cannot. The browser catches every exception in main(), so that handler runs only after
// a fault, and the demangler's 50 KB of code (about a ninth of the browser's, all of it
// resident) is not worth keeping for a nicer name in that message.

#include <cstddef>

extern "C" char* __wrap___cxa_demangle(const char* /*mangled*/, char* /*buffer*/,
                                       std::size_t* /*length*/, int* status) {
  if (status) *status = -2;  // "not a valid name": the caller prints the name as it is
  return nullptr;
}
