#pragma once
// A PDF made page by page in memory: text in UTF-8 set by pango in the DejaVu fonts (embedded
// with only the glyphs used), lengths in points (1/72 inch), y growing downwards. A text whose
// characters pango sets alone is set from what pango made of each once, without laying it out.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kvmr::tool {

inline constexpr double kPointsPerInch = 72.0;
inline constexpr double kPointsPerMm = 72.0 / 25.4;

struct Font {
  double size = 10;  // points
  bool bold = false;
  bool italic = false;
};

// How a text meets a width: one line as long as it is, cut with "…" at the width, or wrapped
// into lines at word ends (later lines indented).
enum class Fit { kOneLine, kCut, kWrap };

struct TextBox {
  double width = 0;   // of the widest line
  double height = 0;  // of all lines, from the top of the first to the bottom of the last
  bool cut = false;   // the width cut it
};

class Pdf {
 public:
  // The document's pages are `width` x `height`; `title` and `made` (YYYY-MM-DD, or empty)
  // go into its information.
  Pdf(double width, double height, const std::string& title, const std::string& made);
  ~Pdf();
  Pdf(const Pdf&) = delete;
  Pdf& operator=(const Pdf&) = delete;

  double width() const { return width_; }
  double height() const { return height_; }

  // What `text` takes when set in `font`; `width` matters for kCut and kWrap.
  TextBox measure(const std::string& text, const Font& font, Fit fit = Fit::kOneLine,
                  double width = 0, double indent = 0);
  // Sets `text` with the top of its first line at y; with kCut and kWrap within `width`, a
  // right-aligned text ending at x + width.
  TextBox draw(double x, double y, const std::string& text, const Font& font,
               Fit fit = Fit::kOneLine, double width = 0, double indent = 0,
               bool alignRight = false);
  // Where the bytes from..to of `text`, set on one line, begin and end across it.
  std::pair<double, double> spanAcross(const std::string& text, const Font& font, size_t from,
                                       size_t to);
  // A link from the rectangle at x, y to the top of page `page` (from 1), which may be one
  // not drawn yet.
  void link(double x, double y, double width, double height, int page);
  // An entry of the document's outline under `parent` (0: at the top) that opens page `page`;
  // returns what entries under it name as their parent.
  int outline(int parent, const std::string& title, int page);
  void rule(double x1, double y1, double x2, double y2, double lineWidth = 0.5);
  // The edges of the rectangle `width` x `height` whose top left corner is at x, y.
  void frame(double x, double y, double width, double height, double lineWidth = 0.5);

  // Every text laid out by pango from now on, as it was before characters pango sets alone
  // were set from what it made of them once: what the quicker way is checked against.
  void layOutEveryText();

  // Ends the page being drawn; the next drawing starts a new one.
  void endPage();
  int pagesEnded() const { return pages_; }
  // Ends the document and gives its bytes. Throws Failure when a font could not be subset or
  // a page packed.
  std::string finish();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
  double width_, height_;
  int pages_ = 0;
};

}  // namespace kvmr::tool
