// The message routine, event sounds and the file-name exports.
#include "services/tell_user.h"
#include "tests/engine_fixture.h"

#include <cstring>
#include <string>

namespace vme::testing {
namespace {

using VmengineServices = EngineTest;

// All nine pairs of message level and interaction level are tried. A box appears when the level is
// at least the interaction level: level 1 is shown at 1 but kept back at 2.
TEST_F(VmengineServices, TellUserByLevelAndInteractionLevel)
{
    for (int16_t interaction = 0; interaction <= 2; ++interaction) {
        for (int16_t level = 0; level <= 2; ++level) {
            // The fixture is set up again for each pair so that the records start empty. Otherwise
            // the counts below would add up over the loop.
            SetUp();
            VMEINTERACTLEVEL(interaction);
            // The box answers 6 while the prepared answer is 2, so the result alone tells which
            // way the call went.
            port().box_answer = 6;
            const int16_t answer = VMETELLUSER(kMainWindow, "text", "Velmora", 0x30, 0x30, 7, 2, level);
            const bool shown = level >= interaction;
            EXPECT_EQ(answer, shown ? 6 : 2) << "level " << level << " interaction " << interaction;
            EXPECT_EQ(port().boxes.size(), shown ? 1u : 0u);
            // Kept back, the message still reaches the port as not shown.
            ASSERT_EQ(port().unshown.size(), shown ? 0u : 1u);
            if (!shown) {
                EXPECT_EQ(port().unshown[0].text, "text");
            }
            // The sound comes first in every case.
            ASSERT_EQ(port().beeps.size(), 1u);
            EXPECT_EQ(port().beeps[0], 0x30);
        }
    }
}

// Read as unsigned, -1 would be 65535 and the box would appear. As a signed level it lies below 0,
// so the prepared answer 9 comes back.
TEST_F(VmengineServices, TellUserComparesLevelsSigned)
{
    VMEINTERACTLEVEL(0);
    EXPECT_EQ(VMETELLUSER(kMainWindow, "text", "c", 0, 0, 0, 9, -1), 9);
    EXPECT_TRUE(port().boxes.empty());
}

TEST_F(VmengineServices, TellUserSoundModes)
{
    ASSERT_EQ(code_of(init()), VME_INIT_OK);
    // The wave file's key is built from the prefix "Snd" and the event number 7.
    port().profile["C:\\VELMORA\\velmora.ini|Multimedia|Snd7"] = "error.wav";
    VMESOUNDOPTION(2, "Multimedia", "Snd");
    VMETELLUSER(kMainWindow, "text", "c", 0, 0x10, 7, 0, 2);
    // Mode 0 silences the event, and the null strings leave section and prefix alone. The second
    // message therefore adds a box but no sound.
    VMESOUNDOPTION(0, nullptr, nullptr);
    VMETELLUSER(kMainWindow, "text", "c", 0, 0x10, 7, 0, 2);
    ASSERT_EQ(port().sounds.size(), 1u);
    EXPECT_EQ(port().sounds[0], "error.wav");
    EXPECT_TRUE(port().beeps.empty());
    EXPECT_EQ(port().boxes.size(), 2u);
}

// Level 2 would normally show a box. Without text the result is 0 and not the prepared answer 5,
// so a caller can tell this case from a message kept back.
TEST_F(VmengineServices, TellUserWithoutTextShowsNothing)
{
    EXPECT_EQ(VMETELLUSER(kMainWindow, "", "c", 0, 0, 0, 5, 2), 0);
    EXPECT_EQ(VMETELLUSER(kMainWindow, nullptr, nullptr, 0, 0, 0, 5, 2), 0);
    EXPECT_TRUE(port().boxes.empty());
}

TEST_F(VmengineServices, EventSoundFallsBackToTheSystemDefault)
{
    ASSERT_EQ(code_of(init()), VME_INIT_OK);
    VMESOUNDOPTION(2, "Multimedia", "Snd");
    // The entry holds a file and a description separated by a comma, and only the part before the
    // comma is used.
    port().profile["win.ini|sounds|SystemDefault"] = "ding.wav,Default Beep";
    EXPECT_STREQ(VMEMMSOUND(3), "ding.wav");
    port().profile["C:\\VELMORA\\velmora.ini|Multimedia|Snd3"] = "tada.wav";
    EXPECT_STREQ(VMEMMSOUND(3), "tada.wav");
    // With no entries left, neither the event's key nor the system default can be read, and the
    // call still answers ding.wav instead of an empty name.
    port().profile.clear();
    EXPECT_STREQ(VMEMMSOUND(3), "ding.wav");
    port().profile["win.ini|sounds|SystemDefault"] = "chimes.wav";
    EXPECT_STREQ(VMEMMSOUND(1), "chimes.wav");
}

TEST_F(VmengineServices, TellUserAndReportWritesTheSameText)
{
    std::vector<std::string> written;
    // The hook holds a reference to the local vector, so it has to be removed before the test
    // ends.
    engine().hooks.write_report = [&written](int kind, int new_line, const std::string& text) {
        written.push_back(std::to_string(kind) + "/" + std::to_string(new_line) + ":" + text);
        return true;
    };
    VMEINTERACTLEVEL(2);
    // Below the interaction level: no box, but the report still gets the text.
    EXPECT_EQ(TellUserAndReport(kMainWindow, "ERROR VME0905: x", "Velmora", 0x10, 0x10, 7, 0, 0, 1, 1), 0);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], "1/1:ERROR VME0905: x");
    engine().hooks = {};
    // Without a report unit nothing is written and nothing fails.
    EXPECT_EQ(TellUserAndReport(kMainWindow, "t", "c", 0, 0, 0, 3, 0, 2, 1), 3);
}

// The result names one problem: 0 for none, 1 for a missing directory, 2 for a bad name and 3 for
// a bad extension. When several are wrong the extension decides, as the last row shows with all
// three at fault.
TEST_F(VmengineServices, OkFileNameInPlace)
{
    struct Case {
        const char* dir;
        const char* name;
        const char* ext;
        int16_t result;
        const char* dir_after;
        const char* ext_after;
    };
    // An accepted extension gains its dot in the caller's buffer and a refused one stays as it
    // was. The directory gets its backslash even when it is missing. Names with a blank or with
    // nine characters are refused.
    const Case cases[] = {
        { nullptr, "file", "txt", 0, nullptr, ".txt" },
        { nullptr, "file", ".text", 3, nullptr, ".text" },
        { nullptr, "file", "a.b", 3, nullptr, "a.b" },
        { nullptr, "file", ".", 3, nullptr, "." },
        { nullptr, "my file", nullptr, 2, nullptr, nullptr },
        { nullptr, "ninechars", nullptr, 2, nullptr, nullptr },
        { nullptr, "file", nullptr, 0, nullptr, nullptr },
        { "C:\\VELMORA", nullptr, nullptr, 0, "C:\\VELMORA\\", nullptr },
        { "C:\\NOWHERE", "file", nullptr, 1, "C:\\NOWHERE\\", nullptr },
        { "C:", nullptr, nullptr, 0, "C:\\", nullptr },          // drive root
        { "C:\\NOWHERE", "bad name", "toolong", 3, "C:\\NOWHERE\\", "toolong" },
    };
    for (const Case& c : cases) {
        // The export writes into its arguments, so each row is copied from its literals into fresh
        // buffers. A null entry is passed on as null, which means that the part is not given.
        char dir[256] = {};
        char ext[256] = {};
        if (c.dir)
            std::strcpy(dir, c.dir);
        if (c.ext)
            std::strcpy(ext, c.ext);
        EXPECT_EQ(VMEOKFILENAME(c.dir ? dir : nullptr, c.name, c.ext ? ext : nullptr), c.result)
            << (c.dir ? c.dir : "-") << " " << (c.name ? c.name : "-") << " " << (c.ext ? c.ext : "-");
        if (c.dir_after) {
            EXPECT_STREQ(dir, c.dir_after);
        }
        if (c.ext_after) {
            EXPECT_STREQ(ext, c.ext_after);
        }
    }
}

// With 0 a trailing backslash is removed, except from a drive root, where it is part of the
// meaning. With 1 it is added, but an empty string stays empty and does not turn into a root.
TEST_F(VmengineServices, NormalizeDirInPlace)
{
    struct Case {
        const char* in;
        int16_t add;
        const char* out;
    };
    const Case cases[] = {
        { "C:\\DATA\\", 0, "C:\\DATA" },
        { "C:\\", 0, "C:\\" },
        { "C:\\DATA", 1, "C:\\DATA\\" },
        { "", 1, "" },
    };
    for (const Case& c : cases) {
        char dir[256] = {};
        std::strcpy(dir, c.in);
        VMENORMALIZEDIR(dir, c.add);
        EXPECT_STREQ(dir, c.out) << c.in;
    }
    // 255 characters and the terminator fill the buffer completely. A backslash would need a byte
    // that is not there, so the string has to stay unchanged.
    char full[256];
    std::memset(full, 'a', 255);
    full[255] = '\0';
    VMENORMALIZEDIR(full, 1);
    EXPECT_EQ(std::strlen(full), 255u);
}

TEST_F(VmengineServices, FileSplitIntoBuffers)
{
    char dir[256];
    char name[256];
    char ext[256];
    // The extension starts at the last dot, so FILE.TAR.GZ is split into FILE.TAR and .GZ.
    EXPECT_EQ(VMEFILESPLIT("C:\\DIR\\FILE.TAR.GZ", dir, name, ext), 7);
    EXPECT_STREQ(dir, "C:\\DIR\\");
    EXPECT_STREQ(name, "FILE.TAR");
    EXPECT_STREQ(ext, ".GZ");
    // Null buffers are skipped and only the name is written. The result still describes the whole
    // path and differs from the plain one above because the name is a wildcard without a
    // directory.
    EXPECT_EQ(VMEFILESPLIT("*.UUE", nullptr, name, nullptr), 11);
    EXPECT_STREQ(name, "*");
    // A null path still empties the buffers, so the directory of the first call does not linger.
    EXPECT_EQ(VMEFILESPLIT(nullptr, dir, name, ext), 0);
    EXPECT_STREQ(dir, "");
    // The path has 3 + 300 + 9 = 312 characters, more than a 256-byte buffer holds. It is refused
    // as a whole and the outputs are emptied, not cut short.
    const std::string too_long = "C:\\" + std::string(300, 'D') + "\\FILE.TXT";
    EXPECT_EQ(VMEFILESPLIT(too_long.c_str(), dir, name, ext), 0);
    EXPECT_STREQ(name, "");
}

// The port knows the ini file but lists no file for its directory, so the directory's own path
// gives 0, as do empty and null names.
TEST_F(VmengineServices, FileExistsIsForFilesOnly)
{
    port().files = { "C:\\VELMORA\\velmora.ini" };
    EXPECT_EQ(VMEFILEEXISTS("C:\\VELMORA\\velmora.ini"), 1);
    EXPECT_EQ(VMEFILEEXISTS("C:\\VELMORA\\other.ini"), 0);
    EXPECT_EQ(VMEFILEEXISTS("C:\\VELMORA"), 0);
    EXPECT_EQ(VMEFILEEXISTS(""), 0);
    EXPECT_EQ(VMEFILEEXISTS(nullptr), 0);
}

TEST_F(VmengineServices, CloseAfterAFailedWriteShowsTheDiskMessage)
{
    // The second case passes owner 0, and its box must then belong to the active window. A
    // different handle from the main window makes this visible.
    port().active = kOtherWindow;
    struct Case {
        int16_t (*close)(int32_t, VME_HWND);
        VME_HWND owner;
        const char* text;
        HWND box_owner;
    };
    const Case cases[] = {
        { VMECLOSET, kMainWindow, "ERROR VME1704: Problem writing to disk...", kMainWindow },
        { VMECLOSEF, 0, "ERROR VME1705: Problem writing to disk...", kOtherWindow },
    };
    for (const Case& c : cases) {
        port().boxes.clear();
        // The failure is noted for a handle without any file behind it. The note alone decides
        // that the close returns 1 and shows the box.
        engine().note_failed_write(4711);
        EXPECT_EQ(c.close(4711, c.owner), 1);
        ASSERT_EQ(port().boxes.size(), 1u);
        EXPECT_EQ(port().boxes[0].text, c.text);
        EXPECT_EQ(port().boxes[0].caption, "Velmora");
        EXPECT_EQ(port().boxes[0].style, 0x30);
        EXPECT_EQ(port().boxes[0].owner, c.box_owner);
        // The failure is reported once; another close of the handle is silent.
        EXPECT_EQ(c.close(4711, c.owner), 0);
        EXPECT_EQ(port().boxes.size(), 1u);
    }
}

} // namespace
} // namespace vme::testing
