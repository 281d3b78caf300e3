// The device context over cairo; text through pango in the system font.
#include <win/gdi.h>

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <utility>

// The font caches live to the end of the process (see FontMap below); the
// leak checker is told so in platform/win/dc (leak_suppressions.cpp).

namespace gdi {

namespace {

// Draws rectangles, lines, polygons and text through a cairo context, and keeps pictures in memory
// surfaces that can be read back or stored as PNG. Text comes in as Latin-1 bytes: a Layout takes
// out the '&' marks, converts to UTF-8 and hands the result to pango, and both drawing and
// measuring go through it, so their sizes agree. CairoCanvas borrows its cairo_t and counts its
// pushes in m_depth; its destructor undoes those still open, so the context must outlive the
// canvas. Image owns its surface and gives it up when moved from.
constexpr const char* kSystemFont = "DejaVu Sans 8";

// One font map for the process, whichever thread draws (drawing happens
// under the desktop's baton). It lives until the process ends: pango's
// fontconfig thread may still hold fonts at exit, and clearing cairo's and
// fontconfig's caches while anything holds a font aborts in their checks,
// so the caches are left to the end of the process.
class FontMap {
public:
    FontMap()
        : m_map(pango_cairo_font_map_new())
    {
    }
    FontMap(const FontMap&) = delete;
    FontMap& operator=(const FontMap&) = delete;
    PangoFontMap* get() const { return m_map; }

private:
    PangoFontMap* m_map;
};

PangoFontMap* font_map()
{
    // Built on the first call. FontMap has no destructor, so the map's reference is not dropped
    // when statics are torn down.
    static FontMap map;
    return map.get();
}

void set_colour(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

// The text without its '&' marks and the byte offset of the underlined character.
std::pair<std::string, int> strip_marks(std::string_view text, bool mnemonic)
{
    std::string out;
    int underline = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "Save &As" gives "Save As" with 5, "a&&b" gives "a&b" with -1, and an '&' at the very
        // end stays as text. When several characters are marked, the first one is underlined.
        if (mnemonic && text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&' && underline < 0)
                underline = static_cast<int>(out.size());
        }
        out += text[i];
    }
    return { out, underline };
}

struct Layout {
    PangoLayout* layout { nullptr };
    explicit Layout(cairo_t* cr, std::string_view text, const TextStyle& style, int width)
    {
        PangoContext* context = pango_font_map_create_context(font_map());
        // Takes over the target's transformation and font options, so that measured widths match
        // what is drawn on cr.
        pango_cairo_update_context(cr, context);
        layout = pango_layout_new(context);
        // The layout holds its own reference to the context, so ours can go; the font description
        // below is likewise copied by the layout.
        g_object_unref(context);
        PangoFontDescription* font = pango_font_description_from_string(kSystemFont);
        pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
        auto [plain, underline] = strip_marks(text, style.mnemonic);
        // Tabs in item texts were split off by the caller; others show as a blank.
        for (auto& c : plain)
            if (c == '\t')
                c = ' ';
        const std::string utf8 = utf8_from_latin1(plain);
        pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
        // Pango counts attribute ranges in UTF-8 bytes while the offset counts Latin-1 characters,
        // so the part before the mark is converted to find its length. With one accented letter
        // before the mark, offset 1 becomes the byte range 2 to 3.
        if (underline >= 0) {
            const std::string before = utf8_from_latin1(plain.substr(0, static_cast<std::size_t>(underline)));
            const std::string ch = utf8_from_latin1(plain.substr(static_cast<std::size_t>(underline), 1));
            PangoAttrList* attrs = pango_attr_list_new();
            PangoAttribute* attr = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
            attr->start_index = static_cast<guint>(before.size());
            attr->end_index = static_cast<guint>(before.size() + ch.size());
            pango_attr_list_insert(attrs, attr);
            pango_layout_set_attributes(layout, attrs);
            pango_attr_list_unref(attrs);
        }
        // Without a width pango breaks lines at newlines alone and has no box to align in;
        // CairoCanvas::text then places the block itself.
        if (style.wrap && width > 0) {
            pango_layout_set_width(layout, width * PANGO_SCALE);
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        }
        const PangoAlignment align = style.align == Align::Center ? PANGO_ALIGN_CENTER
            : style.align == Align::Right                        ? PANGO_ALIGN_RIGHT
                                                                 : PANGO_ALIGN_LEFT;
        pango_layout_set_alignment(layout, align);
    }
    ~Layout() { g_object_unref(layout); }
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    POINT size() const
    {
        int w = 0, h = 0;
        pango_layout_get_pixel_size(layout, &w, &h);
        return { w, h };
    }
};

} // namespace

// Latin-1 codes equal the first 256 Unicode code points, so two bytes are enough: 0xE9 becomes
// 0xC3 0xA9.
std::string utf8_from_latin1(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string latin1_from_utf8(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length. A stray byte, or a sequence cut off by the end of the
        // text, is taken as one byte and becomes '?'.
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        if (i + length > text.size())
            length = 1;
        const unsigned code = length == 2 ? ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu) : c;
        // Two-byte codes below 0x100 fit Latin-1: 0xC3 0xA9 gives back 0xE9. A longer sequence
        // turns into a single '?', not one for each byte.
        out += (length == 1 && c < 0x80) || (length == 2 && code < 0x100) ? static_cast<char>(code) : '?';
        i += length;
    }
    return out;
}

CairoCanvas::CairoCanvas(cairo_t* cr)
    : m_cr(cr)
{
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(m_cr, 1.0);
}

CairoCanvas::~CairoCanvas()
{
    while (m_depth > 0)
        restore();
}

void CairoCanvas::fill(const RECT& r, Rgb colour)
{
    // Right and bottom are exclusive. Cairo would fill a rectangle of negative width too, so
    // inverted ones are dropped here; frame and bevel rely on this for their strips.
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    set_colour(m_cr, colour);
    cairo_rectangle(m_cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_fill(m_cr);
}

void CairoCanvas::frame(const RECT& r, Rgb colour, int width)
{
    // Ring i lies i pixels inside r, so a thicker border grows inwards and stays within the
    // rectangle.
    for (int i = 0; i < width; ++i) {
        const RECT in { r.left + i, r.top + i, r.right - i, r.bottom - i };
        fill({ in.left, in.top, in.right, in.top + 1 }, colour);
        fill({ in.left, in.bottom - 1, in.right, in.bottom }, colour);
        fill({ in.left, in.top, in.left + 1, in.bottom }, colour);
        fill({ in.right - 1, in.top, in.right, in.bottom }, colour);
    }
}

void CairoCanvas::line(int x0, int y0, int x1, int y1, Rgb colour)
{
    set_colour(m_cr, colour);
    // Cairo's whole coordinates lie between pixels; the half moves the line to pixel centres, so
    // that a width of 1 covers one row or column instead of straddling two.
    cairo_move_to(m_cr, x0 + 0.5, y0 + 0.5);
    cairo_line_to(m_cr, x1 + 0.5, y1 + 0.5);
    cairo_stroke(m_cr);
}

void CairoCanvas::polygon(const std::vector<POINT>& points, Rgb colour)
{
    if (points.size() < 3)
        return;
    set_colour(m_cr, colour);
    cairo_move_to(m_cr, points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i)
        cairo_line_to(m_cr, points[i].x, points[i].y);
    cairo_close_path(m_cr);
    cairo_fill(m_cr);
}

void CairoCanvas::bevel(const RECT& r, Rgb light, Rgb dark, int width)
{
    for (int i = 0; i < width; ++i) {
        // The light strips stop one pixel short, which leaves the top right and bottom left
        // corners of each ring to the dark colour.
        fill({ r.left + i, r.top + i, r.right - i - 1, r.top + i + 1 }, light);
        fill({ r.left + i, r.top + i, r.left + i + 1, r.bottom - i - 1 }, light);
        fill({ r.left + i, r.bottom - i - 1, r.right - i, r.bottom - i }, dark);
        fill({ r.right - i - 1, r.top + i, r.right - i, r.bottom - i }, dark);
    }
}

void CairoCanvas::text(const RECT& r, std::string_view text, Rgb colour, const TextStyle& style)
{
    if (text.empty())
        return;
    Layout layout(m_cr, text, style, r.right - r.left);
    const POINT size = layout.size();
    int x = r.left;
    // Text wider than the rectangle gets a start left of it when centred: 60 pixels in 40 begin 10
    // to the left, and the clip below cuts both ends. Wrapped text is aligned by pango within the
    // layout's width.
    if (!style.wrap) {
        if (style.align == Align::Center)
            x = r.left + ((r.right - r.left) - size.x) / 2;
        else if (style.align == Align::Right)
            x = r.right - size.x;
    }
    const int y = style.middle ? r.top + ((r.bottom - r.top) - size.y) / 2 : r.top;
    cairo_save(m_cr);
    cairo_rectangle(m_cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_clip(m_cr);
    set_colour(m_cr, colour);
    cairo_move_to(m_cr, x, y);
    pango_cairo_show_layout(m_cr, layout.layout);
    cairo_restore(m_cr);
}

POINT CairoCanvas::text_size(std::string_view text, const TextStyle& style, int wrap_width)
{
    TextStyle measured = style;
    // The wrap width decides, whatever the style says; zero measures the text unwrapped.
    measured.wrap = wrap_width > 0;
    return Layout(m_cr, text, measured, wrap_width).size();
}

void CairoCanvas::push(int dx, int dy, const RECT& clip)
{
    cairo_save(m_cr);
    // The shift comes before the clip, so clip is given in the new coordinates. Nested pushes add
    // their shifts and intersect their clips.
    cairo_translate(m_cr, dx, dy);
    cairo_rectangle(m_cr, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    cairo_clip(m_cr);
    ++m_depth;
}

void CairoCanvas::restore()
{
    // A surplus call must not pop a state saved by the owner of the cairo_t.
    if (m_depth == 0)
        return;
    cairo_restore(m_cr);
    --m_depth;
}

Image::Image(int width, int height)
    : m_surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width > 0 ? width : 1, height > 0 ? height : 1))
    , m_width(width > 0 ? width : 1)
    , m_height(height > 0 ? height : 1)
{
}

Image::~Image()
{
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

Image::Image(Image&& other) noexcept
    : m_surface(std::exchange(other.m_surface, nullptr))
    , m_width(other.m_width)
    , m_height(other.m_height)
{
}

Image& Image::operator=(Image&& other) noexcept
{
    // Without this test, moving an image onto itself would destroy the surface it then keeps.
    if (this != &other) {
        if (m_surface)
            cairo_surface_destroy(m_surface);
        m_surface = std::exchange(other.m_surface, nullptr);
        m_width = other.m_width;
        m_height = other.m_height;
    }
    return *this;
}

Rgb Image::pixel(int x, int y) const
{
    if (!m_surface || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return {};
    // Cairo may hold back drawing; the flush makes the bytes current before they are read
    // directly.
    cairo_surface_flush(m_surface);
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    const int stride = cairo_image_surface_get_stride(m_surface);
    // The stride is in bytes and may be more than four per pixel of width, so the row is found in
    // bytes and the column in 32-bit pixels.
    const auto* p = reinterpret_cast<const std::uint32_t*>(data + y * stride) + x;
    return { static_cast<std::uint8_t>((*p >> 16) & 0xFF), static_cast<std::uint8_t>((*p >> 8) & 0xFF), static_cast<std::uint8_t>(*p & 0xFF) };
}

bool Image::save_png(const std::string& path) const
{
    if (!m_surface)
        return false;
    cairo_surface_flush(m_surface);
    return cairo_surface_write_to_png(m_surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

std::optional<Image> Image::load_png(const std::string& path)
{
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    // Cairo reports a failed load through the status of a surface object, which has to be released
    // all the same.
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(png);
        return std::nullopt;
    }
    // Painting onto a fresh image brings PNGs of other pixel formats into the RGB24 layout that
    // pixel() reads; transparent parts come out over black.
    Image image(cairo_image_surface_get_width(png), cairo_image_surface_get_height(png));
    cairo_t* cr = cairo_create(image.surface());
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(png);
    return image;
}

} // namespace gdi
