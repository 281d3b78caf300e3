// What a control's text is drawn with: a font's face, size, weight and colour.
#pragma once

#include <win/dc.h>

#include <string>

namespace vcl {

struct TFont {
    std::string Name { "System" };
    int Size { 10 };   // points
    bool Bold { false };
    COLORREF Color { RGB(0, 0, 0) };
    bool operator==(const TFont&) const = default;
};

} // namespace vcl
