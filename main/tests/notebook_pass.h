// The notebook's saving pass over a temporary velmora.ini, for the tests
// of single pages: the boxes it shows are recorded and answered in turn.
#pragma once

#include "recording_engine.h"

#include <velmora/configuration.h>

#include <win/messages.h>

#include <deque>
#include <string>
#include <vector>

namespace velmora::testing {

using Keys = IniKeys;

struct NotebookPass {
    TempSettings temp;
    RecordingEngine engine;
    std::vector<TellUser> told;
    std::deque<int> answers; // the boxes' answers in turn; IDNO when none is left
    int applied { 0 };

    SettingsFile file() const { return temp.file(); }

    // A pass context whose boxes are recorded and answered.
    PassContext context(SettingsChanges& changes, const SettingsFile& ini)
    {
        return { ini, engine, changes, [this](const TellUser& message) {
                    told.push_back(message);
                    if (answers.empty())
                        return IDNO;
                    const int answer = answers.front();
                    answers.pop_front();
                    return answer;
                } };
    }

    // OK with one page shown at its place in the notebook.
    SaveOutcome ok(int page, PageSave save)
    {
        std::vector<PageSave> pages(kNotebookPages);
        pages[static_cast<std::size_t>(page)] = std::move(save);
        SettingsChanges changes;
        const SettingsFile ini = file();
        PassContext pass = context(changes, ini);
        return save_notebook(pages, page, pass, [this] { ++applied; });
    }

    void expect_keys(const Keys& keys) const { expect_ini_keys(file(), keys); }

    // A refused OK: one message with its text and caption, ApplyConfiguration
    // not run, the file byte for byte as it was.
    void expect_refused(const SaveOutcome& outcome, const std::string& before, const std::string& text, const std::string& caption) const
    {
        EXPECT_EQ(outcome.result, SaveResult::Refused);
        EXPECT_EQ(applied, 0);
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.back().text, text);
        EXPECT_EQ(told.back().caption, caption);
        EXPECT_EQ(temp.read(), before);
    }
};

} // namespace velmora::testing
