#include "store/reader.hpp"

#include "shell/errors.hpp"
#include "shell/program.hpp"

namespace kvmr {

namespace {
void setFunctionKeyCodes(BrowseState& s) {
  for (int i = 0; i < 10; ++i) s.functionKeyCodes[static_cast<size_t>(i)] = keys::F(i + 1);
}
}  // namespace

void openDatabase(Program& p) {
  BrowseState& s = p.state;
  p.files.open(p.databaseDirectory, s.databaseName);
  p.dataFileLength = p.files.dataFileLength();
  // Beyond these an edition cannot be held: item numbers are 16-bit and positions exact
  // only up to 2^24.
  if (p.dataFileLength > kMaxDataFileLength)
    throw RuntimeError(kIllegalFunctionCall, kAtOpenDatabase,
                       "the data file is longer than 16,777,216 bytes");
  const long rpLength = p.files.recordPointerFileLength();
  if (rpLength / 4 > kMaxItems)
    throw RuntimeError(kIllegalFunctionCall, kAtOpenDatabase,
                       "the record pointer file holds more than 32,767 items");
  s.itemCount = static_cast<int>(rpLength / 4);

  p.pairs = buildPairTable(p.edition->pairs);
  loadTables(p.tables, *p.edition, s.itemCount);

  // The closing name-prefix row: the whole last name, at the last position.
  s.namePosition = s.itemCount;
  readItemAtNamePosition(p);
  p.tables.namePrefixes.push_back({s.nameBoxText, s.itemCount});

  s.requestedItem = 1;
  s.namePosition = 1;
  s.keywordIndex = 1;
  s.keywordListPosition = 1;
  s.geoIndex = 1;
  setFunctionKeyCodes(s);
  p.layout = ScreenLayout{};
}

std::string readStoredText(DatabaseFiles& files, int item, int itemCount, long dataFileLength) {
  const long start = files.readRecordPointer(item);
  long length = 0;
  if (item == itemCount) {
    length = dataFileLength - start + 1;
  } else {
    length = static_cast<long>(files.readRecordPointer(item + 1)) - start;
  }
  return files.readData(start, length);
}

std::string readStoredText(Program& p, int item) {
  return readStoredText(p.files, item, p.state.itemCount, p.dataFileLength);
}

void readItem(Program& p) {
  BrowseState& s = p.state;
  s.itemText.clear();
  if (s.requestedItem < 1 || s.requestedItem > s.itemCount) s.requestedItem = 1;
  s.currentItem = s.requestedItem;
  s.itemText = expandText(readStoredText(p, s.requestedItem), p.pairs);
}

void readItemAtNamePosition(Program& p) {
  BrowseState& s = p.state;
  s.nameBoxText.clear();
  if (s.namePosition < 1 || s.namePosition > s.itemCount) s.namePosition = 1;
  int k = p.files.readNamePointer(s.namePosition);
  if (k < 1 || k > s.itemCount) k = 1;
  s.currentItem = k;
  s.itemText = expandText(readStoredText(p, k), p.pairs);
  s.nameBoxText = extractName(s.itemText);
}

std::string expandText(std::string_view stored, const PairTable& pairs) {
  std::string out;
  out.reserve(stored.size() * 2);
  for (char c : stored) {
    const auto b = static_cast<unsigned char>(c);
    if (b <= 122) {
      out += c;
    } else if (b <= 254) {
      const auto& pair = pairs[static_cast<size_t>(b - 123)];
      out += pair[0];
      out += pair[1];
    }
  }
  return out;
}

std::string extractName(std::string_view text) {
  return std::string(text.substr(0, text.find_first_of(":*")));
}

}  // namespace kvmr
