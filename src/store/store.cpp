/*
 * Turns an edition's open files and carried tables into item texts, keyword lists and display
 * lines. openStore comes first, because it sets the item count and data length that later calls
 * rely on; the pair table must be loaded before a text is expanded, and the index tables before a
 * keyword row is looked up. An item goes from its record pointers to stored bytes, then to
 * expanded text, which the caller can cut into lines.
 */
#include "store/store.hpp"

#include <utility>

#include "store/errors.hpp"
#include "store/expansion.hpp"

namespace kvmr {

void openStore(Store& store, const std::string& directory, const std::string& baseName,
               DataLimit dataLimit) {
  openStore(store, EditionFolder(directory), baseName, dataLimit);
}

void openStore(Store& store, const EditionFolder& folder, const std::string& baseName,
               DataLimit dataLimit) {
  store.files.open(folder, baseName);
  store.dataFileLength = store.files.dataFileLength();
  if (dataLimit == DataLimit::kEnforced && store.dataFileLength > kMaxDataFileLength)
    throw RuntimeError(kIllegalFunctionCall, kAtOpenDatabase,
                       "the data file is longer than 16,777,216 bytes");
  const long rpLength = store.files.recordPointerFileLength();
  // Four bytes make one record, so 131,068 bytes give 32,767 items and pass, while 131,072 are
  // refused. A trailing part of a record is dropped by the division.
  if (rpLength / 4 > kMaxItems)
    throw RuntimeError(kIllegalFunctionCall, kAtOpenDatabase,
                       "the record pointer file " + baseName + ".RP holds " +
                           std::to_string(rpLength / 4) + " records: more than 32,767 items");
  store.itemCount = static_cast<int>(rpLength / 4);
}

namespace {

// A table that cannot be loaded is told with whose tables they are.
template <typename Load>
void loadNaming(const CarriedEdition& carried, Load load) {
  try {
    load();
  } catch (const RuntimeError& error) {
    // The number and location are kept, so only the wording changes for whoever catches it.
    throw RuntimeError(error.number(), error.location(),
                       std::string(carried.origin) + ": " + error.what());
  }
}

}  // namespace

void loadPairTable(Store& store, const CarriedEdition& carried) {
  loadNaming(carried, [&] { store.pairs = buildPairTable(carried.pairs); });
}

void loadIndexTables(Store& store, const CarriedEdition& carried) {
  // The item count becomes the position of the last name-prefix row, so openStore must have run.
  loadNaming(carried, [&] { loadTables(store.tables, carried, store.itemCount); });
}

namespace {

void readStoredText(Store& store, int item, std::string& bytes) {
  // Each item ends where the next one starts; the last one of the edition with the data file.
  const bool last = item == store.itemCount;
  const auto [start, next] = store.files.itemRecordPointers(item, !last);
  // Positions count from 1, hence the + 1: in a file of 1,000 bytes, a last item starting at 951
  // has 1,001 - 951 = 50 bytes.
  const long end = last ? store.dataFileLength + 1 : next;
  store.files.readData(start, end - start, bytes);
}

}  // namespace

std::string readStoredText(Store& store, int item) {
  std::string bytes;
  readStoredText(store, item, bytes);
  return bytes;
}

std::string readItemText(Store& store, int item) {
  return expandText(readStoredText(store, item), store.pairs);
}

void readItemText(Store& store, int item, std::string& text) {
  readStoredText(store, item, store.storedRoom);
  expandText(store.storedRoom, store.pairs, store.textRoom);
  text.swap(store.textRoom);
}

KeywordList readKeywordGroup(Store& store, long startRecord) {
  KeywordList list;
  const long records = store.files.keywordPointerFileLength() / 2;
  // Only a negative record ends a group. One that never ends would overrun the list; past
  // the end of the file records read as 0, which never ends it either.
  for (long r = startRecord;; ++r) {
    // The + 1 leaves room for the first item, which readKeywordList puts in front: a group may
    // hold 2,249 items if the last is marked.
    if (static_cast<int>(list.items.size()) + 1 >= kKeywordItemsCapacity) {
      list.end = KeywordListEnd::kTooLong;
      return list;
    }
    if (r > records) {
      list.end = KeywordListEnd::kPastFiles;
      return list;
    }
    const int v = store.files.readKeywordPointer(r);
    // The end mark is itself an item: records 12, 40, -57 give 12, 40 and 57.
    list.items.push_back(v < 0 ? -v : v);
    if (v < 0) return list;
  }
}

KeywordList readKeywordList(Store& store, int row) {
  const KeywordRow& k = store.tables.keyword(row);
  // The sign of rest picks the form: positive is a .KP start record, negative a second item (-812
  // means item 812), zero no more items.
  if (k.rest > 0) {
    KeywordList list = readKeywordGroup(store, k.rest);
    list.items.insert(list.items.begin(), k.firstItem);
    return list;
  }
  KeywordList list;
  list.items.push_back(k.firstItem);
  if (k.rest < 0) list.items.push_back(-k.rest);
  return list;
}

namespace {

std::vector<std::string> collectDisplayLines(std::string_view itemText, std::size_t maxLines) {
  std::vector<std::string> lines;
  // "A*B:C" gives "A", "B", an empty line and "C".
  forEachDisplayLine(itemText, maxLines,
                     [&lines](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

}  // namespace

std::vector<std::string> displayLines(std::string_view itemText) {
  return collectDisplayLines(itemText, kItemLinesCapacity);
}

std::vector<std::string> allDisplayLines(std::string_view itemText) {
  // npos is the largest size, so the line count never reaches it.
  return collectDisplayLines(itemText, std::string::npos);
}

}  // namespace kvmr
