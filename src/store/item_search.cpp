#include "store/item_search.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kvmr {

namespace {

// Stored bytes read at a time: any item fits, and the buffers stay in the processor's cache.
constexpr long kRunBytes = kMaxStoredTextLength + 1;
// Items and record pointers at a time, so that a run of empty items is bounded too.
constexpr long kRunItems = 1024;

// Each stored byte's expansion, folded: its characters and how many (0, 1 or 2), as
// first | second << 8 | count << 16.
using Expansions = std::array<std::uint32_t, 256>;

Expansions expansions(const PairTable& pairs, const ByteFolding& folding) {
  Expansions e{};
  for (int b = 0; b < 256; ++b) {
    const auto at = static_cast<size_t>(b);
    if (b < kFirstPairCode) {
      e[at] = folding[at] | 1u << 16;
    } else if (b < kFirstPairCode + kPairCount) {
      const auto& pair = pairs[static_cast<size_t>(b - kFirstPairCode)];
      e[at] = folding[static_cast<unsigned char>(pair[0])] |
              static_cast<std::uint32_t>(folding[static_cast<unsigned char>(pair[1])]) << 8 |
              2u << 16;
    }
  }
  return e;
}

// A byte the text does not hold, put after each item so that the text is rarely seen to run
// from one item into the next (a place where it does is passed over).
char separatorFor(std::string_view text) {
  std::array<bool, 256> held{};
  for (char c : text) held[static_cast<unsigned char>(c)] = true;
  const auto free = std::find(held.begin(), held.end(), false);
  return static_cast<char>(free == held.end() ? 0 : free - held.begin());
}

// The first place in [from, end) where `text` begins, or `end`. Its first and last bytes are
// compared sixteen places at a time, and only where both agree is the rest compared.
const char* findText(const char* from, const char* end, std::string_view text) {
  const size_t m = text.size();
  if (static_cast<size_t>(end - from) < m) return end;
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi8(text.front());
  const __m128i last = _mm_set1_epi8(text.back());
  // Sixteen starts at a time while both loads stay inside [from, end).
  for (; static_cast<size_t>(end - from) >= m + 15; from += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + m - 1));
    auto both = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
    for (; both != 0; both &= both - 1) {
      const char* at = from + std::countr_zero(both);
      if (std::memcmp(at, text.data(), m) == 0) return at;
    }
  }
#endif
  const std::string_view rest(from, static_cast<size_t>(end - from));
  const size_t at = rest.find(text);
  return at == std::string_view::npos ? end : from + at;
}

// The record pointers of items up to `last`, read kRunItems at a time as the find goes on.
class Pointers {
 public:
  Pointers(Store& store, long last)
      : store_(store), needed_(std::min<long>(last + 1, store.itemCount)) {}
  long startOf(long n) {
    if (n < first_ || n >= first_ + static_cast<long>(records_.size())) {
      first_ = n;
      records_ =
          store_.files.readRecordPointers(n, std::clamp<long>(needed_ - n + 1, 1, kRunItems));
    }
    return records_[static_cast<size_t>(n - first_)];
  }
  long endOf(long n) { return n == store_.itemCount ? store_.dataFileLength + 1 : startOf(n + 1); }

 private:
  Store& store_;
  long needed_;  // the last record the find needs
  long first_ = 0;
  std::vector<std::int32_t> records_;
};

}  // namespace

int findInItems(Store& store, int first, int last, std::string_view text,
                const ByteFolding& folding) {
  if (text.empty() || first < 1 || last > store.itemCount || first > last) return 0;
  const Expansions expansion = expansions(store.pairs, folding);
  const char separator = separatorFor(text);
  Pointers pointers(store, last);
  // Not cleared first: only what a run fills is touched, and read.
  const auto stored = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(kRunBytes));
  const auto expanded =
      std::make_unique_for_overwrite<char[]>(static_cast<size_t>(2 * kRunBytes + kRunItems));
  std::vector<long> bounds;  // where each item of a run starts, and where the last one ends
  std::vector<size_t> ends;  // where each item's expansion ends, after its separator
  bounds.reserve(kRunItems + 1);
  ends.reserve(kRunItems);

  for (long item = first; item <= last;) {
    // A run: the item, and those after it as long as they are sound and fit. The first of
    // a run is checked as its own read would be, so damage stops the find only when reached.
    bounds.assign(1, pointers.startOf(item));
    long n = item;
    for (; n <= last && n - item < kRunItems; ++n) {
      const long start = pointers.startOf(n), end = pointers.endOf(n);
      if (n == item)
        store.files.checkItemSpan(start, end - start);
      else if (!DatabaseFiles::isSoundItemSpan(start, end - start) || end - bounds[0] > kRunBytes)
        break;
      bounds.push_back(end);
    }
    const long got = store.files.readDataInto(bounds[0], bounds.back() - bounds[0], stored.get());

    const auto* bytes = reinterpret_cast<const unsigned char*>(stored.get());
    char* to = expanded.get();
    ends.clear();
    for (size_t k = 0; k + 1 < bounds.size(); ++k) {
      // An item past the end of the data file has fewer bytes, or none, as its read gives.
      const long upTo = std::min(bounds[k + 1] - bounds[0], got);
      for (long i = bounds[k] - bounds[0]; i < upTo; ++i) {
        const std::uint32_t e = expansion[bytes[i]];
        to[0] = static_cast<char>(e);
        to[1] = static_cast<char>(e >> 8);
        to += e >> 16;
      }
      *to++ = separator;
      ends.push_back(static_cast<size_t>(to - expanded.get()));
    }

    for (const char* at = expanded.get();; ++at) {
      at = findText(at, to, text);
      if (at == to) break;
      const auto h = static_cast<size_t>(at - expanded.get());
      const auto k =
          static_cast<size_t>(std::upper_bound(ends.begin(), ends.end(), h) - ends.begin());
      if (h + text.size() < ends[k]) return static_cast<int>(item + static_cast<long>(k));
    }
    item = n;
  }
  return 0;
}

}  // namespace kvmr
