#include "store/expansion.hpp"

namespace kvmr {

std::string expandText(std::string_view stored, const PairTable& pairs) {
  std::string out;
  expandText(stored, pairs, out);
  return out;
}

void expandText(std::string_view stored, const PairTable& pairs, std::string& out) {
  // Written through a pointer into room for the longest outcome: a key's item is expanded
  // on every move, and appending a character at a time costs several times as much.
  out.resize(stored.size() * 2);
  char* to = out.data();
  for (char c : stored) {
    const auto b = static_cast<unsigned char>(c);
    if (b <= 122) {
      *to++ = c;
    } else if (b <= 254) {
      const auto& pair = pairs[static_cast<size_t>(b - 123)];
      *to++ = pair[0];
      *to++ = pair[1];
    }
  }
  out.resize(static_cast<size_t>(to - out.data()));
}

std::string extractName(std::string_view text) {
  return std::string(text.substr(0, text.find_first_of(":*")));
}

}  // namespace kvmr
