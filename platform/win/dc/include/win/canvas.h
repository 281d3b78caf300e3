// What a window paints on: the colours of the system's scheme, text styles,
// and the canvas interface. Windows of the user layer that draw themselves
// get a Canvas with WM_PAINT (lParam a token of it, win::pointer_from<Canvas>),
// its origin at the window's client area and clipped to it. Only a driver
// that draws makes one, so a program that paints links no drawing library.
#pragma once

#include <win/types.h>

#include <cstdint>
#include <string_view>
#include <vector>

typedef struct _cairo cairo_t;

namespace gdi {

struct Rgb {
    std::uint8_t r { 0 };
    std::uint8_t g { 0 };
    std::uint8_t b { 0 };
    bool operator==(const Rgb&) const = default;
};

// The colours of the system's default scheme.
namespace colors {
inline constexpr Rgb black { 0, 0, 0 };
inline constexpr Rgb white { 255, 255, 255 };
inline constexpr Rgb face { 192, 192, 192 };   // button face, dialog background
inline constexpr Rgb shadow { 128, 128, 128 }; // button shadow, grayed text
inline constexpr Rgb active_caption { 0, 0, 128 };
inline constexpr Rgb highlight { 0, 0, 128 };  // selected items
inline constexpr Rgb desktop { 0, 128, 128 };
inline constexpr Rgb gauge_bar { 0, 0, 255 };
} // namespace colors

enum class Align { Left, Center, Right };

// The width of a vertical scroll bar, and of a combo box's arrow.
inline constexpr int kScrollWidth = 16;

struct TextStyle {
    Align align { Align::Left };
    bool middle { true };     // centred vertically in the rectangle (else from the top)
    bool mnemonic { true };   // '&' underlines the next character ("&&" is one '&')
    bool bold { true };       // the system font is bold
    bool wrap { false };      // breaks lines at the rectangle's width
};

// A device context: integer pixel coordinates, origin top left.
class Canvas {
public:
    virtual ~Canvas() = default;

    virtual void fill(const RECT& r, Rgb colour) = 0;
    // A rectangle outline `width` pixels wide, inside r.
    virtual void frame(const RECT& r, Rgb colour, int width = 1) = 0;
    virtual void line(int x0, int y0, int x1, int y1, Rgb colour) = 0;
    virtual void polygon(const std::vector<POINT>& points, Rgb colour) = 0;
    // A bevel: light on the top and left edges, dark on the bottom and right.
    virtual void bevel(const RECT& r, Rgb light, Rgb dark, int width = 1) = 0;
    virtual void text(const RECT& r, std::string_view text, Rgb colour, const TextStyle& style = {}) = 0;
    // The size the text takes on one line (without '&' when style.mnemonic),
    // or broken into lines at wrap_width when that is not 0.
    virtual POINT text_size(std::string_view text, const TextStyle& style = {}, int wrap_width = 0) = 0;

    // Saves the state, moves the origin by (dx, dy) and clips to the
    // rectangle (in the new coordinates); restore() undoes both.
    virtual void push(int dx, int dy, const RECT& clip) = 0;
    virtual void restore() = 0;

    // The drawing library's own context, for drawing beyond these calls.
    virtual cairo_t* cairo() const = 0;
};

} // namespace gdi
