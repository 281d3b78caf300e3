// Messages and small text helpers shared by the parts of the encode job.
#pragma once

#include "encode/encode_host.h"

#include <text/ascii.h>

#include <string>
#include <string_view>

namespace vme::encode::job_text {

// Quotation marks inside the name are kept as they are, so this is for display text.
inline std::string quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

inline Message warning(std::string text, int level)
{
    Message m;
    m.text = std::move(text);
    // One icon value sets both picture and beep, so sound and box agree.
    m.style = mb_icon_exclamation;
    m.beep = mb_icon_exclamation;
    m.level = level;
    return m;
}

inline Message error_box(std::string text, int level)
{
    Message m;
    m.text = std::move(text);
    m.style = mb_icon_stop;
    m.beep = mb_icon_stop;
    m.level = level;
    return m;
}

inline Message fatal(std::string text)
{
    // Level 2 is fixed here, so callers of a fatal box cannot choose it.
    Message m = error_box(std::move(text), 2);
    m.caption = "Velmora Fatal Error";
    return m;
}

inline const std::string& dashes()
{
    // Built once and returned by reference, which stays valid between calls.
    static const std::string line(33, '-');
    return line;
}

} // namespace vme::encode::job_text
