// Places a new control of a form: made on its parent, at its bounds, with
// its caption (none where caption is null).
#pragma once

#include <vcl/classes.h>
#include <vcl/controls.h>

#include <utility>

namespace velmora {

template <class T, class... Args>
T& at(vcl::TWinControl& parent, const char* name, int x, int y, int w, int h, const char* caption, Args&&... args)
{
    T& c = vcl::Make<T>(parent, name, std::forward<Args>(args)...);
    c.SetBounds(x, y, w, h);
    if (caption)
        c.SetCaption(caption);
    return c;
}

} // namespace velmora
