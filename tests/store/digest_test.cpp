// The stamp's digests are written into every edition built so far: whatever computes them,
// they must be SHA-256's, byte for byte, however the bytes are handed over.
#include "store/digest.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kvmr {
namespace {

struct Vector {
  std::string what;
  std::string bytes;
  std::string digest;
};

// The published test vectors, and lengths about the 55/56/64-byte edges where the padding
// takes a block of its own.
const Vector kVectors[] = {
    {"nothing", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"a million a", std::string(1000000, 'a'),
     "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    {"55 bytes", std::string(55, 'x'),
     "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
    {"56 bytes", std::string(56, 'x'),
     "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
    {"64 bytes", std::string(64, 'x'),
     "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
};

TEST(Digest, PublishedVectors) {
  for (const Vector& v : kVectors) {
    SCOPED_TRACE(v.what);
    EXPECT_EQ(sha256Hex(v.bytes), v.digest);
  }
}

// A file is hashed in the pieces its reads return: any cut gives the digest of the whole.
TEST(Digest, PiecesGiveTheDigestOfTheWhole) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes += static_cast<char>(i * 37 + 11);
  for (const size_t piece : {1u, 3u, 55u, 56u, 63u, 64u, 65u, 127u, 299u}) {
    SCOPED_TRACE(piece);
    Sha256 s;
    for (size_t at = 0; at < bytes.size(); at += piece) s.add(bytes.substr(at, piece));
    EXPECT_EQ(s.hex(), sha256Hex(bytes));
  }
  for (const size_t length : {55u, 56u, 57u, 63u, 64u, 65u}) {
    SCOPED_TRACE(length);
    Sha256 s;
    s.add(bytes.substr(0, length / 2));
    s.add(bytes.substr(length / 2, length - length / 2));
    EXPECT_EQ(s.hex(), sha256Hex(bytes.substr(0, length)));
  }
}

}  // namespace
}  // namespace kvmr
