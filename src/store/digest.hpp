#pragma once
// SHA-256, for the stamp that ties an edition's files together. It is no seal against a
// forger (anyone who can write the files can write the stamp); it tells files of one build
// from files of another, or from a file cut short or changed.

#include <nettle/sha2.h>

#include <string>
#include <string_view>

namespace kvmr {

// nettle's SHA-256, which uses the processor's SHA instructions where it has them (the
// library picks its code for the processor when it is loaded).
class Sha256 {
 public:
  Sha256();
  void add(std::string_view bytes);
  std::string hex();  // the digest as 64 lower-case hex digits; ends the adding

 private:
  sha256_ctx context_{};
};

std::string sha256Hex(std::string_view bytes);

}  // namespace kvmr
