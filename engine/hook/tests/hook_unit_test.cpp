// The engine's hook unit on a headless desktop with Notepad as the hooked
// program: the progress window, the paste after each encoded part by the
// fixed sequence and by hook scripts, and hostile scripts.
#include "script_bytes.h"

#include "frame/engine.h"

#include <apps/notepad.h>
#include <engine_test/engine_on_desktop.h>
#include <vmehook.h>
#include <vmengine.h>

#include <win/display.h>
#include <win/gmem.h>
#include <win/module.h>
#include <win/profile.h>
#include <win/user.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace hook_test;

// The owner does nothing of its own with the engine's messages; the tests read them from its queue
// with PeekMessage.
LRESULT owner_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { return DefWindowProc(hwnd, message, wParam, lParam); }

std::string text_of(HWND hwnd)
{
    const int length = GetWindowTextLength(hwnd);
    // One byte more than the length leaves room for the terminator; the resize then trims the text
    // to what was really copied.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowText(hwnd, text.data(), length + 1)));
    return text;
}

// A child window of `parent` showing `text`, or 0.
HWND child_with_text(HWND parent, const std::string& text)
{
    // The search goes depth first: each child is compared before its own children, and the first
    // match wins.
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (text_of(c) == text)
            return c;
        if (HWND inner = child_with_text(c, text))
            return inner;
    }
    return 0;
}

// Each test gets its own desktop, drive C and engine, plus an owner window that receives the
// engine's messages. Notepad is started by the tests that need it.
class HookUnit : public engine_test::EngineOnDesktop {
protected:
    HookUnit()
        : EngineOnDesktop("vme-hook-")
    {
    }

    void SetUp() override
    {
        apps::notepad::register_module();
        open_desktop();
        map_drive_c({ "windows", "velmora", "temp" });
        load_engine();
        VMEINITVARIABLES();
        VMEINTERACTLEVEL(0);
        win::set_answer_script(std::nullopt);
        WNDCLASS wc {};
        wc.lpfnWndProc = owner_proc;
        wc.lpszClassName = "TVelmoraWin";
        RegisterClass(&wc);
        m_owner = CreateWindowEx(0, "TVelmoraWin", "Velmora", WS_OVERLAPPED, 0, 0, 100, 100, 0, 0, 0, nullptr);
        vme::engine().frame.owner = m_owner;
        // Without an ini path the settings would fall back to their defaults and no hook script
        // could be loaded.
        vme::engine().frame.ini_path = "C:\\VELMORA\\VELMORA.INI";
        // last_box reads this record, so whatever the set-up showed is cleared first.
        win::clear_shown_events();
    }

    void TearDown() override
    {
        VMEDESTROYHOOKWND();
        // Tests may leave a Notepad open, also after a failed assertion. Each one is asked to
        // close and waited for; the break prevents an endless loop if one does not go.
        while (const HWND left = FindWindow(apps::notepad::kWindowClass, nullptr)) {
            PostMessage(left, WM_CLOSE, 0, 0);
            if (!win::pump_messages_until([&] { return !IsWindow(left); }))
                break;
        }
        // Waits until at most one task is left, so the Notepad tasks have ended before the owner
        // and the desktop are taken down.
        win::pump_messages_until([&] { return m_desktop->live_tasks().size() <= 1; });
        DestroyWindow(m_owner);
        EngineOnDesktop::TearDown();
    }

    // WinExec starts another task, whose window appears while messages are pumped; 0 comes back if
    // it does not. The search is by class, so a Notepad still open from before could be found
    // instead.
    HWND start_notepad()
    {
        WinExec("C:\\WINDOWS\\NOTEPAD.EXE", SW_SHOWNORMAL);
        HWND found = 0;
        win::pump_messages_until([&] { return (found = FindWindow(apps::notepad::kWindowClass, nullptr)) != 0; });
        return found;
    }

    // The engine looks in its library directory for the target's module name plus ".hks", so the
    // script for NOTEPAD.EXE has to lie exactly here.
    void write_script(const std::string& bytes) const { write("c/velmora/notepad.hks", bytes); }

    static std::string clipboard_text()
    {
        if (!OpenClipboard(0))
            return "(not open)";
        // The text is copied before the block is unlocked and the clipboard closed, because the
        // pointer is not to be used after that. It stays empty if the clipboard holds no text.
        std::string text;
        if (const HANDLE block = GetClipboardData(CF_TEXT)) {
            text = static_cast<const char*>(GlobalLock(block));
            GlobalUnlock(block);
        }
        CloseClipboard();
        return text;
    }

    static std::string last_box()
    {
        // Later boxes overwrite earlier ones and other events are skipped, so an empty result
        // means that no message box was shown.
        std::string box;
        for (const auto& shown : win::shown_events())
            if (shown.kind == win::ShownEvent::Kind::MessageBox)
                box = shown.text;
        return box;
    }

    HWND m_owner { 0 };
};

TEST_F(HookUnit, TheEngineExportsAllItsFunctions)
{
    const HMODULE engine = GetModuleHandle("VMENGINE.DLL");
    ASSERT_NE(engine, 0);
    // Callers may link by number, so each ordinal from 1 to 88 has to lead to a function; the hook
    // functions are also looked up by name.
    for (int ordinal = 1; ordinal <= 88; ++ordinal)
        EXPECT_NE(GetProcAddress(engine, MAKEINTRESOURCE(ordinal)), nullptr) << ordinal;
    for (const char* name : { "VMECREATEHOOKWND", "VMEDESTROYHOOKWND", "VMEUPDATEHOOKTITLE", "VMEUPDATEHOOKPERCENT", "VMEHOOKCLPBDAPP" })
        EXPECT_NE(GetProcAddress(engine, name), nullptr) << name;
}

TEST_F(HookUnit, TheProgressWindowIsOneWindowThatFollowsTheJob)
{
    ASSERT_TRUE(VMECREATEHOOKWND());
    ASSERT_TRUE(VMECREATEHOOKWND()) << "a second call keeps the window";
    const HWND window = FindWindow("THookDlg", nullptr);
    ASSERT_NE(window, 0);
    EXPECT_EQ(GetWindow(window, GW_HWNDNEXT) == 0 || FindWindow("THookDlg", nullptr) == window, true);
    int count = 0;
    // FindWindow stops at the first match and could not show a second window, so the top-level
    // windows are counted one by one.
    for (HWND w = GetTopWindow(0); w; w = GetWindow(w, GW_HWNDNEXT)) {
        char cls[32] = {};
        GetClassName(w, cls, sizeof cls);
        count += std::string(cls) == "THookDlg";
    }
    EXPECT_EQ(count, 1);
    EXPECT_EQ(text_of(window), "Velmora...");
    EXPECT_NE(child_with_text(window, "Working..."), 0);

    VMEUPDATEHOOKPERCENT("data.bin", 40, 20);
    EXPECT_NE(child_with_text(window, "data.bin:"), 0);
    EXPECT_NE(child_with_text(window, "40%"), 0);
    EXPECT_NE(child_with_text(window, "20%"), 0);
    VMEUPDATEHOOKTITLE("Encoding data.bin");
    EXPECT_EQ(text_of(window), "Encoding data.bin");
    // The job's 99 is above the limit of 98, so the title given just before yields to the standard
    // caption and Stop is disabled.
    VMEUPDATEHOOKPERCENT("data.bin", 100, 99);
    EXPECT_EQ(text_of(window), "Velmora...");
    EXPECT_FALSE(IsWindowEnabled(child_with_text(window, "&Stop")));

    // Minimised, the icon follows the job's band.
    ShowWindow(window, SW_MINIMIZE);
    // A job at 30 percent is in band 2, whose icon is HOOK_25. The caption shows the file's 50
    // percent instead.
    VMEUPDATEHOOKPERCENT("data.bin", 50, 30);
    EXPECT_EQ(win::resource_name(GetClassWord(window, GCW_HICON)), "HOOK_25");
    EXPECT_EQ(text_of(window), "data.bin:50%");

    VMEDESTROYHOOKWND();
    EXPECT_FALSE(IsWindow(window));
    VMEUPDATEHOOKPERCENT("data.bin", 60, 60); // nothing up: nothing happens
    EXPECT_EQ(FindWindow("THookDlg", nullptr), 0);
}

TEST_F(HookUnit, StopAndQuitReachTheOwnerOnlyWhileItIsEnabled)
{
    ASSERT_TRUE(VMECREATEHOOKWND());
    const HWND window = FindWindow("THookDlg", nullptr);
    const HWND stop = child_with_text(window, "&Stop");
    const HWND quit = child_with_text(window, "&Quit");
    ASSERT_NE(stop, 0);
    ASSERT_NE(quit, 0);
    MSG msg;
    // Empties the queue first, so that what is found later comes from the clicks below.
    while (PeekMessage(&msg, m_owner, 0, 0, PM_REMOVE | PM_NOYIELD)) { }
    EnableWindow(m_owner, FALSE_);
    win::click_button(stop);
    // 0x0402 is the message in which the owner gets its commands, with the command number in
    // wParam. While the owner is disabled, the click must not post one.
    EXPECT_FALSE(PeekMessage(&msg, m_owner, 0x0402, 0x0402, PM_REMOVE | PM_NOYIELD));
    EnableWindow(m_owner, TRUE_);
    for (const auto& [button, code] : { std::pair { stop, 23 }, std::pair { quit, 24 } }) {
        // The queue is read after each click, so each button is matched with its own code: 23 for
        // Stop and 24 for Quit.
        win::click_button(button);
        ASSERT_TRUE(PeekMessage(&msg, m_owner, 0x0402, 0x0402, PM_REMOVE | PM_NOYIELD));
        EXPECT_EQ(msg.wParam, code);
    }
}

TEST_F(HookUnit, TheHookLibrarysBusyStateOpensAndClosesTheEnginesWindow)
{
    const HWND notepad = start_notepad();
    ASSERT_NE(notepad, 0);
    ASSERT_TRUE(INSTALLHOOK(m_owner, notepad, 0));
    // 0 reports the start of the work and opens the window; 1 reports its end and closes it.
    WORKHOOKMENU(0);
    EXPECT_NE(FindWindow("THookDlg", nullptr), 0);
    WORKHOOKMENU(1);
    EXPECT_EQ(FindWindow("THookDlg", nullptr), 0);
    REMOVEHOOK();
}

TEST_F(HookUnit, AnEncodedFileIsPastedIntoNotepadByThePasteCommandAndByHookScripts)
{
    std::string data(3000, '\0');
    // 71 is odd, so each run of 256 bytes contains every byte value once: 3, 74, 145 and so on.
    // Unprintable bytes and zeros therefore have to get through the encoding too.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 71 + 3) & 0xFF);
    write("in/data.bin", data);
    using apps::notepad::IDM_PASTE;
    struct Case {
        const char* name;
        bool auto_script;
        std::string script;
    };
    const Case cases[] = {
        { "the fixed paste sequence", false, "" },
        { "a script choosing Edit, Paste", true,
            script({ record(1), record(8), record(2, 3), record(9, 1, 4, -1), record(2, 5), record(255) }) },
        { "a script pasting into the focus window of class Edit", true,
            script({ record(1), record(2, 3), record(15, 1, 0, 0, 0, 0), record(5, WM_PASTE, 0, 0), record(2, 5), record(255) }, { resource(1, "Edit") }) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HWND notepad = start_notepad();
        ASSERT_NE(notepad, 0);
        write_script(c.script);
        WritePrivateProfileString("Hook App", "AutoScript", c.auto_script ? "1" : "0", vme::engine().frame.ini_path.c_str());
        // The returned paste command shows that the window was accepted as the target.
        EXPECT_EQ(VMEHOOKCLPBDAPP(notepad, IDM_PASTE), IDM_PASTE);
        ASSERT_EQ(VMEENCODEFILE(1, dos("in/data.bin").c_str()), 0) << last_box();
        const HWND edit = apps::notepad::edit_of(notepad);
        const std::string encoded = clipboard_text();
        ASSERT_GT(encoded.size(), data.size());
        // The paste travels as a posted message to another task, so the text arrives some time
        // after the encoding call returns.
        EXPECT_TRUE(win::pump_messages_until([&] { return text_of(edit) == encoded; })) << text_of(edit).size() << " of " << encoded.size();
        char value[256] = {};
        // The key has to be empty after the job; a path left in it would make the next job skip
        // loading its script.
        GetPrivateProfileString("Hook App", "HookScriptData", "", value, sizeof value, vme::engine().frame.ini_path.c_str());
        EXPECT_STREQ(value, "") << "the job's data file goes with it";
        // The next case needs a fresh, empty Notepad, and start_notepad would find this one if it
        // were still open.
        PostMessage(notepad, WM_CLOSE, 0, 0);
        ASSERT_TRUE(win::pump_messages_until([&] { return !IsWindow(notepad); }));
    }
}

TEST_F(HookUnit, HostileScriptsEndTheJobWithTheScriptWarning)
{
    write("in/data.bin", std::string(500, 'a'));
    std::string past_end = script({ record(1), record(255) });
    // Byte 19 is the top byte of the offset, so 0x7F puts it at 0x7F0000 or beyond, far past the
    // end of this file.
    past_end[19] = '\x7F';
    struct Case {
        const char* name;
        std::string script;
        const char* warning;
    };
    // The warning tells which step refused the script. VME2300 comes from loading, when the
    // resources cannot be read; VME2301 comes from reading or running the commands.
    const Case cases[] = {
        { "short header", "VELMORAHOOK", "WARNING VME2300" },
        { "offsets past the end", past_end, "WARNING VME2300" },
        { "resource length past the end", script({ record(255) }) + std::string("\x01\x00\xFF\xFF", 4), "WARNING VME2300" },
        { "unknown command", script({ record(1), record(77), record(255) }), "WARNING VME2301: Bad script command in \"c:\\velmora\\notepad.hks\"..." },
        { "no end command", script({ record(1), record(2, 1) }), "WARNING VME2301" },
        { "a pointer in lParam", script({ record(3, WM_SETTEXT, 0, 0x00010001), record(255) }), "WARNING VME2301" },
        { "confirmation that does not match", script({ record(15, 1, 0, 0, 0, 0), record(5, WM_PASTE, 0, 0), record(255) }, { resource(1, "ListBox") }),
            "WARNING VME2301" },
        { "empty confirmation text", script({ record(15, 2, 0, 0, 0, 0), record(255) }), "WARNING VME2301" },
        { "menu path into nothing", script({ record(9, 9, -1, 0, 0), record(255) }), "WARNING VME2301" },
    };
    // One Notepad serves all cases, which works because each case has to leave its text empty.
    const HWND notepad = start_notepad();
    ASSERT_NE(notepad, 0);
    WritePrivateProfileString("Hook App", "AutoScript", "1", vme::engine().frame.ini_path.c_str());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_script(c.script);
        // Without this, a box from the case before could satisfy the check.
        win::clear_shown_events();
        VMEHOOKCLPBDAPP(notepad, apps::notepad::IDM_PASTE);
        VMEENCODEFILE(1, dos("in/data.bin").c_str());
        // Only the code has to match in most cases; the unknown command also checks that the
        // message names the script's path.
        EXPECT_NE(last_box().find(c.warning), std::string::npos) << last_box();
        EXPECT_EQ(text_of(apps::notepad::edit_of(notepad)), "") << "nothing pasted";
    }
}

TEST_F(HookUnit, AVanishedTargetUnhooksAndStopsTheJob)
{
    write("in/data.bin", std::string(500, 'a'));
    const HWND notepad = start_notepad();
    VMEHOOKCLPBDAPP(notepad, apps::notepad::IDM_PASTE);
    PostMessage(notepad, WM_CLOSE, 0, 0);
    ASSERT_TRUE(win::pump_messages_until([&] { return !IsWindow(notepad); }));
    // The handle is dead by now, so the call clears the target and returns 0.
    EXPECT_EQ(VMEHOOKCLPBDAPP(notepad, apps::notepad::IDM_PASTE), 0) << "no live window, no target";
    // Set while it lived, gone at the end of the part: the owner hears Unhook.
    const HWND again = start_notepad();
    VMEHOOKCLPBDAPP(again, apps::notepad::IDM_PASTE);
    DestroyWindow(again); // a window of another task: gone at once
    MSG msg;
    // Removes older messages, so the one found below was posted by the encoding call.
    while (PeekMessage(&msg, m_owner, 0, 0, PM_REMOVE | PM_NOYIELD)) { }
    VMEENCODEFILE(1, dos("in/data.bin").c_str());
    ASSERT_TRUE(PeekMessage(&msg, m_owner, 0x0402, 0x0402, PM_REMOVE | PM_NOYIELD));
    // 21 is the command run_auto_script_job posts when the target was set but its window is gone;
    // the 3 in lParam is the sender mark that goes with it.
    EXPECT_EQ(msg.wParam, 21);
    EXPECT_EQ(msg.lParam, 3);
}

} // namespace
