// The background bitmap and the progress bar.
#include <install/installer_drawing.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace install {

namespace {

// Draws the black to blue background once into an image, copies that image to a canvas when asked,
// and paints the progress bar from two counters. The caller keeps the image between paints;
// nothing is stored here.
constexpr int kSteps = 64;
constexpr gdi::Rgb kBarGrey { 192, 192, 192 };
constexpr gdi::Rgb kBarText { 128, 128, 128 };
constexpr gdi::Rgb kBarBlue { 0, 0, 255 };

// Computes in double and rounds halves up: for a height of 480, step 1 is 7.5 and becomes 8.
int rounded_step(int size, int i) { return static_cast<int>(std::lround(static_cast<double>(size) * i / kSteps)); }

} // namespace

gdi::Image build_background(int width, int height)
{
    gdi::Image image(width, height);
    cairo_t* cr = cairo_create(image.surface());
    {
        // The inner scope ends the canvas before cairo_destroy releases the context it draws on.
        gdi::CairoCanvas canvas(cr);
        canvas.fill({ 0, 0, width, height }, gdi::colors::black);
        for (int i = 0; i < kSteps; ++i) {
            // Rectangles shrink towards the top left and each covers part of the one before, so
            // the order matters. At 640 by 480 the last is 10 by 7 with blue 252; 4 * i stays
            // within a byte for 64 steps.
            const RECT r { 0, 0, width - rounded_step(width, i), height - rounded_step(height, i) };
            canvas.fill(r, { 0, 0, static_cast<std::uint8_t>(4 * i) });
        }
    }
    cairo_destroy(cr);
    cairo_surface_flush(image.surface());
    return image;
}

void paint_background(gdi::Canvas& canvas, const gdi::Image& background)
{
    cairo_t* cr = canvas.cairo();
    cairo_save(cr);
    cairo_set_source_surface(cr, background.surface(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

// The division rounds down, so 2 of 3 gives 66 and 100 appears only when done reaches total. A
// total of 0 or less gives 0 and avoids dividing by it.
int progress_percent(long done, long total)
{
    if (total <= 0)
        return 0;
    const long clamped = std::clamp(done, 0L, total);
    return static_cast<int>(clamped * 100 / total);
}

void paint_progress(gdi::Canvas& canvas, const RECT& frame, long done, long total)
{
    canvas.fill(frame, kBarGrey);
    const int percent = progress_percent(done, total);
    gdi::TextStyle style;
    style.align = gdi::Align::Center;
    style.mnemonic = false;
    canvas.text(frame, std::to_string(percent) + "%", kBarText, style);
    if (total <= 0)
        return;
    const long width = frame.right - frame.left;
    // Taken from the counters and not from the rounded percentage: 1 of 3 on a width of 300 gives
    // 100, not 99.
    const long bar = width * std::clamp(done, 0L, total) / total;
    if (bar <= 0)
        return;
    // The mask pen: each channel of what is there ANDed with the pen's.
    // With channels of 0 or 255 that is a multiplication.
    cairo_t* cr = canvas.cairo();
    cairo_save(cr);
    // The bar goes over the finished text. Multiplying by blue turns the grey 192 into blue 192
    // and the text's 128 into blue 128, so the figure stays readable under the bar.
    cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
    cairo_set_source_rgb(cr, kBarBlue.r / 255.0, kBarBlue.g / 255.0, kBarBlue.b / 255.0);
    cairo_rectangle(cr, frame.left, frame.top, static_cast<double>(bar), frame.bottom - frame.top);
    cairo_fill(cr);
    cairo_restore(cr);
}

} // namespace install
