#include "store/store.hpp"

#include "store/errors.hpp"
#include "store/reader.hpp"

namespace kvmr {

void openStore(Store& store, const std::string& directory, const std::string& baseName,
               DataLimit dataLimit) {
  store.files.open(directory, baseName);
  store.dataFileLength = store.files.dataFileLength();
  if (dataLimit == DataLimit::kEnforced && store.dataFileLength > kMaxDataFileLength)
    throw RuntimeError(kIllegalFunctionCall, kAtOpenDatabase,
                       "the data file is longer than 16,777,216 bytes");
  const long rpLength = store.files.recordPointerFileLength();
  if (rpLength / 4 > kMaxItems)
    throw RuntimeError(kIllegalFunctionCall, kAtOpenDatabase,
                       "the record pointer file " + baseName + ".RP holds " +
                           std::to_string(rpLength / 4) + " records: more than 32,767 items");
  store.itemCount = static_cast<int>(rpLength / 4);
}

void loadPairTable(Store& store, const CarriedEdition& carried) {
  store.pairs = buildPairTable(carried.pairs);
}

void loadIndexTables(Store& store, const CarriedEdition& carried) {
  loadTables(store.tables, carried, store.itemCount);
}

std::string readStoredText(Store& store, int item) {
  DatabaseFiles& files = store.files;
  const long start = files.readRecordPointer(item);
  long length = 0;
  if (item == store.itemCount) {
    length = store.dataFileLength - start + 1;
  } else {
    length = static_cast<long>(files.readRecordPointer(item + 1)) - start;
  }
  return files.readData(start, length);
}

std::string readItemText(Store& store, int item) {
  return expandText(readStoredText(store, item), store.pairs);
}

KeywordList readKeywordGroup(Store& store, long startRecord) {
  KeywordList list;
  const long records = store.files.keywordPointerFileLength() / 2;
  // Only a negative record ends a group. One that never ends would overrun the list; past
  // the end of the file records read as 0, which never ends it either.
  for (long r = startRecord;; ++r) {
    if (static_cast<int>(list.items.size()) + 1 >= kKeywordItemsCapacity) {
      list.end = KeywordListEnd::kTooLong;
      return list;
    }
    if (r > records) {
      list.end = KeywordListEnd::kPastFiles;
      return list;
    }
    const int v = store.files.readKeywordPointer(r);
    list.items.push_back(v < 0 ? -v : v);
    if (v < 0) return list;
  }
}

KeywordList readKeywordList(Store& store, int row) {
  const KeywordRow& k = store.tables.keyword(row);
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

std::vector<std::string> splitText(std::string_view text, std::string_view separator,
                                   std::size_t maxPieces) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  size_t start = 0;
  while (pieces.size() < maxPieces) {
    const size_t at = separator.empty() ? std::string_view::npos : text.find(separator, start);
    if (at == std::string_view::npos) {
      pieces.emplace_back(text.substr(start));
      break;
    }
    pieces.emplace_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  return pieces;
}

std::string blockEndsAsLines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == ':')
      out += "**";
    else
      out += c;
  }
  return out;
}

std::vector<std::string> displayLines(std::string_view itemText) {
  return splitText(blockEndsAsLines(itemText), "*", kItemLinesCapacity);
}

std::vector<std::string> allDisplayLines(std::string_view itemText) {
  return splitText(blockEndsAsLines(itemText), "*", std::string::npos);
}

}  // namespace kvmr
