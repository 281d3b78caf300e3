// A desktop with the test body as its task, and a log of fired events.
#pragma once

#include <vcl/testing.h>
#include <vcl/vcl.h>

#include <desktop/desktop.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vcl_test {

class DesktopTest : public ::testing::Test {
protected:
    DesktopTest()
    {
        win::set_answer_script(std::nullopt);
        win::clear_shown_events();
    }

    // Appends `text` to the log when the event fires.
    vcl::TNotifyEvent logs(std::string text)
    {
        return [this, text](vcl::TObject&) { log.push_back(text); };
    }

    static win::AnswerScript script(const std::string& text)
    {
        std::string error;
        auto parsed = win::AnswerScript::parse(text, &error);
        EXPECT_TRUE(parsed) << error;
        return parsed ? *parsed : win::AnswerScript {};
    }

    desktop::Desktop desk;
    desktop::AdoptedTask host { desk, "HOST" };
    std::vector<std::string> log;
};

} // namespace vcl_test
