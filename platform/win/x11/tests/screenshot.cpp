// Writes what the X display shows into a PNG: the screen, one window, or
// an area of the screen:
//     x_screenshot OUT.png [WINDOW_ID | X Y WIDTH HEIGHT]
#include <cairo-xlib.h>
#include <cairo.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

// Wraps the chosen X window in a cairo surface, paints it into an image of the wanted size and has
// cairo write that as the PNG. It returns 2 for wrong arguments and 1 when the display, the window
// or the output file fails.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: x_screenshot OUT.png [WINDOW_ID | X Y WIDTH HEIGHT]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x_screenshot: cannot open the display\n");
        return 1;
    }
    const bool area = argc == 6;
    // Base 0 accepts both decimal ids and hexadecimal ones with 0x.
    const Window window = (argc > 2 && !area) ? static_cast<Window>(std::strtoul(argv[2], nullptr, 0)) : DefaultRootWindow(display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) {
        std::fprintf(stderr, "x_screenshot: no window %s\n", argv[2]);
        return 1;
    }
    int x = 0, y = 0, width = attributes.width, height = attributes.height;
    if (area) {
        x = std::atoi(argv[2]);
        y = std::atoi(argv[3]);
        width = std::atoi(argv[4]);
        height = std::atoi(argv[5]);
        if (width <= 0 || height <= 0) {
            std::fprintf(stderr, "x_screenshot: an empty area\n");
            return 2;
        }
    }
    cairo_surface_t* source = cairo_xlib_surface_create(display, window, attributes.visual, attributes.width, attributes.height);
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(image);
    // The negative offset brings the area's corner to the image's origin: with X 100 and Y 50,
    // pixel (100, 50) lands at (0, 0). Parts of the area beyond the window stay black.
    cairo_set_source_surface(cr, source, -x, -y);
    cairo_paint(cr);
    cairo_destroy(cr);
    const bool written = cairo_surface_write_to_png(image, argv[1]) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(image);
    cairo_surface_destroy(source);
    XCloseDisplay(display);
    if (!written)
        std::fprintf(stderr, "x_screenshot: cannot write %s\n", argv[1]);
    return written ? 0 : 1;
}
