// The version handshakes of the integration libraries, called directly and
// found through LoadLibrary and GetProcAddress as the main program finds them.
#include <vmefmext.h>
#include <vmehook.h>
#include <vmhlpkey.h>

#include <desktop/desktop.h>
#include <win/display.h>
#include <win/module.h>
#include <win/profile.h>

#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// Each library's handshake is called with its own version and with neighbouring ones, and the
// answer is compared with the message box it raises. Refusals are read back through
// last_box_text() from the recorded display events, so a test clears those events before it
// expects silence. The remaining tests look at what an accepted handshake leaves in winhelp.ini,
// at exports found by name and by ordinal, and at the table of help contexts. The fixture gives
// each of its tests a fresh root directory, desktop and task.
class HandshakeTest : public ::testing::Test {
protected:
    HandshakeTest()
    {
        ::setenv("VELMORA_ROOT", m_root.path().c_str(), 1);
        m_desk = std::make_unique<desktop::Desktop>();
        m_task = std::make_unique<desktop::AdoptedTask>(*m_desk, "VELMORA");
        win::clear_shown_events();
    }
    ~HandshakeTest() override
    {
        // The task was adopted into the desktop and must end before it.
        m_task.reset();
        m_desk.reset();
        ::unsetenv("VELMORA_ROOT");
    }

    // Searches from the newest event back and skips other kinds. An empty result means that no box
    // was shown, which is how acceptance is checked.
    static std::string last_box_text()
    {
        const auto& shown = win::shown_events();
        for (auto it = shown.rbegin(); it != shown.rend(); ++it)
            if (it->kind == win::ShownEvent::Kind::MessageBox)
                return it->text;
        return {};
    }

    test_support::TempDir m_root { "velmora-integration-" };
    std::unique_ptr<desktop::Desktop> m_desk;
    std::unique_ptr<desktop::AdoptedTask> m_task;
};

TEST_F(HandshakeTest, OnlyTheirOwnVersionIsAccepted)
{
    struct Case {
        const char* name;
        // One signature covers three exports whose parameters differ. The minor number comes
        // first, while the fields below are declared major first, so take care when adding a row.
        std::function<int(uint16_t minor, uint16_t major)> call;
        uint16_t major, minor;
        const char* refusal;
    };
    // The refusal texts belong to a request one minor version too low: for 4.11 the call passes 10
    // and 4, and the box names 4.10 as requested.
    const Case cases[] = {
        { "VMEHOOK", [](uint16_t mi, uint16_t ma) { return INITHOOKDLL(0, mi, ma); }, 4, 11,
            "ERROR VHK0001: Incompatible VMEHOOK.DLL version!\r\n\r\nRequested version: 4.10\r\n\r\nCurrent version: 4.11" },
        { "VMEFMEXT", [](uint16_t mi, uint16_t ma) { return INITFMHOOKDLL(0, mi, ma); }, 1, 21,
            "ERROR VFM0001: Incompatible VMEFMEXT.DLL version!\r\n\r\nRequested version: 1.20\r\n\r\nCurrent version: 1.21" },
        { "VMHLPKEY", [](uint16_t mi, uint16_t ma) { return INITHELPKEY(0, mi, ma, "C:\\VELMORA\\VELMORA.EXE"); }, 1, 50,
            "ERROR VHP0010: Incompatible VMHLPKEY.DLL version!\r\n\r\nRequested version: 1.49\r\n\r\nCurrent version: 1.50" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the refusal of the row before, which would otherwise be taken for this row's.
        win::clear_shown_events();
        EXPECT_NE(c.call(c.minor, c.major), 0);
        EXPECT_EQ(last_box_text(), "");
        EXPECT_EQ(c.call(static_cast<uint16_t>(c.minor - 1), c.major), 0);
        EXPECT_EQ(last_box_text(), c.refusal);
        // The right minor number does not help when the major one is off: 5.11 is refused as well.
        // Only the answer is checked here.
        EXPECT_EQ(c.call(c.minor, static_cast<uint16_t>(c.major + 1)), 0);
    }
}

TEST_F(HandshakeTest, HelpKeyRecordsTheProgramPath)
{
    // An older path is put there first, so the check shows that it is replaced and not just filled
    // in when absent.
    WritePrivateProfileString("Files", "VELMORA.EXE", "C:\\OLD\\VELMORA.EXE", "winhelp.ini");
    ASSERT_NE(INITHELPKEY(0, 50, 1, "C:\\VELMORA\\VELMORA.EXE"), 0);
    char path[256] = {};
    GetPrivateProfileString("Files", "VELMORA.EXE", "", path, sizeof path, "winhelp.ini");
    EXPECT_STREQ(path, "C:\\VELMORA\\VELMORA.EXE");
    // A refused handshake leaves the path alone.
    INITHELPKEY(0, 49, 1, "C:\\ELSE\\VELMORA.EXE");
    GetPrivateProfileString("Files", "VELMORA.EXE", "", path, sizeof path, "winhelp.ini");
    EXPECT_STREQ(path, "C:\\VELMORA\\VELMORA.EXE");
}

TEST_F(HandshakeTest, ExportsByNameAndOrdinal)
{
    struct Case {
        const char* library;
        WORD ordinal;
        const char* name;
        const char* info; // compile information, when the export is that
    };
    const Case cases[] = {
        { "VMEHOOK.DLL", 14, "INITHOOKDLL", nullptr },
        { "VMEHOOK.DLL", 15, "VMEHOOKCOMPILEINFO", "4.1 Revision 1 Build a" },
        { "VMEHOOK.DLL", 13, "USEDOUBLEHOOKS", nullptr },
        { "VMEFMEXT.DLL", 1, "INITFMHOOKDLL", nullptr },
        { "VMEFMEXT.DLL", 3, "VMEFMEXTCOMPILEINFO", "1.2 Revision 1 Build a" },
        { "VMHLPKEY.DLL", 3, "HELPCONTEXTKEY", nullptr },
        { "VMHLPKEY.DLL", 8, "INITHELPKEY", nullptr },
        { "VMHLPKEY.DLL", 9, "VMHLPKEYCOMPILEINFO", "1.5 Revision 0 Build c" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HINSTANCE library = LoadLibrary(c.library);
        // Error codes lie below HINSTANCE_ERROR; a real handle is at least that.
        ASSERT_GE(library, HINSTANCE_ERROR);
        const FARPROC by_name = GetProcAddress(library, c.name);
        ASSERT_NE(by_name, nullptr);
        // MAKEINTRESOURCE passes the ordinal in place of the name pointer. Both lookups must give
        // the same address, which ties each name to its fixed number.
        EXPECT_EQ(GetProcAddress(library, MAKEINTRESOURCE(c.ordinal)), by_name);
        if (c.info) {
            // The generic pointer is cast back to the export's real signature before the call, so
            // info may be set only for exports that take nothing and return text.
            EXPECT_STREQ(reinterpret_cast<const char* (*)()>(by_name)(), c.info);
        }
        FreeLibrary(library);
    }
}

// Needs no fixture: the translation is checked without a desktop or a root directory.
TEST(HelpContextKey, TopicsToContexts)
{
    // Several topics share a context: 1 and 2 both give 335, and 340 answers for 0, 10, 11, 13 and
    // 17 as well as for the largest value, 0xFFFF.
    const std::pair<uint16_t, int32_t> cases[] = { { 0, 340 }, { 1, 335 }, { 2, 335 }, { 3, 215 }, { 4, 585 }, { 5, 425 }, { 6, 1165 },
        { 7, 1175 }, { 8, 1380 }, { 9, 770 }, { 10, 340 }, { 11, 340 }, { 12, 1080 }, { 13, 340 }, { 15, 600 }, { 16, 345 },
        { 17, 340 }, { 0xFFFF, 340 } };
    for (const auto& [topic, context] : cases)
        EXPECT_EQ(HELPCONTEXTKEY(topic), context) << topic;
}

} // namespace
