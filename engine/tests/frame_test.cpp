// The handshake, ownership, job result and status exports.
#include "tests/engine_fixture.h"

#include <cstring>
#include <string>

namespace vme::testing {
namespace {

using VmengineFrame = EngineTest;

TEST_F(VmengineFrame, InitTwiceKeepsTheFirstOwner)
{
    // Comparing the whole result also fixes the high word, the code, at 0.
    EXPECT_EQ(init(kMainWindow), kMainWindow);
    // Window, version, message and path would all be accepted on their own, so the refusal can
    // only come from the first init.
    const int32_t second = init(kOtherWindow, 2000, 30, 3, "C:\\WINDOWS\\other.ini");
    EXPECT_EQ(code_of(second), VME_INIT_ALREADY);
    EXPECT_EQ(owner_of(second), kMainWindow);
    EXPECT_EQ(VMEQUERYDLLOWNER(-1), kMainWindow);
    EXPECT_EQ(engine().frame.ini_path, "C:\\VELMORA\\velmora.ini");
    EXPECT_EQ(engine().frame.progress_message, 1025);
}

// A wrong version or window leaves no owner behind. A bad ini path is found later: the owner is
// already stored, yet the engine stays uninitialised.
TEST_F(VmengineFrame, InitRefusals)
{
    struct Case {
        HWND owner;
        uint16_t minor;
        uint16_t major;
        const char* ini;
        uint16_t code;
        HWND owner_after; // what VMEQUERYDLLOWNER(-1) answers afterwards
        const char* box;  // text of the box shown, nullptr: none
    };
    // The ini rows fail in turn on a missing directory, a base name of 11 characters, an extension
    // of four letters and no path.
    const Case cases[] = {
        { kMainWindow, 29, 3, "C:\\VELMORA\\velmora.ini", VME_INIT_BAD_VERSION, 0,
            "ERROR VME0008: Incompatible VMENGINE.DLL version!\r\n\r\nRequested version: 3.29\r\n\r\nCurrent version: 3.30" },
        { kMainWindow, 30, 4, "C:\\VELMORA\\velmora.ini", VME_INIT_BAD_VERSION, 0,
            "ERROR VME0008: Incompatible VMENGINE.DLL version!\r\n\r\nRequested version: 4.30\r\n\r\nCurrent version: 3.30" },
        { kNoWindow, 30, 3, "C:\\VELMORA\\velmora.ini", VME_INIT_NOT_A_WINDOW, 0, nullptr },
        { 0, 30, 3, "C:\\VELMORA\\velmora.ini", VME_INIT_NOT_A_WINDOW, 0, nullptr },
        { kMainWindow, 30, 3, "C:\\MISSING\\velmora.ini", VME_INIT_BAD_INI_PATH, kMainWindow, nullptr },
        { kMainWindow, 30, 3, "C:\\VELMORA\\toolongname.ini", VME_INIT_BAD_INI_PATH, kMainWindow, nullptr },
        { kMainWindow, 30, 3, "C:\\VELMORA\\velmora.text", VME_INIT_BAD_INI_PATH, kMainWindow, nullptr },
        { kMainWindow, 30, 3, nullptr, VME_INIT_BAD_INI_PATH, kMainWindow, nullptr },
    };
    for (const Case& c : cases) {
        // Each case needs a fresh engine and port, since an owner or a box left by the case before
        // would spoil the checks.
        SetUp();
        const int32_t result = init(c.owner, 1025, c.minor, c.major, c.ini);
        EXPECT_EQ(code_of(result), c.code) << (c.ini ? c.ini : "nil");
        EXPECT_EQ(VMEQUERYDLLOWNER(-1), c.owner_after);
        EXPECT_FALSE(engine().frame.initialised);
        // Not initialised: ownership cannot be handed on.
        EXPECT_EQ(VMEQUERYDLLOWNER(kOtherWindow), -1);
        if (c.box) {
            ASSERT_EQ(port().boxes.size(), 1u);
            EXPECT_EQ(port().boxes[0].text, c.box);
            EXPECT_EQ(port().boxes[0].caption, "Velmora");
            EXPECT_EQ(port().boxes[0].style, 0x10);
            EXPECT_EQ(port().boxes[0].owner, 0); // the owner before the call
        } else {
            EXPECT_TRUE(port().boxes.empty());
        }
    }
}

TEST_F(VmengineFrame, BareIniNameLiesInTheWindowsDirectory)
{
    EXPECT_EQ(code_of(init(kMainWindow, 1025, 30, 3, "velmora.ini")), VME_INIT_OK);
    // The name is stored as given, with no directory put in front.
    EXPECT_EQ(engine().frame.ini_path, "velmora.ini");
    // A successful init also tells the platform which window is the owner.
    EXPECT_EQ(port().application, kMainWindow);
}

TEST_F(VmengineFrame, ProgressMessageNumberActuallyPosted)
{
    struct Case {
        uint16_t requested;
        uint16_t posted;
    };
    // 1125 and 33791 are the two ends of the accepted range. 1124, 33792 and 0 lie outside and
    // become 1025.
    const Case cases[] = { { 1124, 1025 }, { 1125, 1125 }, { 33791, 33791 }, { 33792, 1025 }, { 0, 1025 } };
    for (const Case& c : cases) {
        SetUp();
        ASSERT_EQ(code_of(init(kMainWindow, c.requested)), VME_INIT_OK);
        post_engine_update();
        ASSERT_EQ(port().posted.size(), 1u);
        EXPECT_EQ(port().posted[0].message, c.posted) << c.requested;
        EXPECT_EQ(port().posted[0].window, kMainWindow);
        EXPECT_EQ(port().posted[0].wparam, 0);
        EXPECT_EQ(port().posted[0].lparam, 0);
    }
}

// -1 only asks for the owner. Another value tries to hand ownership on and answers the previous
// owner, or -1 when the engine is not initialised or the window does not exist.
TEST_F(VmengineFrame, OwnershipHandOver)
{
    EXPECT_EQ(VMEQUERYDLLOWNER(-1), 0);
    EXPECT_EQ(VMEQUERYDLLOWNER(kMainWindow), -1); // not initialised
    ASSERT_EQ(code_of(init()), VME_INIT_OK);
    EXPECT_EQ(VMEQUERYDLLOWNER(kNoWindow), -1);
    EXPECT_EQ(VMEQUERYDLLOWNER(-1), kMainWindow);
    EXPECT_EQ(VMEQUERYDLLOWNER(kOtherWindow), kMainWindow);
    // The platform's application window follows the new owner.
    EXPECT_EQ(port().application, kOtherWindow);
    EXPECT_EQ(VMEQUERYDLLOWNER(-1), kOtherWindow);
    // Only the low word names the window.
    EXPECT_EQ(VMEQUERYDLLOWNER(0x00050000 | kMainWindow), kOtherWindow);
    // 0x00050064 has the low word 100, so the call above gave ownership back to the main window.
    EXPECT_EQ(VMEQUERYDLLOWNER(-1), kMainWindow);
}

TEST_F(VmengineFrame, ResetOnlyByTheOwnerOrMinusOne)
{
    ASSERT_EQ(code_of(init()), VME_INIT_OK);
    VMERESETDLL(kOtherWindow);
    // Unlike the hand-over, reset compares all 32 bits: 0x00010064 is not 100.
    VMERESETDLL(0x00010000 | kMainWindow); // a high word makes it another value
    EXPECT_TRUE(engine().frame.initialised);
    EXPECT_EQ(VMEQUERYDLLOWNER(-1), kMainWindow);

    VMERESETDLL(kMainWindow);
    EXPECT_FALSE(engine().frame.initialised);
    // Reset forgets the owner as well as the initialised state, which lets another window call
    // init.
    EXPECT_EQ(VMEQUERYDLLOWNER(-1), 0);
    EXPECT_EQ(port().application, 0);

    ASSERT_EQ(code_of(init(kOtherWindow)), VME_INIT_OK);
    VMERESETDLL(-1);
    EXPECT_FALSE(engine().frame.initialised);
    EXPECT_EQ(code_of(init(kMainWindow)), VME_INIT_OK);
}

// Reset gives up ownership only. Code type 4 survives it, and the next init brings back the
// default 0.
TEST_F(VmengineFrame, ResetKeepsSettingsUntilTheNextInit)
{
    ASSERT_EQ(code_of(init()), VME_INIT_OK);
    VMESETENCCODETYPE(4);
    VMERESETDLL(-1);
    EXPECT_EQ(VMESETENCCODETYPE(-1), 4);
    ASSERT_EQ(code_of(init()), VME_INIT_OK);
    EXPECT_EQ(VMESETENCCODETYPE(-1), 0);
}

TEST_F(VmengineFrame, JobResultNamesTheFirstErrorAndWarning)
{
    // 905 takes the error word and 901 the warning word; 908 and -903 come too late to be
    // recorded.
    for (int code : { 905, -901, 908, -903 })
        SetLastEngineError(code);
    EXPECT_EQ(engine().job.result.value(), (901u << 16) | 905u);
    // Clears both words, so that the next job can record its own first error and warning.
    VMEINITVARIABLES();
    EXPECT_EQ(engine().job.result.value(), 0u);
}

TEST_F(VmengineFrame, UpdateInfoAndTitle)
{
    ASSERT_EQ(code_of(init()), VME_INIT_OK);
    char title[256];
    // The fill shows that the export writes the terminator itself.
    std::memset(title, 'x', sizeof title);
    EXPECT_EQ(VMEGETUPDATEINFO(title), -1);
    EXPECT_STREQ(title, "Velmora");

    JobState& job = engine().job;
    // Repairing alone gives -2. Once encoding is set too, the encode code type is reported
    // instead.
    job.flags.repairing = true;
    EXPECT_EQ(VMEGETUPDATEINFO(title), -2);
    VMESETENCCODETYPE(1);
    job.flags.encoding = true;
    EXPECT_EQ(VMEGETUPDATEINFO(title), 1);
    job.flags = {};
    job.flags.decoding = true;
    // While decoding, 7 is added to the code type: Auto-1 is 7 and gives 14, and type 3 below
    // gives 10.
    EXPECT_EQ(VMEGETUPDATEINFO(title), 14); // Auto-1 by default
    VMESETDECCODETYPE(0x0109);                  // low byte above 8: counts as Auto-1
    EXPECT_EQ(VMEGETUPDATEINFO(title), 14);
    VMESETDECCODETYPE(3);
    EXPECT_EQ(VMEGETUPDATEINFO(title), 10);
    job.flags = {};
    // 7 is a decode type only; as an encode type it is out of range.
    VMESETENCCODETYPE(7);                       // counts as UUE
    job.flags.encoding = true;
    EXPECT_EQ(VMEGETUPDATEINFO(title), 0);
    job.flags = {};
    job.flags.decoding = true;
    // 300 characters are cut to 255, so that the title and its terminator fit the caller's 256
    // bytes.
    job.update_title = std::string(300, 'T');
    VMEGETUPDATEINFO(title);
    EXPECT_EQ(std::strlen(title), 255u);
}

TEST_F(VmengineFrame, StatusTexts)
{
    ASSERT_EQ(code_of(init()), VME_INIT_OK);
    EXPECT_STREQ(VMEGETDONETEXT(), "Process not completed...");
    EXPECT_STREQ(VMENGINECOMPILEINFO(), "3.3 Revision 0 Build d");
    EXPECT_STREQ(VMEGETINPUTFILEDATA(), "");

    JobState& job = engine().job;
    job.encode_input_path = "C:\\DATA\\PICTURE.GIF";
    job.decode_input_display = "Clipboard";
    job.output_name = "picture.uue";
    EXPECT_STREQ(VMEGETINPUTFILEDATA(), ""); // idle
    job.flags.encoding = true;
    // The encode path is shown in lower case, while the decode text below appears as stored.
    EXPECT_STREQ(VMEGETINPUTFILEDATA(), "c:\\data\\picture.gif");
    // The encoding flag is still set, so this also shows that decoding takes precedence.
    job.flags.decoding = true;
    EXPECT_STREQ(VMEGETINPUTFILEDATA(), "Clipboard");
    EXPECT_STREQ(VMEGETOUTPUTFILEDATA(), "picture.uue");
    port().directories.insert("C:\\SPOOL\\");
    ASSERT_EQ(VMEENABLEEMAILMODE(const_cast<char*>("C:\\SPOOL\\")), VME_EMAIL_ON);
    // In e-mail mode a fixed text replaces the output name, although job.output_name is still set.
    EXPECT_STREQ(VMEGETOUTPUTFILEDATA(), "E-Mail/Post Data");

    // The first argument switches the caller's percentage on, the second is the percentage.
    VMESETTOTALJOBPERCENT(1, 42);
    EXPECT_TRUE(job.use_caller_percent);
    EXPECT_EQ(job.caller_percent, 42);
}

TEST_F(VmengineFrame, EMailPostRecord)
{
    EMailPostData data {};
    VMEGETEMAILPOSTDATA(&data);
    EXPECT_EQ(static_cast<int>(data.flag), 0);
    // The local record was zeroed, so the 1 was written by the engine as its default.
    EXPECT_EQ(static_cast<int>(data.parts), 1);
    EXPECT_STREQ(data.path, "");

    EMailPostData given {};
    given.flag = 1;
    given.parts = 7;
    std::strcpy(given.path, "c:\\spool\\a0509120");
    std::memset(given.subject, 'S', sizeof given.subject); // no NUL in the field
    EXPECT_EQ(VMESETEMAILPOSTDATA(&given), 1);
    VMEGETEMAILPOSTDATA(&data);
    EXPECT_EQ(static_cast<int>(data.flag), 1);
    EXPECT_EQ(static_cast<int>(data.parts), 7);
    EXPECT_STREQ(data.path, "c:\\spool\\a0509120");
    // An unterminated subject comes back cut to 255 characters and terminated.
    EXPECT_EQ(std::strlen(data.subject), 255u);

    // Without a record the empty record comes back, and a record handed in
    // is kept (a mail queued outside e-mail mode needs it).
    engine().email_record.reset();
    VMEGETEMAILPOSTDATA(&data);
    EXPECT_EQ(static_cast<int>(data.parts), 1);
    EXPECT_STREQ(data.path, "");
    // The copy brings the terminator that the earlier fill left out, so the subject can be
    // compared whole.
    std::strcpy(given.subject, "VELMORA SOFTWARE REQUEST");
    EXPECT_EQ(VMESETEMAILPOSTDATA(&given), 1);
    VMEGETEMAILPOSTDATA(&data);
    EXPECT_STREQ(data.path, "c:\\spool\\a0509120");
    EXPECT_STREQ(data.subject, "VELMORA SOFTWARE REQUEST");
    EXPECT_EQ(VMESETEMAILPOSTDATA(nullptr), 0);
    engine().email_record.reset();
    EXPECT_EQ(VMEENABLEEMAILMODE(const_cast<char*>("C:\\WINDOWS\\")), VME_EMAIL_NO_RECORD);
    EXPECT_FALSE(engine().settings.encode.email_mode);
    // Callers pass this record by pointer, so its size is part of the interface.
    static_assert(sizeof(EMailPostData) == 518);
}

TEST_F(VmengineFrame, CloseUpShopRunsTheCleanUpOfItsKind)
{
    int encode = 0;
    int decode = 0;
    engine().hooks.encode_cleanup = [&encode] { ++encode; };
    engine().hooks.decode_cleanup = [&decode] { ++decode; };
    // 1 selects the encode clean-up and 0 the decode one. Calling them unequally often would
    // reveal a mix-up.
    VMECLOSEUPSHOP(1);
    VMECLOSEUPSHOP(0);
    VMECLOSEUPSHOP(1);
    EXPECT_EQ(encode, 2);
    EXPECT_EQ(decode, 1);
    // The hooks hold references to the two local counters and must not outlive them.
    engine().hooks = {};
}

} // namespace
} // namespace vme::testing
