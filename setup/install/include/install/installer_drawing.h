// The installer's drawing: the blue background bitmap of the main window
// and the progress bar of the copy. Both draw through the drawing layer
// (win/gdi.h), so they look the same on a display, in a rendered picture
// and in the tests.
#pragma once

#include <win/gdi.h>

namespace install {

// A bitmap the size of the screen: black, then 64 rectangles from the
// top-left corner, each smaller than the last by 1/64 of the width and the
// height (rounded), in blue of intensity 4 * i for i = 0 to 63.
gdi::Image build_background(int width, int height);

// Copies the bitmap to the canvas at (0, 0).
void paint_background(gdi::Canvas& canvas, const gdi::Image& background);

// The progress bar in `frame`: light grey with "n%" centred in dark grey
// (n = files done / total * 100, truncated; "0%" while total <= 0), and
// over it a blue rectangle as wide as that share of the frame, drawn with
// the mask pen mode (each colour channel ANDed with the blue).
void paint_progress(gdi::Canvas& canvas, const RECT& frame, long done, long total);
int progress_percent(long done, long total);

} // namespace install
