#include "tool/print/pdf.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <hb-ot.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "text/cp437.hpp"
#include "tool/print/pdf_file.hpp"
#include "tool/support/failure.hpp"

namespace kvmr::tool {

namespace {

// The family every text is set in: DejaVu Sans holds every character code page 437 has.
constexpr const char* kFamily = "DejaVu Sans";

// The measuring surface's output, which is never kept: the file is written by PdfFile.
cairo_status_t dropBytes(void*, const unsigned char*, unsigned int) { return CAIRO_STATUS_SUCCESS; }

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
  int drawn = -1;                // the font of the file it is drawn in, once it is
  int height = 0, baseline = 0;  // of a line, pango units
  std::vector<Glyph> low;        // by code point, up to kLow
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

// Where a text starts, in 1/256 point: pango set texts from the point a cairo context kept,
// in its fixed point, and the texts stand where they stood then.
double onGrid(double v) { return std::nearbyint(v * 256) / 256; }

}  // namespace

struct Pdf::Parts {
  Parts(double width, double height, const std::string& title, const std::string& made)
      : file(width, height, title, made) {}
  PdfFile file;
  // Pango measures on a PDF surface, as it sets the texts for one.
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  PangoLayout* layout = nullptr;
  PangoFontDescription* font = nullptr;
  bool everyTextLaidOut = false;
  std::vector<SetFont> fonts;
  // A text set glyph by glyph: its characters' glyphs (from its start) and where each
  // character begins (pango units).
  std::vector<ShownGlyph> glyphs;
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
    hb_face_t* face = hb_font_get_face(pango_font_get_hb_font(s.pango));
    s.replaceable = replaceableGlyphs(face);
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

  // `text` set glyph by glyph into glyphs and starts, when every character of it stands
  // alone; its width in pango units, or -1.
  int setAlone(const std::string& text, const Font& f, SetFont*& set) {
    SetFont& s = fontFor(f);
    set = &s;
    glyphs.clear();
    starts.assign(text.size() + 1, 0);
    int x = 0;
    for (size_t at = 0; at < text.size();) {
      const Utf8Character c = decodeUtf8(std::string_view(text).substr(at));
      if (c.status != Utf8Character::kWhole) return -1;
      const Glyph& g = glyphOf(s, c.code);
      if (g.state != Glyph::kAlone) return -1;
      glyphs.push_back({g.index, static_cast<double>(x) / PANGO_SCALE, 0,
                        static_cast<double>(g.width) / PANGO_SCALE,
                        std::string_view(text).substr(at, c.length)});
      for (size_t i = 0; i < c.length; ++i) starts[at + i] = x;
      x += g.width;
      at += c.length;
    }
    starts[text.size()] = x;
    return x;
  }

  // The width in pango units of `text` when pango would keep it on one line and every
  // character of it stands alone (set into glyphs and starts); else -1.
  int alone(const std::string& text, const Font& f, Fit fit, double width, SetFont*& set) {
    if (everyTextLaidOut) return -1;
    const int w = setAlone(text, f, set);
    if (w < 0 || fit == Fit::kOneLine) return w;
    // Within its width pango keeps it on one line as it is: not wrapped, nothing cut.
    return w <= static_cast<int>(width * PANGO_SCALE) ? w : -1;
  }

  // Texts pango wrapped, by where it broke their lines when they were measured, so that they
  // are drawn line by line as texts set alone, not laid out again.
  struct Broken {
    TextBox box;
    std::vector<int> starts;  // each line's first byte
  };
  std::unordered_map<std::string, Broken> broken;

  static std::string brokenKey(const std::string& text, const Font& f, double width,
                               double indent) {
    std::string key = text;
    key += '\0';
    for (double v : {f.size, width, indent})
      key.append(reinterpret_cast<const char*>(&v), sizeof v);
    key += static_cast<char>((f.bold ? 1 : 0) | (f.italic ? 2 : 0));
    return key;
  }

  void rememberLines(const std::string& key, const TextBox& b) {
    Broken lines{b, {}};
    for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next)
      lines.starts.push_back(static_cast<PangoLayoutLine*>(l->data)->start_index);
    broken.emplace(key, std::move(lines));
  }

  // A wrapped text drawn by the lines it was broken into, when every line is set alone.
  bool drawBroken(double x, double y, const std::string& text, const Font& f, double width,
                  double indent, TextBox& b) {
    if (everyTextLaidOut) return false;
    const auto found = broken.find(brokenKey(text, f, width, indent));
    if (found == broken.end()) return false;
    const std::vector<int>& firsts = found->second.starts;
    auto line = [&](size_t i) {
      const size_t from = static_cast<size_t>(firsts[i]);
      const size_t to = i + 1 < firsts.size() ? static_cast<size_t>(firsts[i + 1]) : text.size();
      return text.substr(from, to - from);
    };
    SetFont* set = nullptr;
    for (size_t i = 0; i < firsts.size(); ++i)
      if (setAlone(line(i), f, set) < 0) return false;
    // Later lines set in as pango sets them in.
    const int setIn = -static_cast<int>(-indent * PANGO_SCALE);
    std::vector<ShownGlyph> all;
    std::vector<std::string> lines;  // what the glyphs' texts point into
    lines.reserve(firsts.size());
    for (size_t i = 0; i < firsts.size(); ++i) {
      lines.push_back(line(i));
      // The blanks a line was broken after are not drawn.
      if (i + 1 < firsts.size())
        while (!lines.back().empty() && lines.back().back() == ' ') lines.back().pop_back();
      setAlone(lines.back(), f, set);
      const double x0 = x + static_cast<double>(i == 0 ? 0 : setIn) / PANGO_SCALE;
      const double y0 =
          y + static_cast<double>(static_cast<int>(i) * set->height + set->baseline) / PANGO_SCALE;
      for (auto& g : glyphs) all.push_back({g.glyph, g.x + x0, y0, g.advance, g.text});
    }
    glyphs = std::move(all);
    show(*set, f);
    b = found->second.box;
    return true;
  }

  void show(SetFont& set, const Font& f) {
    if (glyphs.empty()) return;
    if (set.drawn < 0)
      set.drawn = file.font(hb_font_get_face(pango_font_get_hb_font(set.pango)), f.size);
    file.show(set.drawn, glyphs);
  }

  TextBox box() {
    PangoRectangle ink, logical;
    // The logical extents are used, not the ink: line height then follows the font, not the
    // letters that happen to occur.
    pango_layout_get_extents(layout, &ink, &logical);
    TextBox b;
    b.width = static_cast<double>(logical.width) / PANGO_SCALE;
    b.height = static_cast<double>(logical.height) / PANGO_SCALE;
    b.cut = pango_layout_is_ellipsized(layout);
    return b;
  }

  // The layout as pango set it, from x, y (its top left corner): each run's glyphs in the
  // font pango chose for it.
  void drawLayout(double x, double y) {
    const char* text = pango_layout_get_text(layout);
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    // A line's runs in one font go together, as a text set alone does.
    std::vector<ShownGlyph> shown;
    int shownFont = -1;
    do {
      PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
      if (!run) continue;  // a line's end
      PangoRectangle logical;
      pango_layout_iter_get_run_extents(it, nullptr, &logical);
      const double baseline =
          y + static_cast<double>(pango_layout_iter_get_baseline(it)) / PANGO_SCALE;
      PangoFont* pangoFont = run->item->analysis.font;
      PangoFontDescription* d = pango_font_describe_with_absolute_size(pangoFont);
      const double size = static_cast<double>(pango_font_description_get_size(d)) / PANGO_SCALE;
      pango_font_description_free(d);
      const int drawn = file.font(hb_font_get_face(pango_font_get_hb_font(pangoFont)), size);
      if (drawn != shownFont) {
        if (shownFont >= 0) file.show(shownFont, shown);
        shown.clear();
        shownFont = drawn;
      }
      const PangoGlyphString* g = run->glyphs;
      const int itemEnd = run->item->offset + run->item->length;
      int at = logical.x;
      for (int i = 0; i < g->num_glyphs; ++i) {
        const PangoGlyphInfo& info = g->glyphs[i];
        // What the glyph stands for: its cluster's text, once for the cluster.
        std::string_view said;
        const int from = run->item->offset + g->log_clusters[i];
        if (i == 0 || g->log_clusters[i] != g->log_clusters[i - 1]) {
          int to = itemEnd;
          for (int k = i + 1; k < g->num_glyphs; ++k)
            if (g->log_clusters[k] != g->log_clusters[i]) {
              to = run->item->offset + g->log_clusters[k];
              break;
            }
          said = std::string_view(text + from, static_cast<size_t>(std::max(0, to - from)));
        }
        // What a text was cut by reads as what it shows, not as the words it took the
        // place of.
        if (run->item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS)
          said = i == 0 ? "\xe2\x80\xa6" : "";
        if (!(info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) && info.glyph != PANGO_GLYPH_EMPTY)
          shown.push_back({info.glyph,
                           x + static_cast<double>(at + info.geometry.x_offset) / PANGO_SCALE,
                           baseline + static_cast<double>(info.geometry.y_offset) / PANGO_SCALE,
                           static_cast<double>(info.geometry.width) / PANGO_SCALE, said});
        at += info.geometry.width;
      }
    } while (pango_layout_iter_next_run(it));
    if (shownFont >= 0) file.show(shownFont, shown);
    pango_layout_iter_free(it);
  }
};

Pdf::Pdf(double width, double height, const std::string& title, const std::string& made)
    : parts_(std::make_unique<Parts>(width, height, title, made)), width_(width), height_(height) {
  Parts& p = *parts_;
  p.surface = cairo_pdf_surface_create_for_stream(dropBytes, nullptr, width, height);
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
  const TextBox b = parts_->box();
  if (fit == Fit::kWrap && !parts_->everyTextLaidOut)
    parts_->rememberLines(Parts::brokenKey(text, font, width, indent), b);
  return b;
}

TextBox Pdf::draw(double x, double y, const std::string& text, const Font& font, Fit fit,
                  double width, double indent, bool alignRight) {
  Parts& p = *parts_;
  SetFont* set = nullptr;
  const int w = p.alone(text, font, fit, width, set);
  if (w >= 0) {
    // As pango would set it, without laying it out again.
    const TextBox b{static_cast<double>(w) / PANGO_SCALE,
                    static_cast<double>(set->height) / PANGO_SCALE, false};
    const double x0 = onGrid(alignRight ? x + width - b.width : x);
    const double y0 = onGrid(y) + static_cast<double>(set->baseline) / PANGO_SCALE;
    for (auto& g : p.glyphs) {
      g.x += x0;
      g.y = y0;
    }
    p.show(*set, font);
    return b;
  }
  TextBox b;
  if (fit == Fit::kWrap && p.drawBroken(onGrid(x), onGrid(y), text, font, width, indent, b))
    return b;
  p.prepare(text, font, fit, width, indent);
  b = p.box();
  p.drawLayout(onGrid(alignRight ? x + width - b.width : x), onGrid(y));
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
  parts_->file.link(x, y, width, height, page);
}

int Pdf::outline(int parent, const std::string& title, int page) {
  return parts_->file.outline(parent, title, page);
}

void Pdf::rule(double x1, double y1, double x2, double y2, double lineWidth) {
  parts_->file.rule(x1, y1, x2, y2, lineWidth);
}

void Pdf::frame(double x, double y, double width, double height, double lineWidth) {
  parts_->file.frame(x, y, width, height, lineWidth);
}

void Pdf::layOutEveryText() { parts_->everyTextLaidOut = true; }

void Pdf::endPage() {
  parts_->file.endPage();
  ++pages_;
}

std::string Pdf::finish() { return parts_->file.finish(); }

}  // namespace kvmr::tool
