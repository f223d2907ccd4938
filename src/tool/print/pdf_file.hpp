#pragma once
// The PDF file itself, written page by page as the pages end: glyphs of TrueType faces at
// their places (the faces embedded as subsets, with what each glyph reads as), lines, links
// to pages, an outline. Lengths in points, y growing downwards from the page's top.

#include <hb.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kvmr::tool {

// One glyph drawn: the font's glyph, where its origin stands (the baseline's y), how far it
// advances, and the text it stands for (empty: the text of the glyph before goes on).
struct ShownGlyph {
  unsigned glyph = 0;
  double x = 0, y = 0;
  double advance = 0;
  std::string_view text;
};

class PdfFile {
 public:
  PdfFile(double width, double height, const std::string& title, const std::string& made);
  ~PdfFile();
  PdfFile(const PdfFile&) = delete;
  PdfFile& operator=(const PdfFile&) = delete;

  // `face` at `size` points, as glyphs are drawn in it; the same number for the same two.
  int font(hb_face_t* face, double size);
  // Glyphs of one font, in the order their text reads.
  void show(int font, const std::vector<ShownGlyph>& glyphs);
  void rule(double x1, double y1, double x2, double y2, double lineWidth);
  void frame(double x, double y, double width, double height, double lineWidth);
  void link(double x, double y, double width, double height, int page);
  int outline(int parent, const std::string& title, int page);

  void endPage();
  int pagesEnded() const { return pages_; }
  std::string finish();

 private:
  struct Face;
  struct SizedFont;
  struct Link {
    double x, y, width, height;
    int page;
  };
  struct OutlineEntry {
    int parent;
    std::string title;
    int page;
  };

  int reserve();
  int pageObject(int page);  // from 1
  void begin(int object);
  void end();
  void stream(int object, const std::string& data, const std::string& extra = "");
  void writeFace(Face& face, size_t n);
  void writeFont(const SizedFont& s);
  void writeFonts();
  void writeOutline(int& outlines);

  double width_, height_;
  std::string title_, made_;
  std::string out_;
  std::vector<size_t> offsets_;  // by object; 0: not written yet
  std::vector<int> pageObjects_;
  int pages_ = 0;  // ended
  int catalog_, pagesRoot_, resources_;
  std::string content_;
  std::vector<Link> links_;
  std::vector<Face> faces_;
  std::vector<SizedFont> fonts_;
  std::vector<OutlineEntry> outline_;
};

}  // namespace kvmr::tool
