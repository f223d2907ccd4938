/*
 * Hashes bytes with SHA-256, in pieces through one running context or in one call, giving hex
 * text.
 */
#include "store/digest.hpp"

namespace kvmr {

Sha256::Sha256() { sha256_init(&context_); }

void Sha256::add(std::string_view bytes) {
  sha256_update(&context_, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
}

std::string Sha256::hex() {
  std::uint8_t digest[SHA256_DIGEST_SIZE];
  // This also resets the context, so a second hex() without new bytes gives the digest of empty
  // input.
  sha256_digest(&context_, sizeof digest, digest);
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * sizeof digest);
  for (const std::uint8_t b : digest) {
    // High half first: 0x3a gives "3a".
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

std::string sha256Hex(std::string_view bytes) {
  Sha256 s;
  s.add(bytes);
  return s.hex();
}

}  // namespace kvmr
