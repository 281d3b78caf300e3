// The engine library on the real platform layers in a private directory,
// with a display driver that keeps every form request it answers.
#pragma once

#include "frame/engine.h"

#include <desktop/desktop.h>
#include <vmengine.h>
#include <win/display.h>
#include <win/dos.h>

#include <engine_test/engine_on_desktop.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

namespace repair_test {

class RecordingDriver final : public win::HeadlessDriver {
public:
    RecordingDriver(std::vector<win::FormRequest>& forms, std::vector<int>& states)
        : m_forms(forms)
        , m_states(states)
    {
    }
    // Keeps the request and the engine's state code while the form is up.
    win::FormAnswer show_form(const win::FormRequest& request) override
    {
        m_forms.push_back(request);
        m_states.push_back(VMEGETUPDATEINFO(nullptr));
        return HeadlessDriver::show_form(request);
    }

private:
    std::vector<win::FormRequest>& m_forms;
    std::vector<int>& m_states;
};

class EngineOnDisk : public engine_test::EngineOnDesktop {
protected:
    EngineOnDisk()
        : EngineOnDesktop("vme-repair-")
    {
    }

    void SetUp() override
    {
        open_desktop();
        map_drive_c();
        win::set_display_driver(std::make_unique<RecordingDriver>(m_forms, m_states));
        win::set_answer_script(std::nullopt);
        win::clear_shown_events();
        load_engine();
        VMEINITVARIABLES();
        VMEINTERACTLEVEL(0);
        VMESETDECLOGDECODES(2);
        VMESETDECLOGDECODES(0);
    }

    void TearDown() override
    {
        win::set_answer_script(std::nullopt);
        win::set_display_driver(std::make_unique<win::HeadlessDriver>());
        EngineOnDesktop::TearDown();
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

    static std::vector<std::string> box_texts()
    {
        std::vector<std::string> texts;
        for (const auto& e : win::shown_events())
            if (e.kind == win::ShownEvent::Kind::MessageBox)
                texts.push_back(e.text);
        return texts;
    }

    static bool shown(const std::string& text)
    {
        for (const auto& t : box_texts())
            if (t.find(text) != std::string::npos)
                return true;
        return false;
    }

    // The value a form showed in a field when it was asked.
    static std::string field(const win::FormRequest& form, const std::string& name)
    {
        for (const auto& [key, value] : form.fields)
            if (key == name)
                return value;
        return "?";
    }

    std::vector<win::FormRequest> m_forms;
    std::vector<int> m_states; // VMEGETUPDATEINFO as each form was shown
};

inline std::string pattern_bytes(std::size_t n, unsigned seed = 1)
{
    std::string data(n, '\0');
    std::uint32_t x = seed * 2654435761u + 12345u;
    for (auto& c : data) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 16);
    }
    return data;
}

inline std::int32_t sum_r(const std::string& data)
{
    std::uint32_t sum = 0;
    for (unsigned char c : data)
        sum = ((sum >> 1) + ((sum & 1) << 15) + c) & 0xFFFF;
    return static_cast<std::int32_t>(sum);
}

} // namespace repair_test
