// The descriptive text form and the report viewer of the engine, answered
// by the headless display's answer script.
#include "frame/engine.h"

#include <desktop/desktop.h>
#include <vmengine.h>
#include <win/display.h>

#include <engine_test/engine_on_desktop.h>
#include <test_support/files.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace vme;

using test_support::read_file;

// Runs the engine's own calls on a test desktop, with forms answered by a script. SetUp drops the
// script and the shown events so that nothing carries over from another test, and TearDown drops
// the script again before the base class cleans up.
class EncodeForms : public engine_test::EngineOnDesktop {
protected:
    EncodeForms()
        : EngineOnDesktop("vme-encode-forms-")
    {
    }

    void SetUp() override
    {
        open_desktop();
        load_engine();
        VMEINITVARIABLES();
        // The engine keeps its settings in an ini file of the test, the same one ini() reads back.
        engine().frame.ini_path = dos("velmora.ini");
        win::set_answer_script(std::nullopt);
        win::clear_shown_events();
    }

    void TearDown() override
    {
        win::set_answer_script(std::nullopt);
        EngineOnDesktop::TearDown();
    }

    static void answers(const std::string& text)
    {
        // A script that does not parse fails the test with the parser's message; the assertion
        // leaves just this helper, and the old script stays set.
        std::string error;
        auto script = win::AnswerScript::parse(text, &error);
        ASSERT_TRUE(script) << error;
        win::set_answer_script(*script);
    }

    std::string ini(const std::string& key) const
    {
        return engine().platform().profile_string("Velmora", key, "", engine().frame.ini_path);
    }

    const win::ShownEvent* shown_form(const std::string& name) const
    {
        for (const auto& event : win::shown_events())
            if (event.kind == win::ShownEvent::Kind::Form && event.text == name)
                return &event;
        return nullptr;
    }
};

TEST_F(EncodeForms, ReportViewerShowsTheReportAndDeletesItAsTicked)
{
    struct Case {
        const char* script;
        bool deleted;
        std::string remembered;
    };
    // The row without a script runs first, before a DeleteRPT value of 0 has been stored. The
    // second unticks the box, so the file stays and 0 is remembered.
    const std::vector<Case> cases = {
        { "", true, "1" },
        { "form name=\"TVIEW_RPT\" answer=OK field.DeleteAfterView=\"0\"", false, "0" },
    };
    for (const auto& c : cases) {
        win::clear_shown_events();
        if (*c.script)
            answers(c.script);
        std::ofstream(m_dir / "vm_e_001.rpt", std::ios::binary) << "Velmora 2.7.3 Encode Report File:\r\nline two\r\n";
        // Option 0 is neither 1 nor 2, so the report opens in the viewer window and not in an
        // outside program.
        VMEVIEWEROPTION(0);
        VMEVIEWNOW(dos("vm_e_001.rpt").c_str());
        const auto* form = shown_form("TVIEW_RPT");
        ASSERT_NE(form, nullptr) << c.script;
        EXPECT_EQ(form->caption, "Velmora - Report File Viewer");
        EXPECT_EQ(std::filesystem::exists(m_dir / "vm_e_001.rpt"), !c.deleted) << c.script;
        EXPECT_EQ(ini("DeleteRPT"), c.remembered) << c.script;
    }
}

TEST_F(EncodeForms, DescriptiveTextGoesBeforeTheFirstFile)
{
    struct Case {
        const char* script;
        bool written;
    };
    const std::vector<Case> cases = {
        { "form name=\"TDESC_TEXT\" answer=OK field.id_DescText=\"Hello there.\"", true },
        { "form name=\"TDESC_TEXT\" answer=Cancel field.id_DescText=\"Hello there.\"", false },
    };
    for (const auto& c : cases) {
        answers(c.script);
        // The output of the row before is removed so that the job meets no existing file.
        std::filesystem::remove(m_dir / "data.uue");
        std::ofstream(m_dir / "data.bin", std::ios::binary) << "abc";
        VMESETENCDESCRIPTION(1);
        VMESETENCFILETYPE(2);
        ASSERT_EQ(VMEENCODEFILE(0, dos("data.bin").c_str()), 0);
        const std::string text = read_file(m_dir / "data.uue");
        // A match at position 0 means that the text, an empty line and the section line open the
        // file in that order. File type 2 ends lines with a bare LF.
        EXPECT_EQ(text.rfind("Hello there.\n\nsection 1/1", 0) == 0, c.written) << text;
        // After Cancel the text must be absent from the whole output, while the encode itself
        // still succeeds.
        EXPECT_EQ(text.find("Hello") != std::string::npos, c.written);
        const auto* form = shown_form("TDESC_TEXT");
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->caption, "Descriptive Text will be added to first Encoded file...");
    }
}

} // namespace
