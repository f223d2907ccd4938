// libFuzzer's entry point; each fuzz target compiles this file with its own body named by
// KVMR_FUZZ_BODY.
#include "fuzz_bodies.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return kvmr::fuzz::KVMR_FUZZ_BODY(data, size);
}
