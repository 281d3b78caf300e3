/*
 * Checks the settings behind the configuration notebook without showing a window. Typed values go
 * through small validators first; then pages are loaded from a settings file, edited as plain
 * structs and handed to save_notebook, which runs one saver per page and applies the result after
 * a successful save. The Notebook fixture joins a temporary file, a recording engine and a message
 * callback, so a test can compare the keys written, the messages told and the number of applies.
 * The last tests cover the extension list, the association entries, and what cancelling or erasing
 * defaults does to the file.
 */
#include "recording_engine.h"

#include <velmora/configuration.h>

#include <win/messages.h>

#include <gtest/gtest.h>

#include <map>

namespace velmora::testing {
namespace {

using Keys = std::map<std::string, std::string>; // "Section.Key" -> value

// The pages the notebook shows with their fields, as loaded.
struct NotebookPages {
    EncodePage encode;
    DecodePage decode;
};

NotebookPages load_notebook(const SettingsFile& file)
{
    return { load_encode_page(file), load_decode_page(file) };
}

// Holds what one OK needs, so a case starts from its own file and an empty message list. A
// question that a test did not expect is answered with IDNO and still shows up in told.
struct Notebook {
    TempSettings temp;
    RecordingEngine engine;
    int applied { 0 };
    std::vector<TellUser> told;
    int answer { IDNO };

    // Builds a fresh pass around the file as it is now. The order of the savers fixes the page
    // number in a refusal, 0 for encode and 1 for decode. The savers hold pages by reference,
    // which works because they run before this call returns.
    SaveOutcome ok(const NotebookPages& pages, int selected = 0)
    {
        SettingsChanges changes;
        const SettingsFile file = temp.file();
        // The message is recorded before the answer goes back, so the saver can act on the answer
        // at once and the test can still look at the question afterwards.
        PassContext pass { file, engine, changes, [this](const TellUser& message) {
                              told.push_back(message);
                              return answer;
                          } };
        const std::vector<PageSave> savers { [&](PassContext& p) { return save_encode_page(pages.encode, p); },
            [&](PassContext& p) { return save_decode_page(pages.decode, p); } };
        return save_notebook(savers, selected, pass, [this] { ++applied; });
    }

    // Asks for the file anew, so the keys compared are the stored ones and not the changes
    // collected during the pass.
    void expect_keys(const Keys& keys) const { expect_ini_keys(temp.file(), keys); }
};

TEST(ConfigurationValues, TypedValuesAreCheckedBeforeTheyAreKept)
{
    EXPECT_TRUE(valid_code_table(kDefaultUserTable));
    // The first 64 characters pass on their own as well, while 63 characters, or one more than the
    // whole default, do not.
    EXPECT_TRUE(valid_code_table(std::string(kDefaultUserTable).substr(0, 64)));
    std::string duplicate = kDefaultUserTable;
    // Copying the neighbour makes one character occur twice, so two different values would be
    // encoded alike.
    duplicate[5] = duplicate[6];
    std::string control = kDefaultUserTable;
    control[10] = '\t';
    std::string blank = kDefaultUserTable;
    blank[3] = ' ';
    for (const std::string& bad : { duplicate, control, blank, std::string(kDefaultUserTable).substr(0, 63), std::string(kDefaultUserTable) + "x", std::string() })
        EXPECT_FALSE(valid_code_table(bad)) << bad;

    for (const char* good : { "644", "000", "777" })
        EXPECT_TRUE(valid_octal_mode(good)) << good;
    // A mode is exactly three digits from 0 to 7: 648 fails for its 8, and " 64" has the right
    // length but starts with a blank.
    for (const char* bad : { "648", "64", "6444", "", "6a4", " 64" })
        EXPECT_FALSE(valid_octal_mode(bad)) << bad;

    // Sweeping past both ends pins the rule at its edges: 20 and 80 pass, 16 and 84 do not, and 78
    // fails because it is no multiple of four.
    for (int length = 0; length <= 100; ++length)
        EXPECT_EQ(valid_line_length(length), length >= 20 && length <= 80 && length % 4 == 0) << length;

    for (const char* good : { "1", "25", "119", "65535" })
        EXPECT_TRUE(valid_port(good)) << good;
    // 65536 is one past the largest 16-bit number, and 99999 has five digits like a good port, so
    // both must fail by value and not by length.
    for (const char* bad : { "0", "65536", "100000", "", "-1", "8a", "99999" })
        EXPECT_FALSE(valid_port(bad)) << bad;

    struct Extension {
        const char* typed;
        const char* stored; // nullptr: refused
    };
    // A missing dot is added and letters are raised, so uue becomes .UUE. Without a dot four
    // characters are too many, while with one .abcdef still fits and .abcdefg does not. The word
    // default is stored as Default, whether it was typed in small or capital letters.
    for (const Extension& c : std::vector<Extension> { { "uue", ".UUE" }, { "default", "Default" }, { "DEFAULT", "Default" }, { ".abcdef", ".ABCDEF" },
             { ".u", ".U" }, { "abcd", nullptr }, { "", nullptr }, { ".", nullptr }, { "a.b", nullptr }, { "u e", nullptr }, { ".uu e", nullptr },
             { ".abcdefg", nullptr } }) {
        const auto stored = normalize_encode_extension(c.typed);
        if (c.stored)
            EXPECT_EQ(stored, std::optional<std::string>(c.stored)) << c.typed;
        else
            EXPECT_FALSE(stored) << c.typed;
    }

    // Zero is accepted as a typed number, although saving an encode page that holds 0 is refused,
    // so this check alone does not make a value fit to store.
    EXPECT_EQ(typed_bytes_per_file("0"), 0);
    EXPECT_EQ(typed_bytes_per_file("16384000"), 16384000);
    // The last value does not fit in 32 bits and has to be refused instead of wrapping round to a
    // number that looks valid.
    for (const char* bad : { "", "-1", "16384001", "12x", "99999999999" })
        EXPECT_FALSE(typed_bytes_per_file(bad)) << bad;
}

TEST(ConfigurationValues, LinesPerFileFollowTheLineEnds)
{
    // A line costs its length plus its end, two bytes for CR LF and one otherwise, and a started
    // line counts in full: 60000 / 62 = 967.7 gives 968, and 60000 / 61 = 983.6 gives 984.
    EXPECT_EQ(lines_per_file(60000, 60, 0), 968); // MS-DOS, CR LF
    EXPECT_EQ(lines_per_file(60000, 60, 1), 984); // MAC
    EXPECT_EQ(lines_per_file(60000, 60, 2), 984); // UNIX
    // 62 bytes are exactly one line of 60 with its CR LF, and one more byte starts a second line.
    EXPECT_EQ(lines_per_file(62, 60, 0), 1);
    EXPECT_EQ(lines_per_file(63, 60, 0), 2);
    EXPECT_EQ(lines_per_file(16384000, 80, 0), 199805);
    EXPECT_EQ(bytes_per_file_label(968), "Bytes per File (968 Lines&/File):");
}

TEST(ConfigurationNotebook, PagesLoadChangeAndSaveKeyByKey)
{
    struct Case {
        const char* name;
        std::string ini;
        std::function<void(const NotebookPages&)> loaded;
        std::function<void(NotebookPages&)> change;
        Keys after;
    };
    const std::vector<Case> cases = {
        { "fresh_file_writes_every_page_key_and_the_built_in_list", "",
            [](const NotebookPages& p) {
                // The file has no keys, so these are the built-in values. The 968 lines follow
                // from 60000 bytes, lines of 60 characters and CR LF.
                EXPECT_TRUE(p.encode.headers);
                EXPECT_TRUE(p.encode.single_file);
                EXPECT_EQ(p.encode.bytes_per_file, 60000);
                EXPECT_EQ(p.encode.lines(), 968);
                EXPECT_EQ(p.encode.extension, "Default");
                EXPECT_EQ(p.encode.directory, "c:\\velmora\\");
                EXPECT_EQ(p.decode.code_type, 7);
                EXPECT_EQ(p.decode.extensions.size(), 17u);
                EXPECT_EQ(p.decode.loaded_count, 17u);
            },
            [](NotebookPages&) {},
            { { "Encode.Headers", "1" }, { "Encode.SingleFile", "1" }, { "Encode.BytesPerFile", "60000" }, { "Encode.Extension", "Default" },
                { "Encode.Directory", "c:\\velmora\\" }, { "Encode.CodeType", "0" }, { "Encode.SetNameFirst", "0" }, { "Encode.ZIPFirst", "0" },
                { "Decode.DecExtNum", "17" }, { "Decode.Ext1", ".UUE" }, { "Decode.Ext17", ".1" }, { "Decode.CodeType", "7" },
                { "Decode.Directory", "c:\\velmora\\" }, { "Velmora.LastActivePage", "0" } } },
        { "file_values_load_and_edits_are_written",
            "[Velmora]\r\nCustomLine=1\r\nLineLength=76\r\n[Encode]\r\nCodeType=1\r\nSingleFile=0\r\nAllOneFile=0\r\nNumberByExtension=1\r\n"
            "FileType=1\r\nBytesPerFile=30000\r\nExtension=.XXE\r\nDirectory=D:\\OUT\\\r\nSetNameFirst=1\r\n"
            "[Decode]\r\nDecExtNum=3\r\nExt1=.UUE\r\nExt2=.XXE\r\nExt3=.B64\r\nTempDirOn=1\r\nCodeType=3\r\n",
            [](const NotebookPages& p) {
                EXPECT_EQ(p.encode.code_type, 1);
                EXPECT_FALSE(p.encode.single_file);
                EXPECT_TRUE(p.encode.number_by_extension);
                EXPECT_EQ(p.encode.line_length, 76);
                // File type 1 has a one-byte line end, so this is 30000 / 77 = 389.6, rounded up
                // to 390.
                EXPECT_EQ(p.encode.lines(), lines_per_file(30000, 76, 1));
                EXPECT_EQ(p.encode.directory, "d:\\out\\");
                EXPECT_TRUE(p.encode.name_user);
                EXPECT_EQ(p.decode.extensions, (std::vector<std::string> { ".UUE", ".XXE", ".B64" }));
                EXPECT_TRUE(p.decode.dump_files);
                EXPECT_EQ(p.decode.code_type, 3);
            },
            [](NotebookPages& p) {
                p.encode.extension = "uue";
                // 1 is the smallest count that can be saved; 0 is among the refusals further down.
                p.encode.bytes_per_file = 1;
                p.encode.file_type = 2;
                // Typed in mixed case and without a closing backslash, it is stored as e:\coded\.
                p.encode.directory = "E:\\Coded";
                // Taking out .XXE moves .B64 from Ext3 to Ext2. The old Ext3 key must then go, or
                // the file would keep a stale entry beyond DecExtNum.
                p.decode.extensions.erase(p.decode.extensions.begin() + 1);
                p.decode.name_user = true;
            },
            { { "Encode.Extension", ".UUE" }, { "Encode.BytesPerFile", "1" }, { "Encode.FileType", "2" }, { "Encode.Directory", "e:\\coded\\" },
                { "Encode.NumberByExtension", "1" }, { "Decode.DecExtNum", "2" }, { "Decode.Ext1", ".UUE" }, { "Decode.Ext2", ".B64" },
                { "Decode.Ext3", "<none>" }, { "Decode.SetNameFirst", "1" }, { "Decode.TempDirOn", "1" } } },
        { "duplicates_stay_and_a_shorter_built_in_list_deletes_the_rest", "",
            [](const NotebookPages&) {},
            [](NotebookPages& p) {
                // Drops the seventeenth entry, .1, and the add below puts a second .UUE in its
                // place, so the count stays 17 while Ext1 and Ext17 are equal.
                p.decode.extensions.pop_back();
                RecordingEngine engine;
                ASSERT_TRUE(add_decode_extension(p.decode.extensions, ".UUE", engine));
            },
            { { "Decode.DecExtNum", "17" }, { "Decode.Ext1", ".UUE" }, { "Decode.Ext17", ".UUE" }, { "Decode.Ext18", "<none>" } } },
        { "base64_with_mime_headers_in_the_file_asks_nothing", "[Encode]\r\nHeaderType=1\r\n",
            [](const NotebookPages&) {},
            [](NotebookPages& p) { p.encode.code_type = 3; },
            { { "Encode.CodeType", "3" }, { "Encode.HeaderType", "1" }, { "Encode.Headers", "1" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Notebook notebook;
        notebook.temp.write(c.ini);
        NotebookPages pages = load_notebook(notebook.temp.file());
        c.loaded(pages);
        c.change(pages);
        // These cases must save without telling anything and apply exactly once, so a stray
        // question fails the case even when its keys come out right.
        const SaveOutcome outcome = notebook.ok(pages);
        EXPECT_EQ(outcome.result, SaveResult::Saved);
        EXPECT_EQ(notebook.applied, 1);
        EXPECT_TRUE(notebook.told.empty());
        notebook.expect_keys(c.after);
    }
}

// Either answer lets the save go on: Yes stores HeaderType 1, and No leaves the key out of the
// file.
TEST(ConfigurationNotebook, Base64WithoutMimeHeadersAsksAndYesResetsThem)
{
    for (const int answer : { IDYES, IDNO }) {
        Notebook notebook;
        notebook.answer = answer;
        NotebookPages pages = load_notebook(notebook.temp.file());
        pages.encode.code_type = 3;
        EXPECT_EQ(notebook.ok(pages).result, SaveResult::Saved);
        // Stops here if no message came, because the next lines read told[0].
        ASSERT_EQ(notebook.told.size(), 1u);
        EXPECT_EQ(notebook.told[0].style, static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION));
        EXPECT_NE(notebook.told[0].text.find("WARNING VMD2300"), std::string::npos);
        notebook.expect_keys({ { "Encode.HeaderType", answer == IDYES ? "1" : "<none>" } });
    }
}

// A missing Warnings key counts as off, just like 0. The warning is a notice and no refusal, so
// code type 6 is stored whether it was shown or not.
TEST(ConfigurationNotebook, BooWarnsOnlyWhenWarningsAreOnAndThePassGoesOn)
{
    struct Case {
        const char* ini;
        bool warned;
    };
    for (const Case& c : std::vector<Case> { { "", false }, { "[Velmora]\nWarnings=0\n", false }, { "[Velmora]\nWarnings=1\n", true } }) {
        SCOPED_TRACE(c.ini);
        Notebook notebook;
        notebook.temp.write(c.ini);
        NotebookPages pages = load_notebook(notebook.temp.file());
        pages.encode.code_type = static_cast<std::int16_t>(EncodeCode::Boo);
        EXPECT_EQ(notebook.ok(pages).result, SaveResult::Saved);
        ASSERT_EQ(notebook.told.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_NE(notebook.told[0].text.find("WARNING VMD2301"), std::string::npos);
            EXPECT_EQ(notebook.told[0].sound, 6);
        }
        notebook.expect_keys({ { "Encode.CodeType", "6" } });
    }
}

TEST(ConfigurationNotebook, EveryRefusalLeavesTheFileByteIdentical)
{
    // The comment line and the bare line feeds would hardly survive a rewrite, so comparing bytes
    // catches more than comparing values would.
    const std::string ini = "; kept as it is\n[Encode]\nExtension=.UUE\n[Decode]\nDecExtNum=2\nExt1=.UUE\nExt2=.XXE\n";
    struct Case {
        const char* name;
        std::function<void(NotebookPages&)> change;
        // Index of the saver that has to refuse: 0 for encode, 1 for decode.
        int page;
        const char* message;
        const char* caption;
    };
    // In the decode cases the encode page has already passed, so its changes must still be waiting
    // and not be in the file. Code type 2 is refused because this file has no Table key.
    const std::vector<Case> cases = {
        { "zero_bytes_per_file", [](NotebookPages& p) { p.encode.bytes_per_file = 0; }, 0, "Invalid Entry!", "Bytes Per File" },
        { "too_many_bytes_per_file", [](NotebookPages& p) { p.encode.bytes_per_file = 16384001; }, 0, "Invalid Entry!", "Bytes Per File" },
        { "long_extension", [](NotebookPages& p) { p.encode.extension = "abcd"; }, 0, "Invalid Entry!", "Encode Extension" },
        { "extension_with_blank", [](NotebookPages& p) { p.encode.extension = ".u e"; }, 0, "Invalid Entry!", "Encode Extension" },
        { "empty_encode_directory", [](NotebookPages& p) { p.encode.directory.clear(); }, 0,
            "Invalid SET Directory. To create this entry, use the \"Folder Icon\" dialog...", "Encode Directory" },
        { "empty_decode_directory_after_a_valid_encode_page", [](NotebookPages& p) { p.decode.directory.clear(); }, 1,
            "Invalid SET Directory. To create this entry, use the \"Folder Icon\" dialog...", "Decode Directory" },
        { "user_defined_decode_without_a_stored_table", [](NotebookPages& p) { p.decode.code_type = 2; }, 1,
            "You must first create a valid code table!", "Decode Code Type" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Notebook notebook;
        notebook.temp.write(ini);
        NotebookPages pages = load_notebook(notebook.temp.file());
        c.change(pages);
        // Page 4 is given as the selected one, so a LastActivePage written in spite of the refusal
        // would show up in the file.
        const SaveOutcome outcome = notebook.ok(pages, 4);
        // The refusal is dereferenced next, so the test must not go on if the save went through.
        ASSERT_EQ(outcome.result, SaveResult::Refused);
        EXPECT_EQ(outcome.refusal->page, c.page);
        EXPECT_EQ(outcome.refusal->message, c.message);
        ASSERT_EQ(notebook.told.size(), 1u);
        EXPECT_EQ(notebook.told[0].text, c.message);
        EXPECT_EQ(notebook.told[0].caption, c.caption);
        EXPECT_EQ(notebook.told[0].style, static_cast<UINT>(MB_ICONEXCLAMATION));
        EXPECT_EQ(notebook.applied, 0);
        EXPECT_EQ(notebook.temp.read(), ini);
    }
}

// Counterpart of the refusal for code type 2: once the file has a Table key, the same choice is
// saved.
TEST(ConfigurationNotebook, UserDefinedDecodePassesWithAStoredTable)
{
    Notebook notebook;
    notebook.temp.write(std::string("[Velmora]\nTable=") + kDefaultUserTable + "\n");
    NotebookPages pages = load_notebook(notebook.temp.file());
    pages.decode.code_type = 2;
    EXPECT_EQ(notebook.ok(pages).result, SaveResult::Saved);
    notebook.expect_keys({ { "Decode.CodeType", "2" } });
}

TEST(ConfigurationNotebook, DecodeExtensionListEdits)
{
    RecordingEngine engine;
    std::vector<std::string> list;
    struct Typed {
        const char* text;
        bool taken;
    };
    // Entries are normalized as they are added, so uue and .uue both become .UUE. The second one
    // is still taken, because the list allows duplicates.
    for (const Typed& t : std::vector<Typed> { { "uue", true }, { ".U", true }, { ".uue", true }, { ".", false }, { "ABCD", false }, { "", false },
             { ".a b", false }, { "a.b", false } })
        EXPECT_EQ(add_decode_extension(list, t.text, engine), t.taken) << t.text;
    EXPECT_EQ(list, (std::vector<std::string> { ".UUE", ".U", ".UUE" }));

    // Three entries are there already, so 47 more fill the list to its limit of 50. The next add
    // then fails although hqx is a good extension.
    while (list.size() < 50)
        ASSERT_TRUE(add_decode_extension(list, "b64", engine));
    EXPECT_FALSE(add_decode_extension(list, "hqx", engine));

    std::vector<std::string> three { ".A", ".B", ".C" };
    // Both indexes lie just outside 0 to 2 and have to be refused without touching the list.
    EXPECT_FALSE(delete_decode_extension(three, -1));
    EXPECT_FALSE(delete_decode_extension(three, 3));
    const auto last = delete_decode_extension(three, 2);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->text, ".C");
    // Removing the end moves the selection back to the new last entry, from 2 to 1, while removing
    // the front leaves it at 0.
    EXPECT_EQ(last->selection, 1);
    const auto first = delete_decode_extension(three, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->selection, 0);
    EXPECT_FALSE(delete_decode_extension(three, 0)) << "the last entry stays";
    EXPECT_EQ(three, std::vector<std::string> { ".B" });
}

// The key is the extension without its dot, and program and extension are lowered. In the value
// the caret marks the place where Windows puts the name of the opened file.
TEST(ConfigurationNotebook, AssociationsUseTheWindowsForm)
{
    const auto entries = extension_associations({ ".UUE", ".B64" }, "C:\\VELMORA\\VELMORA.EXE");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].key, "uue");
    EXPECT_EQ(entries[0].value, "c:\\velmora\\velmora.exe ^.uue");
    EXPECT_EQ(entries[1].key, "b64");
}

TEST(ConfigurationNotebook, CancelDefaultsAndStartPage)
{
    // Pages run from 0 to 8, and a number on either side of that range falls back to the first
    // page.
    EXPECT_EQ(notebook_start_page(9), 0);
    EXPECT_EQ(notebook_start_page(-1), 0);
    EXPECT_EQ(notebook_start_page(8), 8);

    Notebook notebook;
    const std::string ini = "[Velmora]\nWarnings=1\nWhichViewer=1\nViewer=c:\\v.exe\n[Encode]\nCodeType=3\nMode=600\nCustomMode=1\n[Decode]\nDecExtNum=1\nExt1=.X\n";
    notebook.temp.write(ini);
    // Cancelling records the page that was open, 6, and leaves the stored code type at 3.
    cancel_notebook(notebook.temp.file(), 6);
    notebook.expect_keys({ { "Velmora.LastActivePage", "6" }, { "Encode.CodeType", "3" } });

    // Page 1 owns the decode list, so the single .X gives way to the 17 built-in entries while the
    // encode page keeps its type.
    erase_page_defaults(notebook.temp.file(), 1, "1", "c:\\v.exe");
    NotebookPages pages = load_notebook(notebook.temp.file());
    EXPECT_EQ(pages.decode.extensions.size(), 17u);
    EXPECT_EQ(pages.encode.code_type, 3);

    // Ownership does not follow the sections: Mode and CustomMode sit in [Encode] but go with page
    // 2, whereas CodeType stays. The two viewer keys sit in [Velmora] and have to survive this
    // page.
    erase_page_defaults(notebook.temp.file(), 2, "1", "c:\\v.exe");
    notebook.expect_keys({ { "Velmora.Warnings", "<none>" }, { "Velmora.WhichViewer", "1" }, { "Velmora.Viewer", "c:\\v.exe" }, { "Encode.Mode", "<none>" },
        { "Encode.CustomMode", "<none>" }, { "Encode.CodeType", "3" } });

    erase_page_defaults(notebook.temp.file(), 0, "1", "c:\\v.exe");
    EXPECT_EQ(load_notebook(notebook.temp.file()).encode.code_type, 0);
    // Page 8 owns the viewer keys that page 2 had to spare, so now they go.
    erase_page_defaults(notebook.temp.file(), 8, "1", "c:\\v.exe");
    notebook.expect_keys({ { "Velmora.WhichViewer", "<none>" }, { "Velmora.Viewer", "<none>" } });
}

} // namespace
} // namespace velmora::testing
