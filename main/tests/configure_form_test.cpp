// The configuration notebook over the main window, answered by the answer
// script: opened from the menu command and from the file dialog's Options
// command, saving, refusing with the file untouched, and Associate.
#include "configure_form.h"
#include "desktop_services.h"
#include "dos_answers.h"
#include "recording_engine.h"
#include "velmora_form.h"

#include <desktop/desktop.h>
#include <text/ascii.h>
#include <win/display.h>
#include <win/module.h>
#include <win/profile.h>
#include <win/user.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace velmora::testing {
namespace {

// What a top-level window of another program hears of WIN.INI changes.
std::vector<std::string> g_wininichanges;

LRESULT listener_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_WININICHANGE) {
        const char* section = win::pointer_from<const char>(lParam);
        g_wininichanges.push_back(section ? section : "");
    }
    return DefWindowProc(window, message, wParam, lParam);
}

class ConfigureForm : public ::testing::Test {
protected:
    ConfigureForm()
        : m_task(m_desk, "VELMORA")
        , m_services(m_engine, [this] { return m_window.window(); })
    {
        m_window.AfterConstruction();
        m_window.attach(std::make_unique<MainCore>(m_engine, m_window, m_services, m_temp.file()));
    }
    ~ConfigureForm() override { win::set_answer_script(std::nullopt); }

    bool engine_called(const std::string& call) const
    {
        return std::find(m_engine.calls.begin(), m_engine.calls.end(), call) != m_engine.calls.end();
    }
    MainCore& core() { return *m_window.core(); }

    TempSettings m_temp;
    desktop::Desktop m_desk;
    desktop::AdoptedTask m_task;
    RecordingEngine m_engine;
    TVelmoraWin m_window;
    DesktopServices m_services;
};

TEST_F(ConfigureForm, MenuCommandOpensAtTheRememberedPageAndOkSavesAndApplies)
{
    m_temp.write("[Velmora]\r\nLastActivePage=1\r\n");
    core().state().configuration_page = 1;
    set_dos_answers("form name=TCONFIGURE answer=sd_AddDecExt field.sd_NewDecExt=zzz\n"
                    "form name=TCONFIGURE answer=sd_AddDecExt field.sd_NewDecExt=abcd\n"
                    "form name=TCONFIGURE answer=OK field.en_EncExt=uue field.en_FileType=MAC field.de_DumpDirectory=1\n");
    m_window.run_feature(SuiteCommand::Configure, 0);
    const SettingsFile file = m_temp.file();
    EXPECT_EQ(file.read_text("Encode", "Extension"), ".UUE");
    EXPECT_EQ(file.read_int("Encode", "FileType"), 1);
    EXPECT_EQ(file.read_int("Decode", "TempDirOn"), 1);
    EXPECT_EQ(file.read_int("Decode", "DecExtNum"), 18);
    EXPECT_EQ(file.read_text("Decode", "Ext18"), ".ZZZ");
    EXPECT_FALSE(file.has_key("Decode", "Ext19"));
    EXPECT_EQ(file.read_int("Velmora", "LastActivePage"), 1);
    ASSERT_EQ(m_engine.told.size(), 1u);
    EXPECT_EQ(m_engine.told[0].text, "Can't add that to list!");
    EXPECT_TRUE(engine_called("VMESETENCEXTENSION(.UUE)")) << "ApplyConfiguration ran";
}

TEST_F(ConfigureForm, OptionsCommandOpensItAndARefusalWritesNothing)
{
    const std::string ini = "[Velmora]\r\nLastActivePage=0\r\n[Encode]\r\nExtension=.XXE\r\n";
    m_temp.write(ini);
    set_dos_answers("form name=TCONFIGURE answer=OK field.en_EncExt=abcd\n"
                    "form name=TCONFIGURE answer=OK field.en_EncExt=.UUE field.de_SetDDir=\n"
                    "form name=TCONFIGURE answer=Cancel field.en_EncExt=.B64\n");
    SendMessage(m_window.window(), WM_SUITECOMMAND, static_cast<WPARAM>(SuiteCommand::ConfigureDecode), kTrustedSender);
    ASSERT_EQ(m_engine.told.size(), 2u);
    EXPECT_EQ(m_engine.told[0].caption, "Encode Extension");
    EXPECT_EQ(m_engine.told[1].caption, "Decode Directory");
    EXPECT_FALSE(engine_called("VMESETENCEXTENSION(.UUE)"));
    // Cancel on the refused page 1 records that page only.
    EXPECT_EQ(m_temp.read(), "[Velmora]\r\nLastActivePage=1\r\n[Encode]\r\nExtension=.XXE\r\n");
}

TEST_F(ConfigureForm, AssociateRegistersTheListedExtensions)
{
    WNDCLASS wc {};
    wc.lpfnWndProc = listener_proc;
    wc.lpszClassName = "IniListener";
    RegisterClass(&wc);
    const HWND listener = CreateWindow("IniListener", "Listener", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr);
    g_wininichanges.clear();
    m_temp.write("[Decode]\r\nDecExtNum=2\r\nExt1=.UUE\r\nExt2=.B64\r\n");
    set_dos_answers("form name=TCONFIGURE answer=sd_AssociateExt\nform name=TCONFIGURE answer=Cancel\n");
    m_window.run_feature(SuiteCommand::ConfigureDecode, 0);
    char exe[260] = {};
    GetModuleFileName(static_cast<HINSTANCE>(GetWindowWord(m_window.window(), GWW_HINSTANCE)), exe, sizeof exe);
    // The test's task has no program file; the profile then keeps the rest.
    const auto expected = [&](const char* extension) { return std::string(text::trim(text::to_lower(exe) + " ^" + extension)); };
    char value[260] = {};
    GetProfileString("Extensions", "uue", "", value, sizeof value);
    EXPECT_EQ(std::string(value), expected(".uue"));
    GetProfileString("Extensions", "b64", "", value, sizeof value);
    EXPECT_EQ(std::string(value), expected(".b64"));
    GetProfileString("Extensions", "xxe", "", value, sizeof value);
    EXPECT_STREQ(value, "");
    EXPECT_EQ(g_wininichanges, std::vector<std::string> { "Extensions" });
    DestroyWindow(listener);
}

TEST_F(ConfigureForm, DefaultsResetsTheShownPageOnly)
{
    m_temp.write("[Encode]\r\nExtension=.XXE\r\n[Decode]\r\nDecExtNum=1\r\nExt1=.X\r\n[Tandrel]\r\nSilent=1\r\n");
    set_dos_answers("form name=TCONFIGURE answer=DefaultSet\nform name=TCONFIGURE answer=OK\n");
    m_window.run_feature(SuiteCommand::ConfigureDecode, 0);
    const SettingsFile file = m_temp.file();
    EXPECT_EQ(file.read_int("Decode", "DecExtNum"), 17);
    EXPECT_EQ(file.read_text("Decode", "Ext17"), ".1");
    EXPECT_EQ(file.read_text("Encode", "Extension"), ".XXE");
    EXPECT_EQ(file.read_int("Tandrel", "Silent"), 1);
}

} // namespace
} // namespace velmora::testing
