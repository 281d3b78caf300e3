// An in-memory disk and user for sort runs.
#pragma once

#include <sorter/sort_run.h>

#include <text/ascii.h>

#include <map>
#include <string>
#include <vector>

namespace sorter::testing {

// Ends in a backslash because file names are appended to it directly.
inline constexpr const char* kTemp = "c:\\tmp\\";

// Paths are matched without regard to case by lowering each one before it reaches the map. Tests
// fill files and answers beforehand and read told, asked and pumps afterwards.
class FakePort : public SortPort {
public:
    std::map<std::string, std::string> files; // path in lower case -> bytes
    std::vector<std::string> told;
    std::vector<std::string> asked;
    std::vector<std::optional<SortAnswer>> answers;
    int pumps { 0 };
    bool fail_writes { false };
    bool fail_create { false };

    ReadResult read_file(const std::string& path, std::size_t max) override
    {
        auto it = files.find(text::to_lower(path));
        if (it == files.end())
            return { ReadFailure::CannotOpen, {} };
        // A file of exactly max bytes is still read.
        if (it->second.size() > max)
            return { ReadFailure::TooLarge, {} };
        return { ReadFailure::None, it->second };
    }
    bool create(const std::string& path) override
    {
        if (fail_create)
            return false;
        m_open = text::to_lower(path);
        // Creating a path that exists empties it, so bytes of an older file cannot survive in
        // front of new ones.
        files[m_open].clear();
        return true;
    }
    bool write(std::string_view bytes) override
    {
        if (fail_writes)
            return false;
        // Appends to the path of the last successful create; close() does not reset it.
        files[m_open] += bytes;
        return true;
    }
    bool close() override { return true; }
    void remove(const std::string& path) override { files.erase(text::to_lower(path)); }
    std::vector<std::string> files_in(const std::string& directory) override
    {
        std::vector<std::string> names;
        const std::string dir = text::to_lower(directory);
        // The directory needs its trailing backslash: without it the separator itself is found and
        // the file is left out. Files in subdirectories are left out the same way. Names come in
        // map order, sorted.
        for (const auto& [path, bytes] : files)
            if (path.starts_with(dir) && path.find('\\', dir.size()) == std::string::npos)
                names.push_back(path.substr(dir.size()));
        return names;
    }
    void tell(const std::string& text, Box) override { told.push_back(text); }
    std::optional<SortAnswer> ask(const std::string& line) override
    {
        asked.push_back(line);
        // Once the queued answers are used up, further questions get the same nullopt as one
        // queued on purpose.
        if (answers.empty())
            return std::nullopt;
        auto answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    void pump() override { ++pumps; }

    std::string file(const std::string& path) const
    {
        auto it = files.find(text::to_lower(path));
        // The marker keeps an absent file apart from an empty one.
        return it == files.end() ? std::string("<missing>") : it->second;
    }
    bool has(const std::string& path) const { return files.count(text::to_lower(path)) != 0; }

private:
    std::string m_open;
};

inline SortSettings temp_settings()
{
    SortSettings settings;
    settings.temp_directory = kTemp;
    return settings;
}

// Lowered so that expected paths can be written in one case.
inline std::vector<std::string> paths(const std::vector<JobItem>& items)
{
    std::vector<std::string> out;
    for (const auto& item : items)
        out.push_back(text::to_lower(item.path));
    return out;
}

} // namespace sorter::testing
