// A desktop with a private C: drive, one adopted task and a helper that
// sets the answer script.
#pragma once

#include <desktop/desktop.h>
#include <win/display.h>
#include <win/dos.h>

#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <stdlib.h>

class DialogsTest : public ::testing::Test {
protected:
    DialogsTest()
    {
        std::filesystem::create_directories(m_root / "velmora" / "sub");
        std::filesystem::create_directories(m_root / "temp");
        m_task = std::make_unique<desktop::AdoptedTask>(m_desktop, "VELMORA");
        kernel::drives().set_drive('C', m_root);
        EXPECT_EQ(ChDir("C:\\VELMORA"), 0);
        win::clear_shown_events();
    }
    ~DialogsTest() override
    {
        win::set_answer_script(std::nullopt);
        m_task.reset();
    }

    // Sets the answer script; backslashes in it are DOS paths, not escapes.
    void answers(const std::string& text)
    {
        std::string escaped;
        for (char c : text) {
            if (c == '\\')
                escaped += '\\';
            escaped += c;
        }
        std::string error;
        auto script = win::AnswerScript::parse(escaped, &error);
        ASSERT_TRUE(script) << error;
        win::set_answer_script(std::move(script));
    }

    // The texts of the message boxes shown so far.
    static std::vector<std::string> boxes()
    {
        std::vector<std::string> texts;
        for (const auto& e : win::shown_events())
            if (e.kind == win::ShownEvent::Kind::MessageBox)
                texts.push_back(e.text);
        return texts;
    }

    const std::filesystem::path& root() const { return m_root; }

private:
    test_support::TempDir m_temp { "velmora-dialogs-" };
    std::filesystem::path m_root { m_temp.path() };
    desktop::Desktop m_desktop;
    std::unique_ptr<desktop::AdoptedTask> m_task;
};
