#pragma once
// SHA-256, for the stamp that ties an edition's files together. It is no seal against a
// forger (anyone who can write the files can write the stamp); it tells files of one build
// from files of another, or from a file cut short or changed.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kvmr {

class Sha256 {
 public:
  Sha256();
  void add(std::string_view bytes);
  std::string hex();  // the digest as 64 lower-case hex digits; ends the adding

 private:
  void block(const unsigned char* p);
  std::array<std::uint32_t, 8> h_{};
  std::array<unsigned char, 64> buffer_{};
  size_t held_ = 0;
  std::uint64_t length_ = 0;
};

std::string sha256Hex(std::string_view bytes);

}  // namespace kvmr
