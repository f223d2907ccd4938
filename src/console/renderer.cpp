#include "console/renderer.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <cwchar>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/cp437.hpp"
#include "text/wrap.hpp"

namespace kvmr {

namespace {

constexpr const char* kTooSmall = "Please make the terminal at least 80 columns by 24 rows.";
constexpr const char* kHowToEnd = "Ctrl-C ends the program.";

const std::string kNothing;

// Colours: the PC's numbering (1 blue, 4 red) to the terminal's (1 red, 4 blue).
int terminalColour(int pc) {
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[pc & 7] + ((pc & 8) ? 8 : 0);
}

// The capability without its padding ("$<5>", "$<2*/>").
void appendUnpadded(const std::string& capability, std::string& out) {
  size_t i = 0;
  while (i < capability.size()) {
    const size_t pad = capability.find("$<", i);
    const size_t close = pad == std::string::npos ? pad : capability.find('>', pad);
    if (close == std::string::npos) {
      out.append(capability, i, std::string::npos);
      return;
    }
    out.append(capability, i, pad - i);
    i = close + 1;
  }
}

Screen blankScreen() {
  Screen blank;
  blank.setColour(kNormalColour);
  blank.clear();
  return blank;
}

// Ten pairs of digits: the text of 0 to 99 in two stores.
constexpr char kTwoDigits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// One bit for each cell of a row, column c at bit c - 1: a row is looked at through these
// rather than cell by cell.
static_assert(kColumns <= 128);
__extension__ using Bits = unsigned __int128;

// Columns c and right of it; none for c past the row.
Bits columnsFrom(int c) { return c > kColumns ? Bits{0} : ~Bits{0} << (c - 1); }
// Columns 1 to c.
Bits columnsTo(int c) { return (Bits{1} << c) - 1; }
// The column of the lowest and of the highest bit; `bits` is not empty.
int firstColumn(Bits bits) {
  const auto low = static_cast<std::uint64_t>(bits);
  return low ? std::countr_zero(low) + 1
             : std::countr_zero(static_cast<std::uint64_t>(bits >> 64)) + 65;
}
int lastColumn(Bits bits) {
  const auto high = static_cast<std::uint64_t>(bits >> 64);
  return high ? 128 - std::countl_zero(high)
              : 64 - std::countl_zero(static_cast<std::uint64_t>(bits));
}

// A row compared with what the terminal shows: the cells that do not look the same there (a
// blank looks the same in any colour), and the row's blanks.
struct RowLook {
  Bits differs = 0;
  Bits blanks = 0;
};

// Only the blocks of eight cells from the one that holds column `first` to the row's end are
// looked at: the bits of those before it are left clear, so the cells there count as differing
// from nothing and as no blanks, which no run from `first` on looks at.
RowLook lookAtRow(const Cell* shown, const Cell* wanted, int first) {
  static_assert(sizeof(Cell) == 2 && offsetof(Cell, ch) == 0 && kColumns % 8 == 0);
  std::uint64_t differs[2] = {}, blanks[2] = {};
  for (int block = (first - 1) / 8; block < kColumns / 8; ++block) {
    const Cell* a = shown + 8 * block;
    const Cell* b = wanted + 8 * block;
    unsigned same = 0, blank = 0;
#if defined(__SSE2__)
    // The byte of a character in the low half of each 16-bit lane.
    const __m128i low = _mm_set1_epi16(0x00FF), space = _mm_set1_epi16(' ');
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    const __m128i xBlank = _mm_cmpeq_epi16(_mm_and_si128(x, low), space);
    const __m128i yBlank = _mm_cmpeq_epi16(_mm_and_si128(y, low), space);
    const __m128i alike = _mm_or_si128(_mm_cmpeq_epi16(x, y), _mm_and_si128(xBlank, yBlank));
    same = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(alike, yBlank)));
    blank = same >> 8;
    same &= 0xFF;
#else
    for (int i = 0; i < 8; ++i) {
      const bool yBlank = b[i].ch == ' ';
      same |= static_cast<unsigned>(a[i] == b[i] || (a[i].ch == ' ' && yBlank)) << i;
      blank |= static_cast<unsigned>(yBlank) << i;
    }
#endif
    const int word = block / 8, shift = 8 * (block % 8);
    differs[word] |= static_cast<std::uint64_t>(~same & 0xFF) << shift;
    blanks[word] |= static_cast<std::uint64_t>(blank) << shift;
  }
  return {differs[0] | Bits{differs[1]} << 64, blanks[0] | Bits{blanks[1]} << 64};
}

}  // namespace

void appendCapability(const TerminalStrings& strings, const std::string& capability,
                      std::string& out) {
  if (capability.empty()) return;
  // Only a string that asks for padding needs more; the rest go as they are.
  if (capability.find("$<") == std::string::npos)
    out += capability;
  else if (strings.padded)
    strings.padded(capability, out);
  else
    appendUnpadded(capability, out);
}

Renderer::Parameterised::Parameterised(std::string capability,
                                       decltype(TerminalStrings::expand) expand)
    : capability_(std::move(capability)), expand_(expand) {
  // The usual forms only: %i before any parameter, each parameter pushed and printed at once.
  std::string text;
  bool parameters = false;
  for (size_t i = 0; i < capability_.size();) {
    const char c = capability_[i];
    const char next = i + 1 < capability_.size() ? capability_[i + 1] : '\0';
    if (c != '%') {
      text += c;
      ++i;
    } else if (next == '%') {
      text += '%';
      i += 2;
    } else if (next == 'i' && !parameters) {
      increment_ = true;
      i += 2;
    } else if (next == 'p' && i + 5 <= capability_.size() &&
               capability_.compare(i + 3, 2, "%d") == 0 &&
               (capability_[i + 2] == '1' || capability_[i + 2] == '2')) {
      addText(text);
      text.clear();
      pieces_.push_back({static_cast<std::uint8_t>(capability_[i + 2] - '0'), 0, {}});
      parameters = true;
      i += 5;
    } else {
      pieces_.clear();
      return;  // another form: the library's
    }
  }
  addText(text);
  usual_ = parameters;
  padded_ = capability_.find("$<") != std::string::npos;
  if (!usual_) pieces_.clear();
  for (const Piece& piece : pieces_) {
    textSize_ += piece.size;
    firstUses_ += piece.parameter == 1;
    secondUses_ += piece.parameter == 2;
  }
  // Five digits at most for each parameter, and a text piece's whole copy past its end.
  room_ = textSize_ + 5 * static_cast<size_t>(firstUses_ + secondUses_) + kSpare;
}

void Renderer::Parameterised::addText(std::string_view text) {
  for (size_t at = 0; at < text.size(); at += sizeof(Piece::text)) {
    Piece piece;
    piece.size = static_cast<std::uint8_t>(std::min(text.size() - at, sizeof piece.text));
    std::memcpy(piece.text, text.data() + at, piece.size);
    pieces_.push_back(piece);
  }
}

size_t Renderer::Parameterised::format(char* to, int a, int b) const {
  char* at = to;
  for (const Piece& piece : pieces_) {
    if (piece.parameter == 0) {
      std::memcpy(at, piece.text, sizeof piece.text);
      at += piece.size;
      continue;
    }
    int v = (piece.parameter == 1 ? a : b) + increment_;  // below 10,001: five digits at most
    if (v < 10) {
      *at++ = static_cast<char>('0' + v);
      continue;
    }
    if (v < 100) {  // a row or a column of the usual window
      std::memcpy(at, kTwoDigits + 2 * v, 2);
      at += 2;
      continue;
    }
    const int digits = decimalDigits(v);
    for (int i = digits - 1; i >= 0; --i, v /= 10) at[i] = static_cast<char>('0' + v % 10);
    at += digits;
  }
  return static_cast<size_t>(at - to);
}

const std::string& Renderer::Parameterised::operator()(int a, int b) const {
  static const std::string kNone;
  if (!inRange(a, b)) return kNone;
  if (usual_) {
    value_.resize(room_);
    value_.resize(format(value_.data(), a, b));
    return value_;
  }
  if (!expand_) return kNone;
  const auto i = static_cast<size_t>(a), j = static_cast<size_t>(b);
  if (i >= cache_.size()) cache_.resize(i + 1);
  if (j >= cache_[i].size()) cache_[i].resize(j + 1);
  std::string& value = cache_[i][j];
  if (value.empty()) value = expand_(capability_, a, b);
  return value;
}

Renderer::Renderer(const TerminalStrings& strings, bool utf8, WindowSize size)
    : strings_(strings),
      cup_(strings.cup, strings.expand),
      hpa_(strings.hpa, strings.expand),
      vpa_(strings.vpa, strings.expand),
      ech_(strings.ech, strings.expand),
      setaf_(strings.setaf, strings.expand),
      setab_(strings.setab, strings.expand),
      size_(size) {
  elPadded_ = strings_.el.find("$<") != std::string::npos;
  crPadded_ = strings_.cr.find("$<") != std::string::npos;
  cub1Padded_ = strings_.cub1.find("$<") != std::string::npos;
  grow(8192);  // a whole screen in colours, most often
  for (int ch = 0; ch < 256; ++ch) {
    const auto b = static_cast<unsigned char>(ch);
    const char32_t u = cp437ToUnicode(b);
    // A glyph the terminal would not show one column wide would shift the row after it.
    const std::string bytes = (utf8 && ::wcwidth(static_cast<wchar_t>(u)) == 1)
                                  ? cp437ToUtf8(b)
                                  : std::string(1, asciiFallback(b));
    Glyph& glyph = glyphs_[ch];
    glyph.size = static_cast<std::uint8_t>(std::min(bytes.size(), sizeof glyph.bytes));
    std::memcpy(glyph.bytes, bytes.data(), glyph.size);
  }
  asciiAsItself_ = true;
  for (int ch = 0x20; ch < 0x7F; ++ch)
    asciiAsItself_ = asciiAsItself_ && glyphs_[ch].size == 1 && glyphs_[ch].bytes[0] == ch;
}

void Renderer::resize(WindowSize size) {
  size_ = size;
  forgetShown();
  showingTooSmall_ = false;
  cursorKnown_ = false;
}

void Renderer::append(const std::string& capability) {
  put(capability);
  finish();
}

void Renderer::grow(size_t n) {
  const size_t wanted = std::max(updateSize_ + n, 2 * updateRoom_);
  auto larger = std::make_unique_for_overwrite<char[]>(wanted);
  if (updateSize_ > 0) std::memcpy(larger.get(), update_.get(), updateSize_);
  update_ = std::move(larger);
  updateRoom_ = wanted;
}

void Renderer::finish() {
  out_.append(update_.get(), updateSize_);
  updateSize_ = 0;
}

void Renderer::put(const std::string& capability) {
  // Only a string that asks for padding needs more; the rest go as they are.
  if (capability.find("$<") == std::string::npos) {
    emit(capability);
    return;
  }
  finish();  // what was built before it goes first
  appendCapability(strings_, capability, out_);
}

void Renderer::put(const Parameterised& capability, int a, int b) {
  if (capability.direct())
    updateSize_ += capability.write(room(capability.room()), a, b);
  else
    put(capability(a, b));  // the library's, or with its padding
}

Renderer::Look Renderer::lookOf(int colour) const {
  const int fg = colour & 15;
  Look look;
  look.blink = (colour & 16) != 0;
  if (strings_.colours >= 16) {
    look.colour = terminalColour(fg);
  } else {
    if (strings_.colours >= 8) look.colour = terminalColour(fg & 7);
    look.bold = (fg & 8) != 0;
  }
  return look;
}

// From whatever the terminal was left in to plain text on black.
void Renderer::resetLook() {
  put(strings_.sgr0);
  look_ = Look{};
  lookColour_ = -1;
  if (strings_.colours > 0) put(setab_, 0);
}

void Renderer::setLook(const Look& want) {
  if (look_ == want) return;
  // Bold and blink can only be switched off all together, colours with them.
  if ((look_.bold && !want.bold) || (look_.blink && !want.blink)) resetLook();
  if (want.bold && !look_.bold) put(strings_.bold);
  if (want.blink && !look_.blink) put(strings_.blink);
  if (want.colour != look_.colour && want.colour >= 0) put(setaf_, want.colour);
  look_ = want;
  lookColour_ = -1;
}

void Renderer::lookFor(const Cell& cell) {
  if (cell.colour == lookColour_) return;  // most cells share their left one's
  setLook(lookOf(cell.colour));
  lookColour_ = cell.colour;
}

// Moves the cursor to a terminal position (0-based) the shortest way the entry offers.
void Renderer::moveTo(int row, int column) {
  if (cursorKnown_ && row == cursorRow_ && column == cursorColumn_) return;
  // The ways are measured first; only the shortest is written out.
  enum class Way { kAddress, kColumn, kReturn, kRow };
  Way way = Way::kAddress;
  size_t best = cup_.size(row, column);
  auto consider = [&](Way candidate, size_t size) {
    if (size != 0 && size < best) {
      way = candidate;
      best = size;
    }
  };
  const int back = cursorColumn_ - column;
  const bool backspaces =
      cursorKnown_ && row == cursorRow_ && back > 0 && back <= 4 && !strings_.cub1.empty();
  if (cursorKnown_ && row == cursorRow_) {
    consider(Way::kColumn, hpa_.size(column));
    if (column == 0) consider(Way::kReturn, strings_.cr.size());
  }
  if (cursorKnown_ && column == cursorColumn_) consider(Way::kRow, vpa_.size(row));
  if (backspaces && strings_.cub1.size() * static_cast<size_t>(back) < best) {
    for (int i = 0; i < back; ++i) {
      if (cub1Padded_)
        put(strings_.cub1);
      else
        emit(strings_.cub1);
    }
  } else if (way == Way::kAddress) {
    put(cup_, row, column);
  } else if (way == Way::kColumn) {
    put(hpa_, column);
  } else if (way == Way::kReturn) {
    if (crPadded_)
      put(strings_.cr);
    else
      emit(strings_.cr);
  } else {
    put(vpa_, row);
  }
  cursorRow_ = row;
  cursorColumn_ = column;
  cursorKnown_ = true;
}

// The terminal's bottom right cell, which scrolls a terminal with automatic margins unless
// they are switched off around it.
void Renderer::writeCorner(const Cell& cell) {
  const bool scrolls = strings_.autoMargins && !strings_.eatsNewline;
  // At the right edge where the cursor stands afterwards differs from terminal to terminal.
  cursorKnown_ = false;
  if (scrolls && strings_.rmam.empty()) return;  // the one cell such a terminal cannot be given
  lookFor(cell);
  if (scrolls) put(strings_.rmam);
  const Glyph& glyph = glyphs_[cell.ch];
  emit(glyph.bytes, glyph.size);
  if (scrolls) put(strings_.smam);
}

// Cells `first` to `end - 1` of row r, from where the cursor stands: the glyphs of a run
// stored straight into the update, a look set only where a cell's colour differs from its
// left one's.
void Renderer::writeCells(const Screen& screen, int r, int first, int end, int row) {
  const bool corner = row == size_.rows - 1 && left() + end - 2 == size_.cols - 1;
  const int stop = corner ? end - 1 : end;
  const Cell* cells = &screen.at(r, 1);
  // Each glyph is copied whole (four bytes) and the next one written over its unused end.
  auto roomFor = [&](int from) {
    return room(static_cast<size_t>(stop - from) * sizeof(Glyph::bytes));
  };
  char* to = roomFor(first);
  int colour = lookColour_;  // held here: the stores through `to` could be to any member
  for (int c = first; c < stop; ++c) {
#if defined(__SSE2__)
    // Eight cells at a time where they are printable ASCII in the colour set, which most
    // text is: their characters are the bytes sent.
    if (asciiAsItself_ && c + 8 <= stop) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + c - 1));
      const __m128i chars = _mm_and_si128(x, _mm_set1_epi16(0x00FF));
      const __m128i alike =
          _mm_and_si128(_mm_cmpeq_epi16(_mm_srli_epi16(x, 8), _mm_set1_epi16(colour)),
                        _mm_and_si128(_mm_cmpgt_epi16(chars, _mm_set1_epi16(0x1F)),
                                      _mm_cmplt_epi16(chars, _mm_set1_epi16(0x7F))));
      if (_mm_movemask_epi8(alike) == 0xFFFF) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(chars, chars));
        to += 8;
        c += 7;
        continue;
      }
    }
#endif
    const Cell& cell = cells[c - 1];
    if (cell.colour != colour) {
      updateSize_ = static_cast<size_t>(to - update_.get());
      lookFor(cell);
      colour = lookColour_;
      to = roomFor(c);
    }
    const Glyph& glyph = glyphs_[cell.ch];
    std::memcpy(to, glyph.bytes, sizeof glyph.bytes);
    to += glyph.size;
  }
  updateSize_ = static_cast<size_t>(to - update_.get());
  cursorColumn_ += stop - first;
  // At the right edge where the cursor stands now differs from terminal to terminal.
  if (cursorColumn_ >= size_.cols) cursorKnown_ = false;
  if (corner) writeCorner(screen.at(r, end - 1));
}

// Cells first to last of a row, written over; long runs of blanks are erased instead.
// Returns the last column the terminal now shows as the screen has it.
// `blankCells`: the row's blank cells (RowLook).
int Renderer::writeRun(const Screen& screen, int r, int first, int last, Bits blankCells) {
  const int row = top() + r - 1;
  const Bits ink = ~blankCells & columnsTo(kColumns);
  const int lastInk = ink ? lastColumn(ink) : 0;  // the row's last cell that is not blank
  moveTo(row, left() + first - 1);
  // Erased cells take the background, which is always black (resetLook), where the terminal
  // erases in the current colours; elsewhere blanks are written.
  auto erasesToEnd = [&](int c) {
    return c > lastInk && erasesInBlack() && !strings_.el.empty() &&
           last - c + 1 >= static_cast<int>(strings_.el.size());
  };
  const Bits inRun = columnsTo(last);
  // The blanks from column c on, up to the run's last.
  auto blanksFrom = [&](int c) {
    const Bits after = ink & columnsFrom(c) & inRun;
    return (after ? firstColumn(after) : last + 1) - c;
  };
  auto worthErasing = [&](int blanks) {
    if (blanks <= 8 || !erasesInBlack()) return false;
    const size_t erase = ech_.size(blanks);
    return erase != 0 && static_cast<int>(erase) + 6 < blanks;
  };
  int c = first;
  while (c <= last) {
    if (erasesToEnd(c)) {
      // To the terminal's edge, which is blank beside the picture anyway.
      if (elPadded_)
        put(strings_.el);
      else
        emit(strings_.el);
      return kColumns;
    }
    const int blanks = blanksFrom(c);
    if (worthErasing(blanks)) {
      put(ech_, blanks);
      c += blanks;
      if (c <= last) moveTo(row, left() + c - 1);
      continue;
    }
    // The blanks not worth erasing and the cells after them, up to blanks that are: written
    // in one go.
    int end = c + blanks;
    for (;;) {
      const Bits blank = blankCells & columnsFrom(end) & inRun;
      end = blank ? firstColumn(blank) : last + 1;
      if (end > last || erasesToEnd(end)) break;
      const int more = blanksFrom(end);
      if (worthErasing(more)) break;
      end += more;
    }
    writeCells(screen, r, c, end, row);
    c = end;
  }
  return last;
}

// Builds the update that makes the terminal show `screen`: only the cells that differ from
// what it shows, then the cursor. The screen it drew last tells which cells were written
// since (its touched marks): only those are compared. Any other screen is compared whole.
void Renderer::draw(const Screen& screen) {
  if (tooSmall()) {
    latest_ = screen;
    haveLatest_ = true;
    marked_ = nullptr;
    screen.forgetTouched();
    if (!showingTooSmall_) drawTooSmall();
    finish();
    return;
  }
  const bool whole = !shownValid_ || &screen != marked_;
  if (!shownValid_) {
    resetLook();
    put(strings_.clear);
    cursorRow_ = cursorColumn_ = 0;
    cursorKnown_ = true;
    shown_ = blankScreen();
    shownKeysLine_.clear();
    rowErased_.fill(!erasesInBlack());
    shownValid_ = true;
    showingTooSmall_ = false;
  }
  constexpr int kGap = 3;  // unchanged cells between two changes cost less sent again
  const int rows = std::min(size_.rows, kRows);  // 24 rows: the last is only a frame edge
  for (int r = 1; r <= rows; ++r) {
    if (rowErased_[static_cast<size_t>(r)]) {
      writeRun(screen, r, 1, kColumns, lookAtRow(&shown_.at(r, 1), &screen.at(r, 1), 1).blanks);
      rowErased_[static_cast<size_t>(r)] = false;
      shown_.copyCells(screen, r, 1, kColumns);
      continue;
    }
    const TouchedSpan span = whole ? TouchedSpan{1, kColumns} : screen.touched(r);
    if (!span.any()) continue;
    const int first = span.first, end = span.last;
    if (std::memcmp(&shown_.at(r, first), &screen.at(r, first),
                    sizeof(Cell) * static_cast<size_t>(end - first + 1)) == 0)
      continue;
    const RowLook look = lookAtRow(&shown_.at(r, 1), &screen.at(r, 1), first);
    const Bits inSpan = columnsFrom(first) & columnsTo(end);
    const Bits differs = look.differs & inSpan;
    for (int c = first;;) {
      const Bits rest = differs & columnsFrom(c);
      if (!rest) break;
      c = firstColumn(rest);
      // The run goes on to the last cell that differs before kGap + 1 that look the same.
      const Bits same = ~differs & inSpan & columnsFrom(c + 1);
      Bits gap = same;
      for (int k = 1; k <= kGap; ++k) gap &= same >> k;
      const int last = gap ? firstColumn(gap) - 1 : lastColumn(differs);
      c = writeRun(screen, r, c, last, look.blanks) + 1;
    }
    shown_.copyCells(screen, r, first, end);
  }
  // A row the window has no room for is kept all the same, to paint again from when it grows,
  // as is the cursor.
  for (int r = rows + 1; r <= kRows; ++r) shown_.copyCells(screen, r, 1, kColumns);
  shown_.locate(screen.row(), screen.column());
  screen.forgetTouched();
  marked_ = &screen;
  drawKeysLine();
  const int row = std::min(screen.row(), rows), column = std::min(screen.column(), kColumns);
  moveTo(top() + row - 1, left() + column - 1);
  finish();
}

// In the start-up grey, apart from the picture's own colours; the old line's end blanked.
void Renderer::drawKeysLine() {
  const int row = top() + kRows;  // 0-based: the row under the picture
  // Shorter than a row, so its last cell is never the window's corner.
  const bool room = row < size_.rows && keysLine_.size() < static_cast<size_t>(kColumns);
  const std::string& want = room ? keysLine_ : kNothing;
  if (want == shownKeysLine_ || (!room && row >= size_.rows)) return;
  std::string line = want;
  if (line.size() < shownKeysLine_.size()) line.resize(shownKeysLine_.size(), ' ');
  moveTo(row, left());
  Cell grey;
  grey.colour = kStartupColour;
  lookFor(grey);
  emit(line);
  cursorColumn_ += static_cast<int>(line.size());
  if (cursorColumn_ >= size_.cols) cursorKnown_ = false;
  shownKeysLine_ = want;
}

// Keys are not taken meanwhile (the console drops them), so the notice says how to leave.
void Renderer::drawTooSmall() {
  resetLook();
  put(strings_.clear);
  cursorKnown_ = false;
  const std::string seen = "It has " + std::to_string(size_.cols) + " columns and " +
                           std::to_string(size_.rows) + " rows now.";
  std::vector<std::string> wrapped;
  for (const std::string& paragraph : {std::string(kTooSmall), seen, std::string(kHowToEnd)})
    for (auto& line : wrapWords(paragraph, static_cast<size_t>(size_.cols)).wrappedLines)
      wrapped.push_back(std::move(line));
  for (int i = 0; i < static_cast<int>(wrapped.size()) && i < size_.rows; ++i) {
    std::string line = wrapped[static_cast<size_t>(i)];
    // Not the last cell of the last row, where some terminals scroll.
    if (i == size_.rows - 1 && static_cast<int>(line.size()) >= size_.cols)
      line.resize(static_cast<size_t>(size_.cols - 1));
    put(cup_, i, 0);
    emit(line);
  }
  showingTooSmall_ = true;
}

void Renderer::forgetShown() {
  if (shownValid_) {
    latest_ = shown_;
    haveLatest_ = true;
  }
  shownValid_ = false;
  showingTooSmall_ = false;
  cursorKnown_ = false;
  marked_ = nullptr;
}

// After a resize or a return from suspension the terminal's contents are unknown.
void Renderer::repaint() {
  forgetShown();
  if (!haveLatest_) return;
  const Screen again = latest_;
  draw(again);
  marked_ = nullptr;
}

}  // namespace kvmr
