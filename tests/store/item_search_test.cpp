// The find in any text through the store: items read a run at a time, expanded, folded and
// looked through as one, each still found, checked and failed as its own read would be.
#include "store/item_search.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/errors.hpp"
#include "store/expansion.hpp"
#include "support/fixtures.hpp"

namespace kvmr {
namespace {

using test::EditionFiles;

ByteFolding upperCase() {
  ByteFolding f{};
  for (size_t b = 0; b < f.size(); ++b) f[b] = static_cast<unsigned char>(b);
  for (size_t b = 'a'; b <= 'z'; ++b) f[b] = static_cast<unsigned char>(b - 'a' + 'A');
  return f;
}

// An edition in a folder of its own, its store open with the tests' pair table (code 123
// gives "AA", 124 "AB", ...).
struct Opened {
  explicit Opened(const EditionFiles& files) {
    files.writeTo(dir.path());
    openStore(store, dir.str());
    store.pairs = buildPairTable(test::defaultPairs());
  }
  int find(const std::string& text, int first = 1, int last = 0) {
    return findInItems(store, first, last == 0 ? store.itemCount : last, text, upperCase());
  }
  test::TempDir dir;
  Store store;
};

using test::errorOf;

TEST(FindInItems, LooksInEachItemsFoldedExpansionAndNeverAcrossTwo) {
  Opened e(test::makeEdition({"one AB", "CD two", "", "X\x7bY", "beta", std::string("A\0B", 3),
                              std::string("xA", 2), std::string("\0By", 3), "\xff\xffZZ"}));
  struct Case {
    std::string text;
    int item;
  } cases[] = {
      {"ONE AB", 1},
      {"CD", 2},
      {"BC", 0},      // "one AB" then "CD two": the end of one and the start of the next
      {"AB\nCD", 0},  // nor with whatever stands between them
      {"XAAY", 4},    // code 123 is "AA"
      {"AY", 4},      // the second half of a pair and the byte after it
      {"XA", 4},      // a byte and the first half of a pair
      {"BETA", 5},    // small letters folded
      {"beta", 0},    // the text is folded already, or matches nothing folded
      {std::string("A\0B", 3), 6},
      {std::string("A\0", 2), 6},
      {"ZZ", 9},  // byte 255 stands for nothing
      {"Z", 9},
      {"ONE AB*", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(e.find(c.text), c.item);
  }
  // Only the items asked for, and the first of them that holds the text.
  EXPECT_EQ(e.find("A", 1), 1);
  EXPECT_EQ(e.find("A", 2), 4);
  EXPECT_EQ(e.find("ONE", 2), 0);
  EXPECT_EQ(e.find("ZZ", 1, 8), 0);
  EXPECT_EQ(e.find(std::string("A\0", 2), 7), 0);  // "xA" does not run into "\0By"
}

TEST(FindInItems, FindsATextWhereverItStandsInARunOfAnySize) {
  // Item k holds "<k>" after k blanks, in items long enough for several runs of the data
  // file, besides runs of empty items and items that fill a run alone.
  std::vector<std::string> texts;
  for (int k = 1; k <= 2500; ++k) {
    std::string t(static_cast<size_t>(k % 97), ' ');
    t += "<" + std::to_string(k) + ">";
    if (k % 500 == 0) t += std::string(30000, '.');
    texts.push_back(k % 7 == 3 ? std::string() : t);
  }
  Opened e(test::makeEdition(texts));
  for (int k = 1; k <= 2500; k += 13) {
    SCOPED_TRACE(k);
    EXPECT_EQ(e.find("<" + std::to_string(k) + ">"), k % 7 == 3 ? 0 : k);
  }
  e.store.files.counts = ReadCounts{};
  EXPECT_EQ(e.find("<NOWHERE>"), 0);
  const ReadCounts& c = e.store.files.counts;
  // 2,500 items and 232,000 bytes: a read for each 32 KiB or 1,024 items, and the five
  // long items alone.
  EXPECT_LE(c.dataReads, 20);
  EXPECT_EQ(c.dataBytes, e.store.dataFileLength);
  EXPECT_LE(c.rpReads, 10);
}

TEST(FindInItems, DamageIsReachedOnlyAfterTheItemsBeforeIt) {
  struct Case {
    const char* what;
    EditionFiles files;
    int damaged, error;
  } cases[] = {
      {"positions that decrease", EditionFiles{"ABCDEF", test::le32({1, 4, 2}), "", ""}, 2,
       kIllegalFunctionCall},
      {"the last item starting past the data file",
       EditionFiles{"ABCDEF", test::le32({1, 3, 9}), "", ""}, 3, kIllegalFunctionCall},
      {"an item over 32,767 bytes", test::makeEdition({"A", std::string(32768, 'B'), "C"}), 2,
       kIllegalFunctionCall},
      {"a start of 0", EditionFiles{"ABCDEF", test::le32({0, 3}), "", ""}, 1, kBadRecordNumber},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Opened e(c.files);
    // Item 1 holds "A": found before the damage is read, unless it is the damage.
    EXPECT_EQ(errorOf([&] { EXPECT_EQ(e.find("A"), 1); }), c.damaged == 1 ? c.error : 0);
    // Past it, the find fails as reading the damaged item alone fails.
    EXPECT_EQ(errorOf([&] { e.find("NOWHERE"); }), c.error);
    EXPECT_EQ(errorOf([&] { readStoredText(e.store, c.damaged); }), c.error);
    if (c.damaged > 1) {
      EXPECT_EQ(errorOf([&] { e.find("NOWHERE", 1, c.damaged - 1); }), 0);
    }
  }
  // Start positions past the end of the data file read as nothing, as one item's would.
  Opened e(EditionFiles{"AB", test::le32({1, 3, 9}), "", ""});
  EXPECT_EQ(e.find("AB", 1, 2), 1);
  EXPECT_EQ(e.find("B", 2, 2), 0);
}

TEST(FindInItems, AndAWalkReadingAheadLeaveEachOtherAlone) {
  std::vector<std::string> texts;
  for (int n = 1; n <= 400; ++n) texts.push_back("ITEM <" + std::to_string(n) + ">");
  Opened walked(test::makeEdition(texts)), alone(test::makeEdition(texts));
  auto walk = [&](int from, int to) {
    walked.store.files.counts = ReadCounts{};
    for (int n = from; n <= to; ++n)
      EXPECT_EQ(readStoredText(walked.store, n), texts[static_cast<size_t>(n - 1)]);
    return walked.store.files.counts.dataReads;
  };
  EXPECT_EQ(walk(1, 2), 2);  // item 1, then item 2 and a block after it
  // The find reads as it does with nothing read ahead, and finds the same.
  walked.store.files.counts = alone.store.files.counts = ReadCounts{};
  for (const char* text : {"<NOWHERE>", "<300>", "<5>"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(walked.find(text), alone.find(text));
    EXPECT_EQ(walked.store.files.counts.dataReads, alone.store.files.counts.dataReads);
    EXPECT_EQ(walked.store.files.counts.dataBytes, alone.store.files.counts.dataBytes);
  }
  // And the walk goes on from what it read ahead.
  EXPECT_EQ(walk(3, 20), 0);
}

}  // namespace
}  // namespace kvmr
