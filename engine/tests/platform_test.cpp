// The services on the real platform layers: DOS paths on disk, the close
// check, and (with the user layer) windows, boxes and sounds.
#include "frame/engine.h"
#include "services/engine_file.h"

#include <desktop/desktop.h>
#include <vmengine.h>
#include <win/dos.h>

#include <engine_test/engine_on_desktop.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace vme;

// A desktop whose task is this test, and a fresh engine on the real platform.
class VmenginePlatform : public engine_test::EngineOnDesktop {
protected:
    VmenginePlatform()
        : EngineOnDesktop("vmengine-platform-")
    {
    }

    // The base fixture opens the desktop before it loads the engine. Fixtures built on this one
    // call it first, because their windows and ini files need both in place.
    void SetUp() override
    {
        open_desktop();
        load_engine();
    }
};

// The helper dos() turns a name below the test's directory into a DOS path, and without a name it
// gives the directory itself. The export answers 1 for an ordinary file and 0 for a missing name
// or a directory.
TEST_F(VmenginePlatform, FileExistsOnDisk)
{
    std::filesystem::create_directory(m_dir / "sub");
    std::ofstream(m_dir / "data.bin") << "x";
    EXPECT_EQ(VMEFILEEXISTS(dos("data.bin").c_str()), 1);
    EXPECT_EQ(VMEFILEEXISTS(dos("DATA.BIN").c_str()), 1); // DOS names ignore case
    EXPECT_EQ(VMEFILEEXISTS(dos("missing.bin").c_str()), 0);
    EXPECT_EQ(VMEFILEEXISTS(dos("sub").c_str()), 0);      // a directory is no file
    EXPECT_EQ(VMEFILEEXISTS(dos().c_str()), 0);
}

// The directory goes in as a writable buffer because the check appends the backslash in place. It
// is therefore filled again before each call.
TEST_F(VmenginePlatform, OkFileNameChecksRealDirectories)
{
    std::filesystem::create_directory(m_dir / "out");
    char dir[256];
    std::strcpy(dir, dos("out").c_str());
    EXPECT_EQ(VMEOKFILENAME(dir, "file", nullptr), VME_NAME_OK);
    EXPECT_EQ(std::string(dir), dos("out") + "\\");
    std::strcpy(dir, dos("gone").c_str());
    EXPECT_EQ(VMEOKFILENAME(dir, "file", nullptr), VME_NAME_DIR_MISSING);
    // Drive Z: stands for the root of the real file system, so the bare drive counts as an
    // existing directory. Q: leads nowhere and is reported like any missing directory.
    std::strcpy(dir, "Z:");
    EXPECT_EQ(VMEOKFILENAME(dir, nullptr, nullptr), VME_NAME_OK); // a valid drive root
    std::strcpy(dir, "Q:\\");
    EXPECT_EQ(VMEOKFILENAME(dir, nullptr, nullptr), VME_NAME_DIR_MISSING);
}

// Neither home nor ~mqueue exists at the start, so the call succeeds only if it creates the whole
// chain of directories.
TEST_F(VmenginePlatform, EMailModeCreatesTheSpoolDirectoryWithItsParents)
{
    char spool[256];
    std::strcpy(spool, dos("home\\~mqueue\\").c_str());
    EXPECT_EQ(VMEENABLEEMAILMODE(spool), VME_EMAIL_ON);
    EXPECT_TRUE(std::filesystem::is_directory(m_dir / "home" / "~mqueue"));

    // A plain file in the middle of the path makes it impossible to create a directory below it,
    // which forces the failure result.
    std::ofstream(m_dir / "plain") << "x";
    std::strcpy(spool, dos("plain\\spool\\").c_str());
    EXPECT_EQ(VMEENABLEEMAILMODE(spool), VME_EMAIL_NO_SPOOL_DIR);
}

TEST_F(VmenginePlatform, CloseReportsAWriteThatFailedToReachTheDisk)
{
    // The device /dev/full can be opened but fails writes as if the disk were full. Without it the
    // failure cannot be provoked, so the test is skipped before any setting is touched.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full on this system";
    engine().settings.general.interact_level = 2; // the box would be level 0: only the sound
    engine().settings.general.sound_mode = 0;

    EngineFile full = EngineFile::open_append("Z:\\dev\\full");
    ASSERT_TRUE(full.is_open());
    // The write reports its failure at once, and the engine also remembers it for the handle. The
    // close export then returns 1 although it is given nothing but the handle and no owner.
    EXPECT_FALSE(full.write("report line\r\n"));
    EXPECT_EQ(VMECLOSET(full.handle(), 0), 1);

    // A clean file opened after the failure closes with 0, so an earlier failed handle does not
    // colour the result of a later one.
    EngineFile fine = EngineFile::create(dos("ok.txt"));
    ASSERT_TRUE(fine.is_open());
    EXPECT_TRUE(fine.write("line\r\n"));
    EXPECT_EQ(fine.close(FileKind::Untyped, 0), 0);
    std::ifstream in(m_dir / "ok.txt");
    std::string line;
    // std::getline removes only the line feed. The carriage return left in the string shows that
    // both bytes of the line end reached the disk unchanged.
    std::getline(in, line);
    EXPECT_EQ(line, "line\r");

    EngineFile again = EngineFile::open_append("Z:\\dev\\full");
    ASSERT_TRUE(again.is_open());
    // The result of the write is dropped on purpose here, since the close has to report the
    // failure by itself. Closing also clears the record, so no failed write is left afterwards.
    again.write("x");
    EXPECT_EQ(again.close(FileKind::Untyped, 0), 1);
    EXPECT_FALSE(engine().any_failed_write());
}

} // namespace

#include <win/display.h>
#include <win/user.h>

namespace {

using namespace vme;

// The owner's side of the data-buffer protocol, as an outside program has it.
struct BufferOwner {
    // A window procedure is a plain function without an object, so the records have to be static.
    // They outlive a single test, and the fixture clears the bytes and the messages in SetUp.
    static inline std::vector<unsigned char> taken;
    static inline uint16_t last_count = 0;
    static inline std::vector<UINT> messages;

    // Each message is recorded first. Message 1074 makes the owner fetch the waiting encode block
    // at once, within the call, and anything else takes the default handling.
    static LRESULT CALLBACK_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
    {
        messages.push_back(message);
        if (message == 1074) {
            std::vector<unsigned char> block(16384);
            VMEGETENCODEBUF(block.data(), &last_count);
            // The buffer has room for a full block of 16384 bytes, but only the count the engine
            // reported is valid. After an offer of 100 bytes just the first 100 are kept.
            taken.insert(taken.end(), block.begin(), block.begin() + last_count);
            return 0;
        }
        return DefWindowProc(hwnd, message, wparam, lparam);
    }
};

class VmengineDesktop : public VmenginePlatform {
protected:
    // The class must be registered before the window is created. The records are cleared after
    // that, because creating a window can already send messages to its procedure.
    void SetUp() override
    {
        VmenginePlatform::SetUp();
        WNDCLASS wc {};
        wc.lpfnWndProc = &BufferOwner::CALLBACK_proc;
        wc.lpszClassName = "VmeTestOwner";
        RegisterClass(&wc);
        m_owner = CreateWindow("VmeTestOwner", "Owner", 0, 0, 0, 100, 100, 0, 0, 0, nullptr);
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // real owner window.
        ASSERT_NE(m_owner, 0);
        BufferOwner::taken.clear();
        BufferOwner::messages.clear();
        win::clear_shown_events();
        std::ofstream(m_dir / "velmora.ini") << "[Multimedia]\r\nSnd7=error.wav\r\n";
    }

    // The high 16 bits of the result hold the handshake's code, so callers shift by 16 before
    // comparing. The defaults describe a handshake that succeeds.
    int32_t init(uint16_t message = 1025, uint16_t minor = 30, uint16_t major = 3)
    {
        return VMEINITDLL(m_owner, message, minor, major, dos("velmora.ini").c_str());
    }

    HWND m_owner { 0 };
};

TEST_F(VmengineDesktop, InitWithARealWindowAndTheMessagePosted)
{
    // The values lie on both sides of two limits. 1125 and 33791 are kept as the update message,
    // while their neighbours 1124 and 33792 are replaced by 1025 without failing the handshake.
    for (uint16_t requested : { uint16_t { 1124 }, uint16_t { 1125 }, uint16_t { 33791 }, uint16_t { 33792 } }) {
        VMERESETDLL(-1);
        ASSERT_EQ(init(requested) >> 16, VME_INIT_OK);
        post_engine_update();
        MSG msg;
        // PM_REMOVE takes the message off the queue, so the next turn of the loop sees its own
        // message and not this one.
        ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.hwnd, m_owner);
        EXPECT_EQ(msg.message, requested == 1125 || requested == 33791 ? requested : 1025);
    }
    // The handle was valid once and names no window now, so the handshake has to ask the system
    // and not just compare with 0.
    const HWND gone = CreateWindow("VmeTestOwner", "Gone", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    DestroyWindow(gone);
    VMERESETDLL(-1);
    EXPECT_EQ(VMEINITDLL(gone, 1025, 30, 3, dos("velmora.ini").c_str()) >> 16, VME_INIT_NOT_A_WINDOW);
    EXPECT_EQ(VMEINITDLL(m_owner, 1025, 30, 3, dos("nodir\\velmora.ini").c_str()) >> 16, VME_INIT_BAD_INI_PATH);
    // After both refusals the query names the live owner, not the destroyed window.
    EXPECT_EQ(VMEQUERYDLLOWNER(-1), m_owner);
}

TEST_F(VmengineDesktop, VersionBoxAndEventSoundsAreRecorded)
{
    EXPECT_EQ(init(1025, 29, 3) >> 16, VME_INIT_BAD_VERSION);
    ASSERT_EQ(init() >> 16, VME_INIT_OK);
    VMESOUNDOPTION(2, "Multimedia", "Snd");
    VMEINTERACTLEVEL(2);
    // Event 7 selects the key Snd7 from the ini file. The level 1 is below the interaction level
    // 2, so the call returns the prepared answer 4 without asking.
    EXPECT_EQ(VMETELLUSER(m_owner, "below", "Velmora", 0x30, 0x30, 7, 4, 1), 4);

    std::vector<std::string> seen;
    for (const win::ShownEvent& event : win::shown_events())
        seen.push_back(std::to_string(static_cast<int>(event.kind)) + ":" + event.text);
    // This guards the indexing below. The list is printed as kind and text so that a failure shows
    // what was recorded.
    ASSERT_GE(seen.size(), 3u) << ::testing::PrintToString(seen);
    const auto& events = win::shown_events();
    // The mismatch: beep with the error icon, then the box naming both versions.
    EXPECT_EQ(events[0].kind, win::ShownEvent::Kind::Beep);
    EXPECT_EQ(events[0].style, 0x10);
    EXPECT_EQ(events[1].kind, win::ShownEvent::Kind::MessageBox);
    EXPECT_NE(events[1].text.find("Requested version: 3.29"), std::string::npos);
    EXPECT_NE(events[1].text.find("Current version: 3.30"), std::string::npos);
    // Below the interaction level: the wave file plays and no box is shown.
    EXPECT_EQ(events.back().kind, win::ShownEvent::Kind::Sound);
    EXPECT_EQ(events.back().text, "error.wav");
}

TEST_F(VmengineDesktop, EncodeBlocksReachTheOwnerThroughItsWindowProcedure)
{
    ASSERT_EQ(init() >> 16, VME_INIT_OK);
    engine().buffer.begin_encode_job(0);
    std::vector<unsigned char> block(16384);
    // Multiplying by 7 gives a pattern that repeats only after 256 bytes: index 36 gives 252 and
    // index 37 gives 259, stored as 3. Bytes shifted on the way would show.
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<unsigned char>(i * 7);
    // An offer returns Answered once the owner has fetched the block. The short block and the full
    // one together make the 16484 bytes counted below.
    EXPECT_EQ(engine().buffer.offer_encode_block(block.data(), 100), BufferWait::Answered);
    EXPECT_EQ(engine().buffer.offer_encode_block(block.data(), 16384), BufferWait::Answered);
    engine().buffer.end_job();
    ASSERT_EQ(BufferOwner::taken.size(), 16484u);
    EXPECT_TRUE(std::equal(block.begin(), block.begin() + 100, BufferOwner::taken.begin()));
    EXPECT_EQ(BufferOwner::last_count, 16384);

    // An owner that is gone ends the wait as an abort.
    engine().buffer.begin_encode_job(0);
    // The job starts while the window still exists, so it is the offer that has to notice the
    // loss.
    DestroyWindow(m_owner);
    EXPECT_EQ(engine().buffer.offer_encode_block(block.data(), 10), BufferWait::OwnerGone);
}

} // namespace

#include <win/module.h>

namespace {

// A program that links the engine and one that loads it share one engine.
TEST_F(VmenginePlatform, LinkedAndLoadedEngineIsOneEngine)
{
    // The search path has to be set before the load. The name is given without its extension here,
    // and the library is still found.
    win::set_library_path({ VMENGINE_LIBRARY_DIR });
    const HINSTANCE library = LoadLibrary("VMENGINE");
    ASSERT_GE(library, HINSTANCE_ERROR);
    using SetCodeType = int16_t (*)(int16_t);
    const auto loaded = reinterpret_cast<SetCodeType>(GetProcAddress(library, MAKEINTRESOURCE(15)));
    ASSERT_NE(loaded, nullptr);
    // Equal addresses show that there is one copy of the code. The value 5, set through the linked
    // function and read back with -1 through the loaded one, shows that the settings are shared
    // too.
    EXPECT_EQ(reinterpret_cast<void*>(loaded), reinterpret_cast<void*>(&VMESETENCCODETYPE));
    VMESETENCCODETYPE(5);
    EXPECT_EQ(loaded(-1), 5);
    FreeLibrary(library);
}

} // namespace
