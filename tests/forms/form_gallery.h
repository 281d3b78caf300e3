// Every form of the suite shown once on a desktop without a display, each
// captured as an image with the place and text of every control in it.
#pragma once

#include <win/gdi.h>

#include <string>
#include <vector>

namespace form_gallery {

struct ControlShot {
    std::string class_name;
    std::string text;
    bool visible { false };
    bool enabled { true };
    RECT rect;          // in the form's image
    RECT parent_client; // the parent's client area, in the form's image
};

struct FormShot {
    std::string name; // the form's class name, as the answer script knows it
    std::string caption;
    gdi::Image image;
    std::vector<ControlShot> controls;
};

// Makes a desktop, shows every form and returns what was shown.
std::vector<FormShot> capture_every_form();

} // namespace form_gallery
