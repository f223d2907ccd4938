#include "tool/print/pdf_file.hpp"

#include <hb-ot.h>
#include <hb-subset.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "text/cp437.hpp"
#include "tool/support/failure.hpp"

namespace kvmr::tool {

namespace {

// A number as PDF writes it: at most four decimals, no trailing zeros.
void put(std::string& out, double v) {
  long long n = std::llround(v * 10000);
  if (n < 0) {
    out += '-';
    n = -n;
  }
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n / 10000);
  out.append(digits, end);
  int fraction = static_cast<int>(n % 10000);
  if (fraction == 0) return;
  char tail[5] = {'.', 0, 0, 0, 0};
  int length = 5;
  for (int i = 4; i >= 1; --i, fraction /= 10) tail[i] = static_cast<char>('0' + fraction % 10);
  while (tail[length - 1] == '0') --length;
  out.append(tail, static_cast<size_t>(length));
}

void put(std::string& out, int v) { out += std::to_string(v); }

std::string ref(int object) { return std::to_string(object) + " 0 R"; }

// A glyph's two bytes in a string of the page, half the length of its hex: the string's own
// delimiters escaped, and the line ends, which a reader takes as a line end of either kind.
void glyphCode(std::string& out, unsigned glyph) {
  for (unsigned char b :
       {static_cast<unsigned char>(glyph >> 8), static_cast<unsigned char>(glyph)}) {
    if (b == '(' || b == ')' || b == '\\') {
      out += '\\';
      out += static_cast<char>(b);
    } else if (b == '\r') {
      out += "\\r";
    } else if (b == '\n') {
      out += "\\n";
    } else {
      out += static_cast<char>(b);
    }
  }
}

void hex4(std::string& out, unsigned v) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(v >> shift) & 15];
}

// UTF-8 as UTF-16 (big-endian) in hex.
std::string utf16(const std::string& text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    const Utf8Character c = decodeUtf8(std::string_view(text).substr(at));
    const char32_t u = c.status == Utf8Character::kWhole ? c.code : 0xfffd;
    if (u >= 0x10000) {
      hex4(out, 0xd800 + ((u - 0x10000) >> 10));
      hex4(out, 0xdc00 + ((u - 0x10000) & 0x3ff));
    } else {
      hex4(out, u);
    }
    at += c.length;
  }
  return out;
}

// A text string of the document's information or outline: printable ASCII as it is,
// anything else in UTF-16 with its byte order mark.
std::string textString(const std::string& text) {
  bool ascii = true;
  for (unsigned char c : text) ascii = ascii && c >= 0x20 && c < 0x7f;
  if (!ascii) return "<FEFF" + utf16(text) + ">";
  std::string out = "(";
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out + ")";
}

// Fast compression: the directory's pages are most of what it takes to print, and the next
// levels would make them a tenth smaller in half again the time.
constexpr int kLevel = 3;

std::string deflated(const std::string& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                kLevel) != Z_OK)
    throw Failure("the PDF could not be made: a page could not be compressed");
  out.resize(size);
  return out;
}

int16_t signed16(const char* p) {
  return static_cast<int16_t>((static_cast<unsigned char>(p[0]) << 8) |
                              static_cast<unsigned char>(p[1]));
}

}  // namespace

// A font file, subset to the glyphs drawn when the document ends.
struct PdfFile::Face {
  hb_face_t* face = nullptr;
  hb_set_t* used = nullptr;
  std::map<unsigned, std::string> text;  // what each glyph drawn reads as
  std::vector<bool> read;                // by glyph: its text is known
  std::string name;                      // as the file names it
  int file = 0, descriptor = 0, toUnicode = 0;
};

// A face at a size, as a font of the file whose widths are the glyphs' advances as pango
// set them (at whole points), so that its texts need no placing glyph by glyph.
struct PdfFile::SizedFont {
  int face = 0;
  double size = 0;
  std::vector<double> widths;  // by glyph, thousandths of the size; -1: never drawn
  int object = 0;
};

PdfFile::PdfFile(double width, double height, const std::string& title, const std::string& made)
    : width_(width), height_(height), title_(title), made_(made) {
  offsets_.push_back(0);  // object 0 is no object
  out_ = "%PDF-1.5\n%\xe2\xe3\xcf\xd3\n";
  catalog_ = reserve();
  pagesRoot_ = reserve();
  resources_ = reserve();
}

PdfFile::~PdfFile() {
  for (auto& f : faces_) {
    hb_set_destroy(f.used);
    hb_face_destroy(f.face);
  }
}

int PdfFile::reserve() {
  offsets_.push_back(0);
  return static_cast<int>(offsets_.size()) - 1;
}

int PdfFile::pageObject(int page) {
  while (static_cast<int>(pageObjects_.size()) < page) pageObjects_.push_back(reserve());
  return pageObjects_[static_cast<size_t>(page) - 1];
}

void PdfFile::begin(int object) {
  offsets_[static_cast<size_t>(object)] = out_.size();
  out_ += std::to_string(object) + " 0 obj\n";
}

void PdfFile::end() { out_ += "\nendobj\n"; }

void PdfFile::stream(int object, const std::string& data, const std::string& extra) {
  const std::string packed = deflated(data);
  begin(object);
  out_ += "<< /Length " + std::to_string(packed.size()) + " /Filter /FlateDecode" + extra +
          " >>\nstream\n";
  out_ += packed;
  out_ += "\nendstream";
  end();
}

int PdfFile::font(hb_face_t* face, double size) {
  size_t f = 0;
  while (f < faces_.size() && faces_[f].face != face) ++f;
  if (f == faces_.size()) {
    Face added;
    added.face = hb_face_reference(face);
    added.used = hb_set_create();
    faces_.push_back(std::move(added));
  }
  for (size_t i = 0; i < fonts_.size(); ++i)
    if (fonts_[i].face == static_cast<int>(f) && fonts_[i].size == size) return static_cast<int>(i);
  SizedFont s;
  s.face = static_cast<int>(f);
  s.size = size;
  s.object = reserve();
  fonts_.push_back(std::move(s));
  return static_cast<int>(fonts_.size()) - 1;
}

void PdfFile::show(int font, const std::vector<ShownGlyph>& glyphs) {
  if (glyphs.empty()) return;
  SizedFont& s = fonts_[static_cast<size_t>(font)];
  Face& face = faces_[static_cast<size_t>(s.face)];
  // Text drawn upright on the page turned upside down (y downwards): each run of glyphs on
  // one baseline from its first glyph's place, the rest where the widths put them unless
  // they stand elsewhere.
  std::string& c = content_;
  c += "BT /F";
  put(c, font);
  c += ' ';
  put(c, s.size);
  c += " Tf";
  double penX = 0, penY = 0;
  bool open = false;
  for (const ShownGlyph& g : glyphs) {
    if (g.glyph >= s.widths.size()) s.widths.resize(g.glyph + 1, -1);
    if (s.widths[g.glyph] < 0) s.widths[g.glyph] = g.advance * 1000 / s.size;
    const double width = s.widths[g.glyph] * s.size / 1000;
    if (g.glyph >= face.read.size()) face.read.resize(g.glyph + 1, false);
    if (!face.read[g.glyph] && !g.text.empty()) {
      face.read[g.glyph] = true;
      face.text.emplace(g.glyph, std::string(g.text));
    }
    hb_set_add(face.used, g.glyph);
    if (!open || std::abs(g.y - penY) > 0.0001) {
      if (open) c += ")]TJ";
      c += " 1 0 0 -1 ";
      put(c, g.x);
      c += ' ';
      put(c, g.y);
      c += " Tm[(";
      open = true;
      penX = g.x;
    } else if (const double shift = std::round((penX - g.x) * 10000 / s.size) / 10; shift != 0) {
      // Placed on by a tenth of a thousandth of the size at the finest; the pen is where
      // the reader will have it, so that what was rounded off is made good after.
      c += ')';
      put(c, shift);
      c += '(';
      penX -= shift * s.size / 1000;
    }
    glyphCode(c, g.glyph);
    penX += width;
    penY = g.y;
  }
  c += ")]TJ ET\n";
}

void PdfFile::rule(double x1, double y1, double x2, double y2, double lineWidth) {
  std::string& c = content_;
  put(c, lineWidth);
  c += " w ";
  put(c, x1);
  c += ' ';
  put(c, y1);
  c += " m ";
  put(c, x2);
  c += ' ';
  put(c, y2);
  c += " l S\n";
}

void PdfFile::frame(double x, double y, double width, double height, double lineWidth) {
  std::string& c = content_;
  put(c, lineWidth);
  c += " w ";
  put(c, x);
  c += ' ';
  put(c, y);
  c += ' ';
  put(c, width);
  c += ' ';
  put(c, height);
  c += " re S\n";
}

void PdfFile::link(double x, double y, double width, double height, int page) {
  links_.push_back({x, y, width, height, page});
}

int PdfFile::outline(int parent, const std::string& title, int page) {
  outline_.push_back({parent, title, page});
  return static_cast<int>(outline_.size());
}

void PdfFile::endPage() {
  const int page = pageObject(pages_ + 1);
  const int contents = reserve();
  std::string data = "1 0 0 -1 0 ";
  put(data, height_);
  data += " cm 0 g 0 G\n" + content_;
  stream(contents, data);
  content_.clear();
  std::vector<int> annotations;
  for (const Link& l : links_) {
    const int a = reserve();
    annotations.push_back(a);
    begin(a);
    std::string& o = out_;
    // The rectangle out to whole points, as readers take what lies inside it; its quad
    // as it is.
    const double left = l.x, right = l.x + l.width;
    const double top = height_ - l.y, bottom = height_ - l.y - l.height;
    o += "<< /Type /Annot /Subtype /Link /BS << /W 0 >> /Rect [";
    for (double v : {std::floor(left), std::floor(bottom), std::ceil(right), std::ceil(top)}) {
      put(o, v);
      o += ' ';
    }
    o += "] /QuadPoints [";
    for (double v : {left, top, right, top, right, bottom, left, bottom}) {
      put(o, v);
      o += ' ';
    }
    o += "] /Dest [" + ref(pageObject(l.page)) + " /XYZ 0 ";
    put(o, height_);
    o += " 0] >>";
    end();
  }
  links_.clear();
  begin(page);
  out_ += "<< /Type /Page /Parent " + ref(pagesRoot_) + " /MediaBox [0 0 ";
  put(out_, width_);
  out_ += ' ';
  put(out_, height_);
  out_ += "] /Contents " + ref(contents) + " /Resources " + ref(resources_);
  if (!annotations.empty()) {
    out_ += " /Annots [";
    for (int a : annotations) out_ += ref(a) + " ";
    out_ += "]";
  }
  out_ += " >>";
  end();
  ++pages_;
}

namespace {

// `face` with only the glyphs drawn, at their own numbers, as a TrueType file.
std::string subsetOf(hb_face_t* face, hb_set_t* glyphs) {
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  if (!input) throw Failure("the PDF could not be made: no memory for its fonts");
  hb_set_union(hb_subset_input_glyph_set(input), glyphs);
  hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
  hb_face_t* subset = hb_subset_or_fail(face, input);
  hb_subset_input_destroy(input);
  if (!subset) throw Failure("the PDF could not be made: a font could not be subset");
  hb_blob_t* blob = hb_face_reference_blob(subset);
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob, &length);
  std::string file(data, length);
  hb_blob_destroy(blob);
  hb_face_destroy(subset);
  return file;
}

// The face's name as the file names it, with a tag that tells the `n`th subset.
std::string subsetName(hb_face_t* face, size_t n) {
  char name[128] = "";
  unsigned size = sizeof name;
  hb_ot_name_get_utf8(face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, name);
  std::string base =
      std::string("KVMRA") + static_cast<char>('A' + n % 26) + "+" + (name[0] ? name : "Font");
  for (char& c : base)
    if (c == ' ' || c == '/' || c == '(' || c == ')') c = '-';
  return base;
}

// What a reader needs of a face to place and search its text: its box, its ascent and
// descent, its slant, in thousandths of its size.
std::string descriptorOf(hb_face_t* face, const std::string& name, int file) {
  const double upem = hb_face_get_upem(face);
  hb_font_t* font = hb_font_create(face);
  hb_position_t ascent = 0, descent = 0, capHeight = 0;
  hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &ascent);
  hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &descent);
  if (!hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_CAP_HEIGHT, &capHeight))
    capHeight = ascent;
  hb_font_destroy(font);
  int box[4] = {0, static_cast<int>(descent), static_cast<int>(upem), static_cast<int>(ascent)};
  hb_blob_t* head = hb_face_reference_table(face, HB_TAG('h', 'e', 'a', 'd'));
  unsigned headLength = 0;
  const char* h = hb_blob_get_data(head, &headLength);
  if (headLength >= 44)
    for (int i = 0; i < 4; ++i) box[i] = signed16(h + 36 + 2 * i);
  hb_blob_destroy(head);
  double italic = 0;
  hb_blob_t* post = hb_face_reference_table(face, HB_TAG('p', 'o', 's', 't'));
  unsigned postLength = 0;
  const char* pt = hb_blob_get_data(post, &postLength);
  if (postLength >= 8)
    italic = signed16(pt + 4) + static_cast<unsigned char>(pt[6]) / 256.0 +
             static_cast<unsigned char>(pt[7]) / 65536.0;
  hb_blob_destroy(post);
  auto scaled = [&](double v) { return std::to_string(static_cast<long>(v * 1000 / upem)); };
  std::string d = "<< /Type /FontDescriptor /FontName /" + name + " /Flags " +
                  std::to_string(italic != 0 ? 32 + 64 : 32) + " /FontBBox [";
  for (int i = 0; i < 4; ++i) d += scaled(box[i]) + (i < 3 ? " " : "");
  d += "] /ItalicAngle ";
  put(d, italic);
  return d + " /Ascent " + scaled(ascent) + " /Descent " + scaled(descent) + " /CapHeight " +
         scaled(capHeight) + " /StemV 80 /FontFile2 " + ref(file) + " >>";
}

// What each glyph reads as, for search and copying.
std::string toUnicode(const std::map<unsigned, std::string>& text) {
  std::string cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  const std::vector<std::pair<unsigned, std::string>> entries(text.begin(), text.end());
  for (size_t at = 0; at < entries.size(); at += 100) {
    const size_t n = std::min<size_t>(100, entries.size() - at);
    cmap += std::to_string(n) + " beginbfchar\n";
    for (size_t i = at; i < at + n; ++i) {
      cmap += '<';
      hex4(cmap, entries[i].first);
      cmap += "> <" + utf16(entries[i].second) + ">\n";
    }
    cmap += "endbfchar\n";
  }
  return cmap + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

}  // namespace

void PdfFile::writeFace(Face& face, size_t n) {
  face.name = subsetName(face.face, n);
  face.file = reserve();
  face.descriptor = reserve();
  face.toUnicode = reserve();
  const std::string file = subsetOf(face.face, face.used);
  stream(face.file, file, " /Length1 " + std::to_string(file.size()));
  begin(face.descriptor);
  out_ += descriptorOf(face.face, face.name, face.file);
  end();
  stream(face.toUnicode, toUnicode(face.text));
}

void PdfFile::writeFont(const SizedFont& s) {
  const Face& face = faces_[static_cast<size_t>(s.face)];
  const int cid = reserve();
  begin(s.object);
  out_ += "<< /Type /Font /Subtype /Type0 /BaseFont /" + face.name +
          " /Encoding /Identity-H /DescendantFonts [" + ref(cid) + "] /ToUnicode " +
          ref(face.toUnicode) + " >>";
  end();
  begin(cid);
  out_ += "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + face.name +
          " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
          " /FontDescriptor " +
          ref(face.descriptor) + " /CIDToGIDMap /Identity /DW 0 /W [";
  for (size_t glyph = 0; glyph < s.widths.size(); ++glyph) {
    if (s.widths[glyph] < 0) continue;
    out_ += std::to_string(glyph) + " [";
    put(out_, s.widths[glyph]);
    out_ += "] ";
  }
  out_ += "] >>";
  end();
}

void PdfFile::writeFonts() {
  for (size_t f = 0; f < faces_.size(); ++f) writeFace(faces_[f], f);
  for (const SizedFont& s : fonts_) writeFont(s);
  begin(resources_);
  out_ += "<< /Font << ";
  for (size_t i = 0; i < fonts_.size(); ++i)
    out_ += "/F" + std::to_string(i) + " " + ref(fonts_[i].object) + " ";
  out_ += ">> >>";
  end();
}

void PdfFile::writeOutline(int& outlines) {
  outlines = 0;
  if (outline_.empty()) return;
  outlines = reserve();
  // Entry i (from 1) and the root (0): their objects and children.
  std::vector<int> objects(outline_.size() + 1, outlines);
  std::vector<std::vector<size_t>> children(outline_.size() + 1);
  for (size_t i = 0; i < outline_.size(); ++i) {
    objects[i + 1] = reserve();
    children[static_cast<size_t>(outline_[i].parent)].push_back(i + 1);
  }
  auto family = [&](size_t i) {
    const auto& kids = children[i];
    if (kids.empty()) return std::string();
    return " /First " + ref(objects[kids.front()]) + " /Last " + ref(objects[kids.back()]) +
           " /Count " + (i == 0 ? "" : "-") + std::to_string(kids.size());
  };
  begin(outlines);
  out_ += "<< /Type /Outlines" + family(0) + " >>";
  end();
  for (size_t i = 1; i <= outline_.size(); ++i) {
    const OutlineEntry& e = outline_[i - 1];
    const auto& sisters = children[static_cast<size_t>(e.parent)];
    const size_t at =
        static_cast<size_t>(std::find(sisters.begin(), sisters.end(), i) - sisters.begin());
    begin(objects[i]);
    out_ += "<< /Title " + textString(e.title) + " /Parent " +
            ref(objects[static_cast<size_t>(e.parent)]);
    if (at > 0) out_ += " /Prev " + ref(objects[sisters[at - 1]]);
    if (at + 1 < sisters.size()) out_ += " /Next " + ref(objects[sisters[at + 1]]);
    out_ += family(i) + " /Dest [" + ref(pageObject(e.page)) + " /XYZ 0 ";
    put(out_, height_);
    out_ += " 0] >>";
    end();
  }
}

std::string PdfFile::finish() {
  if (!content_.empty() || !links_.empty()) endPage();
  writeFonts();
  int outlines = 0;
  writeOutline(outlines);
  // A page linked to but never drawn is a blank one, so that no link points nowhere.
  while (static_cast<int>(pageObjects_.size()) > pages_) endPage();
  begin(pagesRoot_);
  out_ += "<< /Type /Pages /Count " + std::to_string(pages_) + " /Kids [";
  for (int p : pageObjects_) out_ += ref(p) + " ";
  out_ += "] >>";
  end();
  begin(catalog_);
  out_ += "<< /Type /Catalog /Pages " + ref(pagesRoot_);
  if (outlines) out_ += " /Outlines " + ref(outlines);
  out_ += " >>";
  end();
  const int info = reserve();
  begin(info);
  out_ += "<< /Title " + textString(title_) + " /Creator (kvmr-edition)";
  if (made_.size() == 10) {
    const std::string day =
        "(D:" + made_.substr(0, 4) + made_.substr(5, 2) + made_.substr(8, 2) + "000000)";
    out_ += " /CreationDate " + day + " /ModDate " + day;
  }
  out_ += " >>";
  end();
  const size_t xref = out_.size();
  out_ += "xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n";
  char line[24];
  for (size_t i = 1; i < offsets_.size(); ++i) {
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets_[i]);
    out_ += line;
  }
  out_ += "trailer\n<< /Size " + std::to_string(offsets_.size()) + " /Root " + ref(catalog_) +
          " /Info " + ref(info) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return std::move(out_);
}

}  // namespace kvmr::tool
