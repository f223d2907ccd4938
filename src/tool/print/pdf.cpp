#include "tool/print/pdf.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>

#include "tool/support/failure.hpp"

namespace kvmr::tool {

namespace {

// The family every text is set in: DejaVu Sans holds every character code page 437 has.
constexpr const char* kFamily = "DejaVu Sans";

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

struct Pdf::Parts {
  std::string bytes;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  PangoLayout* layout = nullptr;
  PangoFontDescription* font = nullptr;
  bool finished = false;

  ~Parts() {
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
  parts_->prepare(text, font, fit, width, indent);
  return parts_->box();
}

TextBox Pdf::draw(double x, double y, const std::string& text, const Font& font, Fit fit,
                  double width, double indent, bool alignRight) {
  Parts& p = *parts_;
  p.prepare(text, font, fit, width, indent);
  const TextBox b = p.box();
  cairo_set_source_rgb(p.cr, 0, 0, 0);
  cairo_move_to(p.cr, alignRight ? x + width - b.width : x, y);
  pango_cairo_show_layout(p.cr, p.layout);
  return b;
}

std::pair<double, double> Pdf::spanAcross(const std::string& text, const Font& font, size_t from,
                                          size_t to) {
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
