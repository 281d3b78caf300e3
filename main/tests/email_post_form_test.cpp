// The destinations form's address buttons: the daemon's selection hands
// its addresses back into the field of the button pressed; the form waits
// for that and answers again once the selection is gone, with or without
// its notice; a daemon that cannot be started is said.
#include "email_post_form.h"
#include "main_window_fixture.h"

#include <desktop/desktop.h>
#include <vmehook.h>
#include <vmengine.h>
#include <win/display.h>
#include <win/module.h>
#include <win/ticks.h>
#include <win/user.h>

#include <test_support/files.h>

#include <gtest/gtest.h>

#include <cstring>

namespace velmora::testing {
namespace {

class RecordingDriver final : public win::HeadlessDriver {
public:
    std::vector<win::FormRequest> requests;
    win::FormAnswer show_form(const win::FormRequest& request) override
    {
        requests.push_back(request);
        return HeadlessDriver::show_form(request);
    }
};

// A daemon that shows its selection and hands two addresses back.
int PickingDaemon(HINSTANCE, HINSTANCE, LPSTR command_line, int)
{
    if (std::strncmp(command_line, "2 ", 2) != 0)
        return 1;
    const HWND selection = CreateWindow("STATIC", "Select Address", WS_OVERLAPPED, 0, 0, 100, 100, 0, 0, 0, nullptr);
    REGISTEREPDHANDLE(2, static_cast<std::uint16_t>(selection));
    // The person takes a while to choose; the main program runs meanwhile.
    const DWORD start = GetTickCount();
    MSG msg;
    while (GetTickCount() - start < 300)
        PeekMessage(&msg, 0, 0, 0, PM_REMOVE);
    char path[256] = {};
    HANDLEPASSTHRUDATA(0, path);
    SAVERCPDATA(15, path, "ann@example.org,bob@example.org");
    UNREGISTEREPDHANDLE(2);
    DestroyWindow(selection);
    return 0;
}

// A daemon that ends before it shows anything (a settings file it cannot use).
int QuietDaemon(HINSTANCE, HINSTANCE, LPSTR, int) { return 2; }

class EMailPostForm : public MainWindowTest {
protected:
    EMailPostForm()
    {
        auto driver = std::make_unique<RecordingDriver>();
        m_driver = driver.get();
        win::set_display_driver(std::move(driver));
        m_temp.write("[Velmora]\r\nInteractiveMode=2\r\n");
        test_support::write_file(m_temp.directory() / "k0000001.dat", "begin 644 data.bin\r\n`\r\nend\r\n");
        EMailPostData job {};
        job.flag = 1;
        job.parts = 1;
        const std::string path = m_temp.dos_directory() + "k0000001";
        std::strncpy(job.path, path.c_str(), sizeof job.path - 1);
        std::strncpy(job.subject, "data.bin", sizeof job.subject - 1);
        VMESETEMAILPOSTDATA(&job);
    }
    // Presses the button of `button`, then cancels the form; the fields as
    // the form showed them for its last answer.
    win::FormRequest press(const std::string& button)
    {
        std::string error;
        auto script = win::AnswerScript::parse("form name=TEMailPostToForm answer=" + button
                + " field.EMailToInfo=typed@example.org field.EMailBCCInfo=bcc@example.org\n"
                  "form name=TEMailPostToForm answer=Cancel\n",
            &error);
        EXPECT_TRUE(script) << error;
        win::set_answer_script(std::move(script));
        EXPECT_EQ(OpenEMailPostTo(core(), m_window.window()), MailPostOutcome::Cancelled);
        return m_driver->requests.empty() ? win::FormRequest {} : m_driver->requests.back();
    }
    bool told(const std::string& text) const
    {
        for (const auto& t : m_engine.told)
            if (t.text.find(text) != std::string::npos)
                return true;
        return false;
    }
    bool exchange_file_left() const { return std::filesystem::exists(m_temp.directory() / "k0000001.RCP"); }

    RecordingDriver* m_driver { nullptr };
};

TEST_F(EMailPostForm, ADaemonThatCannotBeStartedIsSaid)
{
    // No VMESOCK module in this process yet (the module table outlives a test).
    const win::FormRequest last = press("EMailToBtn");
    EXPECT_TRUE(told("ERROR VMD1638: Problem executing Auto E-Mail/Post Module...see the HELP file."));
    EXPECT_EQ(last.field("EMailToInfo"), "typed@example.org");
    EXPECT_EQ(GETEPDCBHANDLE(2), 0);
}

TEST_F(EMailPostForm, TheSelectionsAddressesReplaceTheFieldOfTheButtonPressed)
{
    win::register_module("VMESOCK", &PickingDaemon);
    struct Case {
        const char* button;
        const char* to;
        const char* bcc;
    };
    for (const Case& c : { Case { "EMailToBtn", "ann@example.org,bob@example.org", "bcc@example.org" },
             Case { "EMailBCCBtn", "typed@example.org", "ann@example.org,bob@example.org" } }) {
        SCOPED_TRACE(c.button);
        const win::FormRequest last = press(c.button);
        EXPECT_EQ(last.field("EMailToInfo"), c.to);
        EXPECT_EQ(last.field("EMailBCCInfo"), c.bcc);
        EXPECT_FALSE(exchange_file_left());
        EXPECT_EQ(GETEPDCBHANDLE(2), 0);
    }
    EXPECT_FALSE(told("VMD"));
}

TEST_F(EMailPostForm, ADaemonThatEndsWithoutItsSelectionLeavesTheFormAsItWas)
{
    win::register_module("VMESOCK", &QuietDaemon);
    const win::FormRequest last = press("EMailToBtn");
    EXPECT_EQ(last.field("EMailToInfo"), "typed@example.org");
    EXPECT_EQ(GETEPDCBHANDLE(2), 0) << "the callback is cleared";
    char pass_through[256] = { 'x' };
    HANDLEPASSTHRUDATA(0, pass_through);
    EXPECT_STREQ(pass_through, "");
    EXPECT_FALSE(told("VMD"));
}

} // namespace
} // namespace velmora::testing
