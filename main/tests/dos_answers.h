// Sets the desktop's answer script from a text whose backslashes are DOS
// paths, not escapes.
#pragma once

#include <win/display.h>

#include <gtest/gtest.h>

#include <string>

namespace velmora::testing {

inline void set_dos_answers(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        if (c == '\\')
            escaped += '\\';
        escaped += c;
    }
    std::string error;
    auto script = win::AnswerScript::parse(escaped, &error);
    if (!script)
        ADD_FAILURE() << error;
    win::set_answer_script(std::move(script));
}

} // namespace velmora::testing
