// What the setup programs' tests share: answer scripts, the boxes shown,
// the private directories a run made.
#pragma once

#include <win/display.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace setup_test {

inline win::AnswerScript script_of(const std::string& text)
{
    std::string error;
    auto script = win::AnswerScript::parse(text, &error);
    EXPECT_TRUE(script) << error;
    return script ? *script : win::AnswerScript {};
}

// The texts of the message boxes shown since the record was cleared.
inline std::vector<std::string> box_texts()
{
    std::vector<std::string> texts;
    for (const auto& e : win::shown_events())
        if (e.kind == win::ShownEvent::Kind::MessageBox)
            texts.push_back(e.text);
    return texts;
}

// The CR LF lines of a text (a last line without CR LF is left out).
inline std::vector<std::string> crlf_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

inline bool has_line(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The entries of `temp` whose names start with `prefix`.
inline std::vector<std::filesystem::path> private_dirs(const std::filesystem::path& temp, std::string_view prefix)
{
    std::vector<std::filesystem::path> dirs;
    for (const auto& entry : std::filesystem::directory_iterator(temp))
        if (entry.path().filename().string().starts_with(prefix))
            dirs.push_back(entry.path());
    return dirs;
}

} // namespace setup_test
