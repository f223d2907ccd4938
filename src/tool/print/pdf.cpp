#include "tool/print/pdf.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <hb-ot.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <unordered_map>

#include "text/cp437.hpp"
#include "tool/support/failure.hpp"

namespace kvmr::tool {

namespace {

// The family every text is set in: DejaVu Sans holds every character code page 437 has.
constexpr const char* kFamily = "DejaVu Sans";

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// One character as pango sets it in one font, when it sets it alone: one glyph of the font's
// own, whose advance no neighbour changes (kerning is off).
struct Glyph {
  enum State : unsigned char { kUnknown, kAlone, kShaped };
  State state = kUnknown;
  unsigned index = 0;
  int width = 0;  // pango units
};

// A font as pango loads it for a Font, with what its characters take, learned one at a time.
struct SetFont {
  Font font;
  PangoFont* pango = nullptr;
  cairo_scaled_font_t* scaled = nullptr;  // pango's, for drawing its glyphs
  int height = 0, baseline = 0;           // of a line, pango units
  std::vector<Glyph> low;                 // by code point, up to kLow
  std::unordered_map<char32_t, Glyph> high;
  hb_set_t* replaceable = nullptr;          // glyphs a neighbour may change: a ligature's, say
  static constexpr char32_t kLow = 0x2700;  // past the code page's characters
};

bool operator==(const Font& a, const Font& b) {
  return a.size == b.size && a.bold == b.bold && a.italic == b.italic;
}

// Characters that pango may set otherwise in a text than alone: controls, format and
// combining characters, line and paragraph ends, the soft hyphen.
bool mayNotStandAlone(char32_t c) {
  if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0xad) return true;
  // Scripts whose letters take a form by their place in a word are shaped whole.
  const GUnicodeScript script = g_unichar_get_script(c);
  if (script != G_UNICODE_SCRIPT_COMMON && script != G_UNICODE_SCRIPT_LATIN &&
      script != G_UNICODE_SCRIPT_GREEK && script != G_UNICODE_SCRIPT_CYRILLIC)
    return true;
  const GUnicodeType t = g_unichar_type(c);
  return t == G_UNICODE_FORMAT || t == G_UNICODE_NON_SPACING_MARK || t == G_UNICODE_SPACING_MARK ||
         t == G_UNICODE_ENCLOSING_MARK || t == G_UNICODE_LINE_SEPARATOR ||
         t == G_UNICODE_PARAGRAPH_SEPARATOR || t == G_UNICODE_SURROGATE ||
         t == G_UNICODE_UNASSIGNED;
}

// The glyphs of `face` that harfbuzz's substitutions on by default for the scripts set alone
// (ligatures, contextual and local forms, composition) may replace, by what stands beside
// them. Glyphs that are only the context of a substitution stay as they are; placings need
// no such care, as kerning is off and marks are never set alone.
hb_set_t* replaceableGlyphs(hb_face_t* face) {
  static const hb_tag_t kScripts[] = {HB_TAG('l', 'a', 't', 'n'), HB_TAG('g', 'r', 'e', 'k'),
                                      HB_TAG('c', 'y', 'r', 'l'), HB_TAG('D', 'F', 'L', 'T'),
                                      HB_TAG_NONE};
  static const hb_tag_t kFeatures[] = {
      HB_TAG('c', 'c', 'm', 'p'), HB_TAG('l', 'o', 'c', 'l'), HB_TAG('r', 'l', 'i', 'g'),
      HB_TAG('c', 'a', 'l', 't'), HB_TAG('c', 'l', 'i', 'g'), HB_TAG('l', 'i', 'g', 'a'),
      HB_TAG('r', 'c', 'l', 't'), HB_TAG('r', 'v', 'r', 'n'), HB_TAG_NONE};
  hb_set_t* glyphs = hb_set_create();
  hb_set_t* lookups = hb_set_create();
  hb_ot_layout_collect_lookups(face, HB_OT_TAG_GSUB, kScripts, nullptr, kFeatures, lookups);
  for (hb_codepoint_t lookup = HB_SET_VALUE_INVALID; hb_set_next(lookups, &lookup);)
    hb_ot_layout_lookup_collect_glyphs(face, HB_OT_TAG_GSUB, lookup, nullptr, glyphs, nullptr,
                                       nullptr);
  hb_set_destroy(lookups);
  return glyphs;
}

}  // namespace

struct Pdf::Parts {
  std::string bytes;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  PangoLayout* layout = nullptr;
  PangoFontDescription* font = nullptr;
  bool finished = false;
  bool everyTextLaidOut = false;
  std::vector<SetFont> fonts;
  // A text set glyph by glyph: its characters' glyphs and where each begins (pango units).
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  std::vector<int> starts;  // by byte

  ~Parts() {
    for (auto& f : fonts) {
      hb_set_destroy(f.replaceable);
      g_object_unref(f.pango);
    }
    if (font) pango_font_description_free(font);
    if (layout) g_object_unref(layout);
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
  }

  // The layout made ready for `text` in `f`; its extents are in points.
  void prepare(const std::string& text, const Font& f, Fit fit, double width, double indent) {
    pango_font_description_set_weight(font, f.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font, f.italic ? PANGO_STYLE_OBLIQUE : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(font, f.size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    // No kerning: a pair set closer (L and T) reads back from the PDF as two words, and a
    // directory is searched as much as it is read. A word with a hyphen in it (a keyword,
    // a phone number) is never broken at the hyphen.
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_font_features_new("kern 0"));
    for (size_t at = 0; at < text.size();) {
      const size_t end = std::min(text.find(' ', at), text.size());
      if (text.find('-', at) < end) {
        PangoAttribute* keep = pango_attr_allow_breaks_new(false);
        keep->start_index = static_cast<unsigned>(at);
        keep->end_index = static_cast<unsigned>(end);
        pango_attr_list_insert(attributes, keep);
      }
      at = end + 1;
    }
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    pango_layout_set_indent(layout, 0);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
    pango_layout_set_width(layout, -1);
    if (fit == Fit::kCut) {
      pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
      pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    } else if (fit == Fit::kWrap) {
      pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
      pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
      // Later lines indented: pango indents the first line by a positive value, the
      // others by a negative one.
      pango_layout_set_indent(layout, static_cast<int>(-indent * PANGO_SCALE));
    }
  }

  SetFont& fontFor(const Font& f) {
    for (auto& s : fonts)
      if (s.font == f) return s;
    SetFont s;
    s.font = f;
    prepare("A", f, Fit::kOneLine, 0, 0);
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    auto* run = static_cast<PangoGlyphItem*>(line->runs->data);
    s.pango = PANGO_FONT(g_object_ref(run->item->analysis.font));
    s.scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(s.pango));
    s.replaceable = replaceableGlyphs(hb_font_get_face(pango_font_get_hb_font(s.pango)));
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    s.height = logical.height;
    s.baseline = pango_layout_get_baseline(layout);
    s.low.resize(SetFont::kLow);
    fonts.push_back(std::move(s));
    return fonts.back();
  }

  Glyph& glyphOf(SetFont& s, char32_t c) {
    Glyph& g = c < SetFont::kLow ? s.low[c] : s.high[c];
    if (g.state != Glyph::kUnknown) return g;
    g.state = Glyph::kShaped;
    if (mayNotStandAlone(c)) return g;
    prepare(utf8Encode(c), s.font, Fit::kOneLine, 0, 0);
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    if (pango_layout_get_line_count(layout) != 1 || !line->runs || line->runs->next) return g;
    auto* run = static_cast<PangoGlyphItem*>(line->runs->data);
    if (run->item->analysis.font != s.pango || run->glyphs->num_glyphs != 1) return g;
    const PangoGlyphInfo& info = run->glyphs->glyphs[0];
    if ((info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) || info.glyph == PANGO_GLYPH_EMPTY ||
        hb_set_has(s.replaceable, info.glyph) || info.geometry.x_offset != 0 ||
        info.geometry.y_offset != 0)
      return g;
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    if (logical.height != s.height || logical.width != info.geometry.width) return g;
    g.state = Glyph::kAlone;
    g.index = info.glyph;
    g.width = info.geometry.width;
    return g;
  }

  // `text` set glyph by glyph into glyphs, clusters and starts, when every character of it
  // stands alone; its width in pango units, or -1.
  int setAlone(const std::string& text, const Font& f, SetFont*& set) {
    SetFont& s = fontFor(f);
    set = &s;
    glyphs.clear();
    clusters.clear();
    starts.assign(text.size() + 1, 0);
    int x = 0;
    for (size_t at = 0; at < text.size();) {
      const Utf8Character c = decodeUtf8(std::string_view(text).substr(at));
      if (c.status != Utf8Character::kWhole) return -1;
      const Glyph& g = glyphOf(s, c.code);
      if (g.state != Glyph::kAlone) return -1;
      glyphs.push_back({g.index, static_cast<double>(x) / PANGO_SCALE, 0});
      clusters.push_back({static_cast<int>(c.length), 1});
      for (size_t i = 0; i < c.length; ++i) starts[at + i] = x;
      x += g.width;
      at += c.length;
    }
    starts[text.size()] = x;
    return x;
  }

  // The width in pango units of `text` when pango would keep it on one line and every
  // character of it stands alone (set into glyphs, clusters and starts); else -1.
  int alone(const std::string& text, const Font& f, Fit fit, double width, SetFont*& set) {
    if (everyTextLaidOut) return -1;
    const int w = setAlone(text, f, set);
    if (w < 0 || fit == Fit::kOneLine) return w;
    // Within its width pango keeps it on one line as it is: not wrapped, nothing cut.
    return w <= static_cast<int>(width * PANGO_SCALE) ? w : -1;
  }

  TextBox box() {
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    TextBox b;
    b.width = static_cast<double>(logical.width) / PANGO_SCALE;
    b.height = static_cast<double>(logical.height) / PANGO_SCALE;
    b.cut = pango_layout_is_ellipsized(layout);
    return b;
  }
};

Pdf::Pdf(double width, double height, const std::string& title, const std::string& made)
    : parts_(std::make_unique<Parts>()), width_(width), height_(height) {
  Parts& p = *parts_;
  p.surface = cairo_pdf_surface_create_for_stream(appendBytes, &p.bytes, width, height);
  cairo_pdf_surface_set_metadata(p.surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
  cairo_pdf_surface_set_metadata(p.surface, CAIRO_PDF_METADATA_CREATOR, "kvmr-edition");
  // The edition's day as the document's, so one edition always prints the same bytes.
  if (!made.empty()) {
    const std::string when = made + "T00:00:00";
    cairo_pdf_surface_set_metadata(p.surface, CAIRO_PDF_METADATA_CREATE_DATE, when.c_str());
    cairo_pdf_surface_set_metadata(p.surface, CAIRO_PDF_METADATA_MOD_DATE, when.c_str());
  }
  p.cr = cairo_create(p.surface);
  p.layout = pango_cairo_create_layout(p.cr);
  p.font = pango_font_description_from_string(kFamily);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(pango_layout_get_context(p.layout), options);
  cairo_font_options_destroy(options);
  pango_layout_context_changed(p.layout);
}

Pdf::~Pdf() = default;

TextBox Pdf::measure(const std::string& text, const Font& font, Fit fit, double width,
                     double indent) {
  SetFont* set = nullptr;
  const int w = parts_->alone(text, font, fit, width, set);
  if (w >= 0)
    return {static_cast<double>(w) / PANGO_SCALE, static_cast<double>(set->height) / PANGO_SCALE,
            false};
  parts_->prepare(text, font, fit, width, indent);
  return parts_->box();
}

TextBox Pdf::draw(double x, double y, const std::string& text, const Font& font, Fit fit,
                  double width, double indent, bool alignRight) {
  Parts& p = *parts_;
  SetFont* set = nullptr;
  const int w = p.alone(text, font, fit, width, set);
  cairo_set_source_rgb(p.cr, 0, 0, 0);
  if (w >= 0) {
    // As pango would draw it, without laying it out again.
    const TextBox b{static_cast<double>(w) / PANGO_SCALE,
                    static_cast<double>(set->height) / PANGO_SCALE, false};
    // From the point cairo keeps (in its fixed point), as pango starts from it.
    cairo_move_to(p.cr, alignRight ? x + width - b.width : x, y);
    double x0 = 0, y0 = 0;
    cairo_get_current_point(p.cr, &x0, &y0);
    y0 += static_cast<double>(set->baseline) / PANGO_SCALE;
    for (auto& g : p.glyphs) {
      g.x += x0;
      g.y = y0;
    }
    if (!p.glyphs.empty()) {
      cairo_set_scaled_font(p.cr, set->scaled);
      cairo_show_text_glyphs(p.cr, text.data(), static_cast<int>(text.size()), p.glyphs.data(),
                             static_cast<int>(p.glyphs.size()), p.clusters.data(),
                             static_cast<int>(p.clusters.size()),
                             static_cast<cairo_text_cluster_flags_t>(0));
    }
    return b;
  }
  p.prepare(text, font, fit, width, indent);
  const TextBox b = p.box();
  cairo_move_to(p.cr, alignRight ? x + width - b.width : x, y);
  pango_cairo_show_layout(p.cr, p.layout);
  return b;
}

std::pair<double, double> Pdf::spanAcross(const std::string& text, const Font& font, size_t from,
                                          size_t to) {
  SetFont* set = nullptr;
  if (parts_->alone(text, font, Fit::kOneLine, 0, set) >= 0)
    return {static_cast<double>(parts_->starts[from]) / PANGO_SCALE,
            static_cast<double>(parts_->starts[to]) / PANGO_SCALE};
  parts_->prepare(text, font, Fit::kOneLine, 0, 0);
  PangoRectangle first, last;
  pango_layout_index_to_pos(parts_->layout, static_cast<int>(from), &first);
  pango_layout_index_to_pos(parts_->layout, static_cast<int>(to), &last);
  return {static_cast<double>(first.x) / PANGO_SCALE, static_cast<double>(last.x) / PANGO_SCALE};
}

void Pdf::link(double x, double y, double width, double height, int page) {
  // To a page's name rather than its number: a link by number to a page not drawn yet is
  // lost, a name is looked up when the document ends.
  const std::string attributes = "rect=[" + std::to_string(x) + " " + std::to_string(y) + " " +
                                 std::to_string(width) + " " + std::to_string(height) +
                                 "] dest='page-" + std::to_string(page) + "'";
  cairo_tag_begin(parts_->cr, CAIRO_TAG_LINK, attributes.c_str());
  cairo_tag_end(parts_->cr, CAIRO_TAG_LINK);
}

int Pdf::outline(int parent, const std::string& title, int page) {
  const std::string attributes = "page=" + std::to_string(page);
  return cairo_pdf_surface_add_outline(parts_->surface, parent, title.c_str(), attributes.c_str(),
                                       static_cast<cairo_pdf_outline_flags_t>(0));
}

void Pdf::rule(double x1, double y1, double x2, double y2, double lineWidth) {
  cairo_t* cr = parts_->cr;
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, lineWidth);
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  cairo_stroke(cr);
}

void Pdf::frame(double x, double y, double width, double height, double lineWidth) {
  cairo_t* cr = parts_->cr;
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, lineWidth);
  cairo_rectangle(cr, x, y, width, height);
  cairo_stroke(cr);
}

void Pdf::layOutEveryText() { parts_->everyTextLaidOut = true; }

void Pdf::endPage() {
  // Every page named for the links to it, at its top.
  const std::string name = "name='page-" + std::to_string(pages_ + 1) + "' x=0 y=0";
  cairo_tag_begin(parts_->cr, CAIRO_TAG_DEST, name.c_str());
  cairo_tag_end(parts_->cr, CAIRO_TAG_DEST);
  cairo_show_page(parts_->cr);
  ++pages_;
}

std::string Pdf::finish() {
  Parts& p = *parts_;
  if (!p.finished) {
    p.finished = true;
    g_object_unref(p.layout);
    p.layout = nullptr;
    cairo_destroy(p.cr);
    p.cr = nullptr;
    cairo_surface_finish(p.surface);
  }
  const cairo_status_t status = cairo_surface_status(p.surface);
  if (status != CAIRO_STATUS_SUCCESS)
    throw Failure(std::string("the PDF could not be made: ") + cairo_status_to_string(status));
  return std::move(p.bytes);
}

}  // namespace kvmr::tool
