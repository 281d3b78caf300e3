// TVMEDialog's hook procedure and the job list a closed dialog leaves,
// against a recording engine and a dialog that records what it shows.
#include "recording_engine.h"

#include <velmora/file_dialog.h>

#include <win/messages.h>

#include <gtest/gtest.h>

#include <map>

namespace velmora::testing {
namespace {

// Setters store what the hook asked for and getters return what the test put in, so a test can
// play both the user and the window. The maps are read with operator[], which gives false or an
// empty text for a control the hook has not touched.
class FakeDialog final : public FileDialogControls {
public:
    std::string caption;
    std::vector<std::string> codes;
    // Starts at -1 because 0 is a real entry of the list (UUE), so a selection of 0 can be told
    // from no selection.
    int selected { -1 };
    std::map<int, bool> checked;
    std::map<int, bool> enabled;
    std::map<int, bool> shown;
    std::map<int, std::string> texts;
    std::string edit;
    bool ctrl { false };
    std::vector<int> posted;
    std::string directory { "C:\\IN\\" };

    // A fixed handle that a message's owner can be compared with; the fixture's active window is
    // 77, so the two kinds of owner cannot be mixed up.
    HWND window() override { return 55; }
    void set_caption(const std::string& text) override { caption = text; }
    void fill_code_list(const std::vector<std::string>& names) override { codes = names; }
    void select_code(int index) override { selected = index; }
    void check(int id, bool on) override { checked[id] = on; }
    void enable(int id, bool on) override { enabled[id] = on; }
    void show(int id, bool on) override { shown[id] = on; }
    void set_text(int id, const std::string& text) override { texts[id] = text; }
    std::string edit_text() override { return edit; }
    bool control_key_down() override { return ctrl; }
    void post_command(int id) override { posted.push_back(id); }
    std::string current_directory() override { return directory; }
    bool directory_exists(const std::string&) override { return true; }
    // A name with a wildcard is no file title, which is how "*.bin" comes to be refused for the
    // clipboard.
    bool valid_file_title(const std::string& name) override { return name.find_first_of("*?") == std::string::npos; }
};

class FileDialogTest : public ::testing::Test {
protected:
    // Every hook made here works on the fixture's one engine, settings file and shared state, so
    // an encode and a decode hook in the same test see each other's changes. The lambdas read the
    // fixture when they are called, so m_hook_script may still be changed after the hook is built.
    FileDialogHook hook(TVCodeStyle style)
    {
        return FileDialogHook(style,
            { m_engine, m_settings, 100, [this] { return m_hook_script; }, [this](WPARAM code) { m_suite_commands.push_back(code); },
                [] { return HWND { 77 }; } },
            m_shared);
    }
    // Drops the owners so that whole message lists can be compared by text alone.
    std::vector<std::string> told() const
    {
        std::vector<std::string> texts;
        for (const auto& t : m_engine.told)
            texts.push_back(t.text);
        return texts;
    }

    // Must stay above m_settings: members are built in the order of declaration, and m_settings
    // asks m_temp for its file.
    TempSettings m_temp;
    SettingsFile m_settings { m_temp.file() };
    RecordingEngine m_engine;
    FileDialogShared m_shared;
    FakeDialog m_dialog;
    bool m_hook_script { false };
    std::vector<WPARAM> m_suite_commands;
};

TEST_F(FileDialogTest, OpeningShowsTheCodeTypeAndTheOptionsInForce)
{
    // Encode and decode keep separate code types. 3 picks BASE64 from the 7 encode names, and 8
    // picks Auto-2, the last of the 9 decode names.
    m_engine.flags[EngineFlag::EncCodeType] = 3;
    m_engine.flags[EngineFlag::DecCodeType] = 8;
    m_shared.zip_first = true;
    m_shared.auto_email = true;
    m_shared.tandrel_first = true;
    auto encode = hook(TVCodeStyle::fsEncode);
    EXPECT_EQ(encode.init_dialog(m_dialog), 1u);
    EXPECT_EQ(m_dialog.codes.size(), 7u);
    EXPECT_EQ(m_dialog.selected, 3);
    EXPECT_EQ(m_dialog.caption, "File to Encode (BASE64)");
    // The two option boxes change meaning with the style: for encode they show zip_first and
    // auto_email, for decode unzipping afterwards and tandrel_first. That is why box 1 is on here
    // but off in the decode dialog below, with the same shared state.
    EXPECT_TRUE(m_dialog.checked[kDlgOption1]);
    EXPECT_TRUE(m_dialog.checked[kDlgOption2]);
    EXPECT_FALSE(m_dialog.enabled[kDlgClipboard]); // Auto E-Mail/Post is on
    EXPECT_TRUE(m_dialog.enabled[kDlgCodeType]);

    // A fresh dialog, so that nothing recorded by the encode hook can satisfy the decode checks.
    FakeDialog decode_dialog;
    auto decode = hook(TVCodeStyle::fsDecode);
    decode.init_dialog(decode_dialog);
    EXPECT_EQ(decode_dialog.codes.size(), 9u);
    EXPECT_EQ(decode_dialog.caption, "File to Decode (Auto-2)");
    EXPECT_FALSE(decode_dialog.checked[kDlgOption1]);
    EXPECT_TRUE(decode_dialog.checked[kDlgOption2]);

    // Inserting into the hooked program: Auto-Script in place of E-Mail/Post.
    m_shared.inserting = true;
    // The stored choice is on but m_hook_script is false, so opening must disable and clear the
    // box and also write the 0 back to the settings.
    m_settings.write_int("Hook App", "AutoScript", 1);
    // With this flag set the code type list is locked, although the same list was enabled in the
    // first dialog of this test.
    m_engine.flags[EngineFlag::EncEmblFile] = 1;
    FakeDialog insert_dialog;
    hook(TVCodeStyle::fsEncode).init_dialog(insert_dialog);
    EXPECT_FALSE(insert_dialog.shown[kDlgClipboard]);
    EXPECT_FALSE(insert_dialog.shown[kDlgOptions]);
    EXPECT_EQ(insert_dialog.texts[kDlgOption2], "&Auto-Script");
    EXPECT_FALSE(insert_dialog.enabled[kDlgOption2]); // no hook script
    EXPECT_FALSE(insert_dialog.checked[kDlgOption2]);
    EXPECT_EQ(m_settings.read_int("Hook App", "AutoScript"), 0);
    EXPECT_FALSE(insert_dialog.enabled[kDlgCodeType]); // EMBL files
}

TEST_F(FileDialogTest, CodeTypeChangesReachTheEngineAndTheSettings)
{
    // Header type 0 is the value to come back to: choosing BASE64 forces it to 1, and leaving
    // BASE64 for UUE must restore the 0, not keep the forced 1.
    m_engine.flags[EngineFlag::EncHeaderType] = 0;
    auto encode = hook(TVCodeStyle::fsEncode);
    encode.init_dialog(m_dialog);
    encode.command(m_dialog, kDlgCodeType, CBN_SELCHANGE, 3);
    EXPECT_EQ(m_engine.flags[EngineFlag::EncHeaderType], 1); // BASE64 is MIME at once
    EXPECT_EQ(m_settings.read_int("Encode", "CodeType"), 3);
    encode.command(m_dialog, kDlgCodeType, CBN_SELCHANGE, 0);
    EXPECT_EQ(m_engine.flags[EngineFlag::EncHeaderType], 0); // back as it was
    EXPECT_EQ(m_engine.flags[EngineFlag::EncCodeType], 0);
    EXPECT_EQ(m_dialog.caption, "File to Encode (UUE)");

    // User Defined without a table of 64 characters: list, caption and the
    // code in force all go back to UUE.
    encode.command(m_dialog, kDlgCodeType, CBN_SELCHANGE, 4);
    // Code type 4 was chosen just before, so ending at 0 shows that the fallback is UUE itself and
    // not the previous choice.
    m_engine.texts[EngineText::AlternateTable] = "short";
    encode.command(m_dialog, kDlgCodeType, CBN_SELCHANGE, 2);
    // The list is compared as a whole, so this also proves that the three changes before it raised
    // no message.
    EXPECT_EQ(told(), (std::vector<std::string> { "ERROR VMD2904: You must first create a valid code table!" }));
    EXPECT_EQ(m_dialog.selected, 0);
    EXPECT_EQ(m_dialog.caption, "File to Encode (UUE)");
    EXPECT_EQ(m_engine.flags[EngineFlag::EncCodeType], 0);
    EXPECT_EQ(m_settings.read_int("Encode", "CodeType"), 0);

    // With a table of 64 it is taken.
    m_engine.texts[EngineText::AlternateTable] = std::string(64, 'x');
    // Only the length of the table is tested here: 64 equal characters are accepted, so the dialog
    // does not look for repeats.
    encode.command(m_dialog, kDlgCodeType, CBN_SELCHANGE, 2);
    EXPECT_EQ(m_engine.flags[EngineFlag::EncCodeType], 2);
    EXPECT_EQ(m_dialog.caption, "File to Encode (User Defined)");

    // Decode: the Base64 method goes back to MIME; its own message.
    auto decode = hook(TVCodeStyle::fsDecode);
    decode.init_dialog(m_dialog);
    // Set after the dialog has opened, so that the 0 found below must come from the change of code
    // type and not from init_dialog.
    m_engine.flags[EngineFlag::DecBase64Mode] = 1;
    decode.command(m_dialog, kDlgCodeType, CBN_SELCHANGE, 8);
    EXPECT_EQ(m_engine.flags[EngineFlag::DecCodeType], 8);
    EXPECT_EQ(m_engine.flags[EngineFlag::DecBase64Mode], 0);
    EXPECT_EQ(m_settings.read_int("Decode", "CodeType"), 8);
    m_engine.texts[EngineText::AlternateTable] = "";
    decode.command(m_dialog, kDlgCodeType, CBN_SELCHANGE, 2);
    // The encode message is still in the list, hence back(). Encode reports VMD2904 and decode
    // VMD2905 with the same words.
    EXPECT_EQ(told().back(), "ERROR VMD2905: You must first create a valid code table!");
    // Code type 8 was in force before the refusal, so decode too falls back to UUE and not to its
    // last valid choice.
    EXPECT_EQ(m_dialog.caption, "File to Decode (UUE)");
}

TEST_F(FileDialogTest, ClipboardButtonRefusesWhatCannotWorkWithTheClipboard)
{
    // In the rows that are taken, posted is the button the hook presses to close the dialog.
    // Encoding needs the chosen files and so goes through IDOK, while decoding reads the clipboard
    // and leaves with IDCANCEL, ignoring the "*.*" in the edit field. In the refused rows posted
    // stays 0 and is not compared, because nothing may be posted at all.
    struct Case {
        const char* name;
        TVCodeStyle style;
        const char* settings;
        const char* edit;
        const char* message; // nullptr: taken
        int posted;
    } cases[] = {
        { "encode a file", TVCodeStyle::fsEncode, "", "data.bin other.bin", nullptr, IDOK },
        { "decode the clipboard", TVCodeStyle::fsDecode, "", "*.*", nullptr, IDCANCEL },
        { "all in one file", TVCodeStyle::fsEncode, "[Encode]\nAllOneFile=1\n", "data.bin", "ERROR VMD2900", 0 },
        { "a pattern", TVCodeStyle::fsEncode, "", "*.bin", "ERROR VMD2901", 0 },
        { "no name", TVCodeStyle::fsEncode, "", "", "ERROR VMD2901", 0 },
        { "tandrel first", TVCodeStyle::fsDecode, "[Decode]\nTandrel=1\n", "", "ERROR VMD2902", 0 },
        { "memory swapping", TVCodeStyle::fsDecode, "[Velmora]\nMemorySwapMode=1\n", "", "ERROR VMD2903", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings must be in the file before the hook opens the dialog. Messages and shared
        // state are reset as well, so that one row's clipboard_mode cannot leak into the next.
        m_temp.write(c.settings);
        m_engine.told.clear();
        m_shared = {};
        FakeDialog dialog;
        dialog.edit = c.edit;
        auto h = hook(c.style);
        h.init_dialog(dialog);
        EXPECT_EQ(h.command(dialog, kDlgClipboard, BN_CLICKED, 0), 0u);
        if (c.message) {
            ASSERT_EQ(m_engine.told.size(), 1u);
            // rfind with position 0 tests for a prefix, so the row needs the message number but
            // not its wording.
            EXPECT_EQ(m_engine.told[0].text.rfind(c.message, 0), 0u);
            // These messages belong to the dialog's own window, unlike the E-Mail/Post one, which
            // goes to the active window.
            EXPECT_EQ(m_engine.told[0].owner, 55);
            EXPECT_FALSE(m_shared.clipboard_mode);
            EXPECT_TRUE(dialog.posted.empty());
        } else {
            EXPECT_TRUE(m_engine.told.empty());
            EXPECT_TRUE(m_shared.clipboard_mode);
            EXPECT_EQ(dialog.posted, (std::vector<int> { c.posted }));
        }
        // Holds for refused and accepted rows alike: the clipboard button does not hand the edit
        // text on as a pattern.
        EXPECT_TRUE(m_shared.typed.empty());
    }
}

TEST_F(FileDialogTest, OptionBoxesWriteTheirSettingsAndAsk)
{
    auto encode = hook(TVCodeStyle::fsEncode);
    encode.init_dialog(m_dialog);
    // A click flips the shared option, and the box and the settings file then follow it; the test
    // sends no box state along.
    encode.command(m_dialog, kDlgOption1, BN_CLICKED, 0);
    EXPECT_TRUE(m_shared.zip_first);
    EXPECT_TRUE(m_dialog.checked[kDlgOption1]);
    EXPECT_EQ(m_settings.read_int("Encode", "ZIPFirst"), 1);

    // E-Mail/Post needs a return address.
    encode.command(m_dialog, kDlgOption2, BN_CLICKED, 0);
    // Without a return address the click is undone: message shown, option off, box unchecked.
    EXPECT_FALSE(m_shared.auto_email);
    EXPECT_FALSE(m_dialog.checked[kDlgOption2]);
    ASSERT_EQ(m_engine.told.size(), 1u);
    EXPECT_EQ(m_engine.told[0].owner, 77); // the active window
    // The same click now succeeds, and turning E-Mail/Post on takes the clipboard button away, as
    // opening the dialog with it on does.
    m_settings.write("E-Mail/Post", "ReturnAddress", "me@example.org");
    encode.command(m_dialog, kDlgOption2, BN_CLICKED, 0);
    EXPECT_TRUE(m_shared.auto_email);
    EXPECT_FALSE(m_dialog.enabled[kDlgClipboard]);
    EXPECT_EQ(m_settings.read_int("Encode", "AutoEMail"), 1);

    // Tandrel First against Dump Files: No keeps it off, Yes turns dumping off.
    auto decode = hook(TVCodeStyle::fsDecode);
    decode.init_dialog(m_dialog);
    // Dump Files and Tandrel First exclude each other, so the hook has to ask. The answer is
    // changed between two identical clicks to walk both branches.
    m_engine.flags[EngineFlag::DecDumpOption] = 1;
    m_engine.answers["Dump Files"] = IDNO;
    decode.command(m_dialog, kDlgOption2, BN_CLICKED, 0);
    EXPECT_FALSE(m_shared.tandrel_first);
    EXPECT_EQ(m_settings.read_int("Decode", "Tandrel"), 0);
    m_engine.answers["Dump Files"] = IDYES;
    decode.command(m_dialog, kDlgOption2, BN_CLICKED, 0);
    EXPECT_TRUE(m_shared.tandrel_first);
    // Yes must clear dumping in two places, the engine's flag now and TempDirOn in the settings,
    // or it would be back at the next start.
    EXPECT_EQ(m_engine.flags[EngineFlag::DecDumpOption], 0);
    EXPECT_EQ(m_settings.read_int("Decode", "TempDirOn"), 0);
    EXPECT_EQ(m_settings.read_int("Decode", "Tandrel"), 1);
    decode.command(m_dialog, kDlgOption1, BN_CLICKED, 0);
    EXPECT_EQ(m_settings.read_int("Decode", "UNZIPAfter"), 1);
}

TEST_F(FileDialogTest, OptionsButtonAndCtrlOk)
{
    auto encode = hook(TVCodeStyle::fsEncode);
    encode.init_dialog(m_dialog);
    // Upper case and without a closing backslash, so the saved value shows both being put right:
    // "C:\IN\DATA" becomes "c:\in\data\".
    m_dialog.directory = "C:\\IN\\DATA";
    encode.command(m_dialog, kDlgOptions, BN_CLICKED, 0);
    // The dialog is dismissed through IDCANCEL, so no file is taken, and the suite gets its
    // command: 31 from an encode dialog, 32 from a decode one.
    EXPECT_EQ(m_dialog.posted, (std::vector<int> { IDCANCEL }));
    EXPECT_EQ(m_settings.read_text("Velmora", "ActiveDirectory"), "c:\\in\\data\\");
    EXPECT_EQ(m_suite_commands, (std::vector<WPARAM> { 31 }));

    FakeDialog dialog;
    auto decode = hook(TVCodeStyle::fsDecode);
    decode.init_dialog(dialog);
    // Two names are typed but only the first becomes the pattern; "second.uue" is dropped.
    dialog.edit = "*.uu* second.uue";
    decode.command(dialog, IDOK, BN_CLICKED, 0); // Ctrl not down: nothing of the program's
    EXPECT_FALSE(m_shared.pattern);
    dialog.ctrl = true;
    decode.command(dialog, IDOK, BN_CLICKED, 0);
    EXPECT_TRUE(m_shared.pattern);
    EXPECT_EQ(m_shared.typed, "*.uu*");
    // One entry only, so the OK without Ctrl posted nothing. After Ctrl+OK the dialog reports a
    // cancel, and it is the pattern flag that tells finish_file_dialog to build a list all the
    // same.
    EXPECT_EQ(dialog.posted, (std::vector<int> { IDCANCEL }));
    decode.command(dialog, kDlgOptions, BN_CLICKED, 0);
    EXPECT_EQ(m_suite_commands.back(), 32u);
}

TEST_F(FileDialogTest, TheClosedDialogLeavesAJobList)
{
    // Different numbers for the two directions, so that each job entry shows which flag its code
    // type was taken from.
    m_engine.flags[EngineFlag::EncCodeType] = 5;
    m_engine.flags[EngineFlag::DecCodeType] = 7;
    const auto no_matches = [](const std::string&) { return std::vector<std::string> {}; };
    // Chosen files, in the platform's order, with the code type and kind in force.
    auto chosen = finish_file_dialog(TVCodeStyle::fsEncode, m_engine, true, { "C:\\IN\\B.BIN", "C:\\IN\\A.BIN" }, "c:\\in b.bin a.bin",
        m_shared, std::nullopt, no_matches);
    EXPECT_TRUE(chosen.result);
    // An entry is path, code type and kind. Encoding gives 5 and kind 0, the decode entries
    // further down 7 and kind 1. The paths are lowered but not sorted, so b.bin stays ahead of
    // a.bin.
    EXPECT_EQ(chosen.entries, (JobEntries { { "c:\\in\\b.bin", 5, 0 }, { "c:\\in\\a.bin", 5, 0 } }));
    EXPECT_TRUE(chosen.message.empty());
    // The script dialog makes encode entries as well.
    auto script = finish_file_dialog(TVCodeStyle::fsStandard, m_engine, true, { "C:\\S.VMS" }, "C:\\S.VMS", m_shared, std::nullopt, no_matches);
    EXPECT_EQ(script.entries, (JobEntries { { "c:\\s.vms", 5, 0 } }));
    // A pattern: its matches, in lower case; none is reported.
    m_shared.pattern = true;
    // The dialog itself returned false here, as it does after the posted IDCANCEL; the pattern
    // turns that into a true result.
    auto pattern = finish_file_dialog(TVCodeStyle::fsDecode, m_engine, false, {}, "", m_shared, std::string("C:\\IN\\*.UU*"),
        [](const std::string& p) {
            // The finder gets the pattern exactly as typed, and file_name keeps that case too;
            // only the entries are lowered.
            EXPECT_EQ(p, "C:\\IN\\*.UU*");
            return std::vector<std::string> { "C:\\IN\\Hidden.UUE", "C:\\IN\\X.UU" };
        });
    EXPECT_TRUE(pattern.result);
    EXPECT_EQ(pattern.file_name, "C:\\IN\\*.UU*");
    EXPECT_EQ(pattern.entries, (JobEntries { { "c:\\in\\hidden.uue", 7, 1 }, { "c:\\in\\x.uu", 7, 1 } }));
    auto none = finish_file_dialog(TVCodeStyle::fsDecode, m_engine, false, {}, "", m_shared, std::string("C:\\IN\\*.Q"), no_matches);
    // No match is still a true result with an empty list, so a caller has to look at the message
    // to tell it from a list with work in it.
    EXPECT_TRUE(none.result);
    EXPECT_TRUE(none.entries.empty());
    EXPECT_EQ(none.message, "ERROR VMD2908: No files of that type found!");
    // Decode from the clipboard: true with no files.
    m_shared.pattern = false;
    m_shared.clipboard_mode = true;
    // Again a false dialog result becomes true, this time through clipboard_mode, which is copied
    // into the outcome for the caller.
    auto clipboard = finish_file_dialog(TVCodeStyle::fsDecode, m_engine, false, {}, "", m_shared, std::nullopt, no_matches);
    EXPECT_TRUE(clipboard.result);
    EXPECT_TRUE(clipboard.entries.empty());
    EXPECT_TRUE(clipboard.clipboard_mode);
    // Cancel.
    m_shared.clipboard_mode = false;
    // With both pattern and clipboard_mode off, nothing overrides the dialog's own false.
    EXPECT_FALSE(finish_file_dialog(TVCodeStyle::fsEncode, m_engine, false, {}, "", m_shared, std::nullopt, no_matches).result);
}

} // namespace
} // namespace velmora::testing
