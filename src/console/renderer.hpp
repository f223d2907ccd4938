#pragma once
// Turns the screen model into the bytes that make a terminal show it, from the strings of the
// terminal's entry: only the cells that differ from what the terminal shows, the shortest
// cursor moves the entry offers, long runs of blanks erased. Writes nothing itself: the
// console sends what it built in one write.

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal_strings.hpp"
#include "screen/screen.hpp"

namespace kvmr {

class Renderer {
 public:
  // `utf8`: whether the terminal takes UTF-8 (code page 437 glyphs as themselves) or only
  // ASCII (each glyph its nearest ASCII character).
  Renderer(const TerminalStrings& strings, bool utf8, WindowSize size);

  const TerminalStrings& strings() const { return strings_; }
  WindowSize size() const { return size_; }
  // The window cannot show the picture: a notice stands in its place.
  bool tooSmall() const { return size_.rows < kRows - 1 || size_.cols < kColumns; }
  // A new size; what the terminal shows is then unknown.
  void resize(WindowSize size);
  // Where the picture stands in the window: the rows and columns above it and left of it.
  int pictureTop() const { return top(); }
  int pictureLeft() const { return left(); }
  // The last screen asked for, or null before the first.
  const Screen* latest() const { return shownValid_ ? &shown_ : haveLatest_ ? &latest_ : nullptr; }

  // Adds the bytes that make the terminal show `screen` (and its cursor) to the output.
  void draw(const Screen& screen);
  // Forgets what the terminal shows and draws the last screen again, every cell of it.
  void repaint();
  // The line under the picture (ASCII): drawn with the next screen where the window has a row
  // below the picture and the line fits its width.
  void setKeysLine(std::string_view text) { keysLine_ = text; }
  // Adds a capability (the bell, say) to the output, after what is there.
  void append(const std::string& capability);

  // The bytes built so far; the console sends them and clears them.
  std::string& output() { return out_; }

 private:
  // A capability with parameters. The usual forms (literal text, %i, %p1%d, %p2%d, %%: the
  // cursor moves of xterm, the Linux console, screen, tmux and the VT100) are worked out here
  // directly; any other goes through the terminfo library once for each pair asked for and is
  // kept, since working it out costs more than the rest of an update.
  class Parameterised {
   public:
    Parameterised() = default;
    Parameterised(std::string capability, decltype(TerminalStrings::expand) expand);
    bool empty() const { return capability_.empty(); }
    // Valid until this capability is asked for again.
    const std::string& operator()(int a, int b = 0) const;
    // The length of what operator() gives, for the usual forms without building it.
    size_t size(int a, int b = 0) const {
      if (!usual_) return (*this)(a, b).size();
      if (!inRange(a, b)) return 0;
      return textSize_ + static_cast<size_t>(firstUses_ * decimalDigits(a + increment_) +
                                             secondUses_ * decimalDigits(b + increment_));
    }
    // Whether write() makes it: a usual form that asks for no padding.
    bool direct() const { return usual_ && !padded_; }
    // The most bytes write() stores, past what it says it wrote as well.
    size_t room() const { return room_; }
    // A usual form's text for (a, b) into `to`, which has room(); returns its length (0 when
    // a parameter is out of range, as operator() gives nothing then).
    size_t write(char* to, int a, int b = 0) const { return inRange(a, b) ? format(to, a, b) : 0; }

   private:
    static constexpr int kLimit = 10000;  // rows, columns and colours are all below it
    static int decimalDigits(int v) {
      return v < 10 ? 1 : v < 100 ? 2 : v < 1000 ? 3 : v < 10000 ? 4 : 5;
    }
    bool inRange(int a, int b) const {
      return !capability_.empty() && a >= 0 && b >= 0 && a < kLimit && b < kLimit;
    }
    size_t format(char* to, int a, int b) const;
    // One piece of a usual form: up to 14 bytes of its text, or the first or second parameter
    // in decimal. A text piece is copied whole and the bytes past its size written over.
    struct Piece {
      std::uint8_t parameter = 0;  // 0: `text`
      std::uint8_t size = 0;
      char text[14] = {};
    };
    static constexpr size_t kSpare = sizeof(Piece::text);
    void addText(std::string_view text);
    std::string capability_;
    decltype(TerminalStrings::expand) expand_ = nullptr;
    bool usual_ = false;
    bool increment_ = false;  // %i: both parameters counted from 1
    bool padded_ = false;     // asks for padding somewhere
    std::vector<Piece> pieces_;
    mutable std::string value_;
    mutable std::vector<std::vector<std::string>> cache_;  // by a, then b, as far as asked
    // A usual form's length is its text's and its parameters' digits: how many of each.
    size_t textSize_ = 0;
    int firstUses_ = 0, secondUses_ = 0;
    size_t room_ = 0;
  };

  // How a cell is shown: the terminal's colour (-1 for its own), bold, blink.
  struct Look {
    int colour = -1;
    bool bold = false;
    bool blink = false;
    bool operator==(const Look&) const = default;
  };

  // The bytes each code page 437 byte is sent as: at most three in UTF-8, kept inline so a
  // run of cells is copied without a string per cell.
  struct Glyph {
    char bytes[4] = {};
    std::uint8_t size = 0;
  };

  // Whether erasing leaves cells as the picture wants them: black, or in the terminal's own
  // colours when no colour is sent at all.
  bool erasesInBlack() const { return strings_.backColourErase || strings_.colours == 0; }
  int top() const { return size_.rows > kRows ? (size_.rows - kRows) / 2 : 0; }
  int left() const { return size_.cols > kColumns ? (size_.cols - kColumns) / 2 : 0; }

  // An update is put together in `update_` with plain stores, and handed to `out_` whole once
  // it is built: the string's own appends cost more than the rest of a small update.
  char* room(size_t n) {
    if (updateRoom_ - updateSize_ < n) grow(n);
    return update_.get() + updateSize_;
  }
  void grow(size_t n);
  void emit(const char* bytes, size_t n) {
    std::memcpy(room(n), bytes, n);
    updateSize_ += n;
  }
  void emit(const std::string& bytes) { emit(bytes.data(), bytes.size()); }
  // What is built so far, after what `out_` holds.
  void finish();
  // A capability as it is, or as the terminal is to get its padding.
  void put(const std::string& capability);
  void put(const Parameterised& capability, int a, int b = 0);

  Look lookOf(int colour) const;
  void resetLook();
  void setLook(const Look& want);
  void lookFor(const Cell& cell);
  void moveTo(int row, int column);
  void writeCorner(const Cell& cell);
  void writeCells(const Screen& screen, int r, int first, int end, int row);
  // One bit for each cell of a row, column c at bit c - 1.
  __extension__ using Bits = unsigned __int128;
  int writeRun(const Screen& screen, int r, int first, int last, Bits blankCells);
  void drawTooSmall();
  void drawKeysLine();
  // What the terminal shows is unknown from now: kept as the screen to paint again from.
  void forgetShown();

  TerminalStrings strings_;
  // Whether the strings sent most ask for padding, which goes through `put` the slow way.
  bool elPadded_ = false, crPadded_ = false, cub1Padded_ = false;
  Parameterised cup_, hpa_, vpa_, ech_, setaf_, setab_;
  WindowSize size_;
  Glyph glyphs_[256];
  bool asciiAsItself_ = false;  // printable ASCII is sent as it is (glyphs_)
  std::string out_;
  std::unique_ptr<char[]> update_;
  size_t updateSize_ = 0, updateRoom_ = 0;
  Screen shown_{};  // what the terminal shows, when shownValid_
  // Rows of shown_ the terminal shows erased in its own background: every cell is written.
  std::array<bool, kRows + 1> rowErased_{};
  bool shownValid_ = false;
  // The last screen shown (or asked for while the window was too small), kept when shown_ is
  // forgotten, to paint again from.
  Screen latest_{};
  bool haveLatest_ = false;
  // The screen drawn last, whose touched marks tell what changed since; null when unknown.
  const Screen* marked_ = nullptr;
  bool showingTooSmall_ = false;
  std::string keysLine_;       // asked for
  std::string shownKeysLine_;  // on the terminal, when shownValid_
  // The terminal's attributes. Every paint of an unknown terminal starts with resetLook, so
  // they are known wherever a cell is written.
  Look look_{};
  int lookColour_ = -1;                   // the screen colour look_ was set for by lookFor, or -1
  int cursorRow_ = 0, cursorColumn_ = 0;  // 0-based, on the terminal, when cursorKnown_
  bool cursorKnown_ = false;
};

}  // namespace kvmr
