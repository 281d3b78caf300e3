// The Velmora, Tandrel and ZIP/UNZIP pages and the coding option dialogs'
// logic over a temporary velmora.ini: loaded, changed, written key by key,
// and every refusal leaving the file byte for byte as it was.
#include "notebook_pass.h"

#include <velmora/coding_options.h>
#include <velmora/tandrel_page.h>
#include <velmora/velmora_page.h>
#include <velmora/zip_unzip_page.h>

#include <gtest/gtest.h>

#include <functional>

namespace velmora::testing {
namespace {

// Zero-based places in the notebook. NotebookPass::ok puts the save function at this index among
// kNotebookPages slots, and expect_refusals compares the same number with the page a refusal
// reports, so a reordered notebook needs these changed too.
constexpr int kVelmoraPage = 2;
constexpr int kTandrelPage = 3;
constexpr int kZipPage = 4;

// A table the page accepts at exactly 64 characters. The refusal rows are built from it: cut to
// 63, or 63 plus its own first character, which keeps the length right but repeats a character.
const std::string kTable64 = std::string(kDefaultUserTable).substr(0, 64);

// Each row writes its ini text, loads the page, checks what was loaded, changes it, saves it
// through the notebook's OK and compares the keys in the file.
TEST(VelmoraPage, LoadsChangesAndSavesKeyByKey)
{
    struct Case {
        const char* name;
        std::string ini;
        bool hooked;
        std::function<void(const VelmoraPage&)> loaded;
        std::function<void(VelmoraPage&)> change;
        Keys after;
    };
    const std::vector<Case> cases = {
        { "fresh_file", "", false,
            [](const VelmoraPage& p) {
                // With an empty file these values come from the loader alone. Saving the page
                // untouched then writes most of them out as real keys.
                EXPECT_TRUE(p.create_report);
                EXPECT_EQ(p.memory_swap_size, "256");
                EXPECT_EQ(p.sounds, 1);
                // The mode is shown as 644 even while custom mode is off, but it is not stored
                // then: the save expects CustomMode 0 and no Encode.Mode key.
                EXPECT_EQ(p.mode, "644");
                EXPECT_EQ(p.line_length, "60");
                EXPECT_EQ(p.temp_directory, "c:\\velmora\\");
                EXPECT_EQ(p.table, kDefaultUserTable);
            },
            [](VelmoraPage&) {},
            { { "Velmora.CreateReportFile", "1" }, { "Velmora.AlwaysOnTop", "0" }, { "Velmora.MemorySwapSize", "256" },
                { "Velmora.TempDirectory", "c:\\velmora\\" }, { "Velmora.Directory", "c:\\velmora\\" }, { "Velmora.Table", kDefaultUserTable },
                { "Velmora.LineLength", "60" }, { "Velmora.CustomLine", "0" }, { "Encode.CustomMode", "0" }, { "Encode.Mode", "<none>" },
                { "Velmora.SoundEffects", "1" }, { "Velmora.InteractiveMode", "0" } } },
        { "custom_values_and_a_quoted_table_with_its_blanks_kept",
            "[Velmora]\r\nCustomLine=1\r\nLineLength=76\r\nSoundEffects=2\r\nInteractiveMode=1\r\nTempDirectory=D:\\TMP\\\r\n[Encode]\r\nCustomMode=1\r\n"
            "Mode=600\r\n",
            false,
            [](const VelmoraPage& p) {
                EXPECT_TRUE(p.custom_line);
                EXPECT_EQ(p.line_length, "76");
                EXPECT_EQ(p.sounds, 2);
                EXPECT_EQ(p.interactive, 1);
                EXPECT_TRUE(p.custom_mode);
                EXPECT_EQ(p.mode, "600");
                EXPECT_EQ(p.temp_directory, "d:\\tmp\\");
            },
            [](VelmoraPage& p) {
                p.mode = "755";
                // 20 is accepted although it is far below the standard 60. Together with the
                // refused 62 and 84 this pins down which lengths may be stored.
                p.line_length = "20";
                p.table = kTable64;
                // The save normalises the directory: E:\Work becomes e:\work\, in lower case and
                // with the closing backslash added.
                p.work_directory = "E:\\Work";
                p.memory_swap = true;
                p.memory_swap_size = "16384";
                p.always_on_top = true;
            },
            { { "Encode.Mode", "755" }, { "Encode.CustomMode", "1" }, { "Velmora.LineLength", "20" }, { "Velmora.CustomLine", "1" },
                { "Velmora.Table", kTable64 }, { "Velmora.Directory", "e:\\work\\" }, { "Velmora.MemorySwapMode", "1" },
                { "Velmora.MemorySwapSize", "16384" }, { "Velmora.AlwaysOnTop", "1" }, { "Velmora.SoundEffects", "2" } } },
        { "standard_line_stores_60_and_an_empty_table_removes_the_key", "[Velmora]\r\nCustomLine=1\r\nLineLength=80\r\nTable=\"abc\"\r\n", false,
            [](const VelmoraPage&) {},
            [](VelmoraPage& p) {
                // With the custom line off, the text of the length field is not checked, so "x"
                // causes no refusal. The save stores the standard 60, neither "x" nor the 80 that
                // was in the file.
                p.custom_line = false;
                p.line_length = "x";
                // An empty table is allowed and removes the key. It is not treated as a table that
                // is too short, unlike the one of 63 characters in the refusal test.
                p.table.clear();
            },
            { { "Velmora.LineLength", "60" }, { "Velmora.CustomLine", "0" }, { "Velmora.Table", "<none>" } } },
        { "hooked_leaves_the_hook_values", "[Velmora]\r\nAlwaysOnTop=2\r\nCloseWhenDone=2\r\n", true,
            [](const VelmoraPage& p) {
                // When hooked, a stored 2 loads as an unticked box. The save must then leave the 2
                // alone; writing the box back as it does when not hooked would turn it into 0.
                EXPECT_FALSE(p.always_on_top);
                EXPECT_FALSE(p.close_when_done);
            },
            [](VelmoraPage&) {}, { { "Velmora.AlwaysOnTop", "2" }, { "Velmora.CloseWhenDone", "2" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new pass for each row gives it its own temporary file, box record and engine, so no
        // row sees what an earlier one left behind.
        NotebookPass notebook;
        notebook.temp.write(c.ini);
        VelmoraPage page = load_velmora_page(notebook.file(), c.hooked);
        c.loaded(page);
        c.change(page);
        // The pass opens the file again for itself, so the page is the only thing carried over
        // from the load. The page is captured by reference and the save runs before ok returns.
        EXPECT_EQ(notebook.ok(kVelmoraPage, [&](PassContext& pass) { return save_velmora_page(page, pass); }).result, SaveResult::Saved);
        // The second row saves sound effects 2, a custom mode and a custom line, all of which
        // raise boxes in the warnings test. None may appear here, because no row turns Warnings
        // on.
        EXPECT_TRUE(notebook.told.empty());
        notebook.expect_keys(c.after);
    }
}

// No answers are queued, so NotebookPass answers each box with IDNO. The pass must still end in
// Saved: these boxes inform the user and do not ask for leave to go on.
TEST(VelmoraPage, WarningsShowWhenTheyAreOnAndNeverStopThePass)
{
    NotebookPass notebook;
    notebook.temp.write("[Velmora]\r\nWarnings=1\r\n[Multimedia]\r\nSnd0=a.wav\r\n");
    VelmoraPage page = load_velmora_page(notebook.file(), false);
    // Four settings are switched on, and each is expected to raise one box of its own.
    page.dos_attributes = true;
    page.sounds = 2;
    page.custom_mode = true;
    page.custom_line = true;
    page.line_length = "64";
    EXPECT_EQ(notebook.ok(kVelmoraPage, [&](PassContext& pass) { return save_velmora_page(page, pass); }).result, SaveResult::Saved);
    std::vector<std::string> captions;
    for (const TellUser& told : notebook.told)
        captions.push_back(told.caption);
    // Comparing the whole list checks the number of boxes and their order as well as the captions,
    // so a fifth box or two swapped ones would fail.
    EXPECT_EQ(captions, (std::vector<std::string> { "Utilize DOS Attributes", "Multimedia Sound Effects", "Custom Mode", "Custom Line Length" }));
    EXPECT_EQ(notebook.told[0].sound, 6);
    // The mode text was never touched, so turning custom mode on stores the 644 the loader had put
    // there. This is the counterpart of the fresh file, where the key stays absent.
    notebook.expect_keys({ { "Velmora.DOSAttributes", "1" }, { "Encode.Mode", "644" }, { "Velmora.LineLength", "64" } });
}

// A refusal of one page: its message, nothing written, ApplyConfiguration not run.
template <class Page>
void expect_refusals(int page_index, const std::function<Page(const SettingsFile&)>& load,
    const std::function<std::optional<PageRefusal>(const Page&, PassContext&)>& save,
    const std::vector<std::tuple<const char*, std::function<void(Page&)>, const char*, const char*>>& cases)
{
    // The comment line and the bare line feeds are there for the byte comparison: a save that
    // rewrote the file with other line ends, or dropped the comment, would show up even if the
    // values were the same.
    const std::string ini = "; kept as it is\n[Velmora]\nWarnings=1\n[Tandrel]\nSilent=1\n[ZIP/UNZIP]\nZipExt=.ARC\n";
    // Each tuple holds the row's name, the change that spoils the page, the expected message and
    // the expected caption, in that order.
    for (const auto& [name, change, message, caption] : cases) {
        SCOPED_TRACE(name);
        NotebookPass notebook;
        notebook.temp.write(ini);
        Page page = load(notebook.file());
        // The page starts from values the loader supplied, and the change spoils it. A row should
        // alter only what it is about, or another check may refuse first with a different message.
        change(page);
        const SaveOutcome outcome = notebook.ok(page_index, [&](PassContext& pass) { return save(page, pass); });
        // The refusal has to be the last box shown, since expect_refused looks at told.back().
        // Warnings are on in this file, so boxes that come before it are tolerated.
        notebook.expect_refused(outcome, ini, message, caption);
        EXPECT_EQ(outcome.refusal->page, page_index);
    }
}

TEST(VelmoraPage, EveryRefusalLeavesTheFileByteIdentical)
{
    const char* line = "Invalid Line Length!\r\n(See the HELP file for more information...)";
    // The page type is given explicitly because it cannot be deduced from a lambda or a plain
    // function passed as std::function. The lambda around the loader supplies its second argument,
    // the hooked flag.
    expect_refusals<VelmoraPage>(kVelmoraPage, [](const SettingsFile& f) { return load_velmora_page(f, false); }, save_velmora_page,
        {
            { "empty_temp_directory", [](VelmoraPage& p) { p.temp_directory.clear(); },
                "Invalid Temp Directory. To create this entry, use the \"Folder Icon\" dialog...", "Temp Directory" },
            { "empty_working_directory", [](VelmoraPage& p) { p.work_directory.clear(); },
                "Invalid Working Directory. To create this entry, use the \"Folder Icon\" dialog...", "Working Directory" },
            { "table_of_63", [](VelmoraPage& p) { p.table = kTable64.substr(0, 63); }, "Invalid Code Table!", "User Code Table" },
            { "table_with_a_duplicate", [](VelmoraPage& p) { p.table = kTable64.substr(0, 63) + kTable64[0]; }, "Invalid Code Table!",
                "User Code Table" },
            { "table_with_a_control_character", [](VelmoraPage& p) { p.table = kTable64.substr(0, 63) + "\t"; }, "Invalid Code Table!",
                "User Code Table" },
            { "swap_size_255_even_when_swapping_is_off",
                [](VelmoraPage& p) {
                    // The swap size is checked even when swapping is off, unlike the line length,
                    // which is ignored while its custom box is off. 255 is one below the 256 a
                    // fresh file gets.
                    p.memory_swap = false;
                    p.memory_swap_size = "255";
                },
                "Invalid Entry!", "Memory Swap Size" },
            { "swap_size_not_a_number", [](VelmoraPage& p) { p.memory_swap_size = "1k"; }, "Invalid Entry!", "Memory Swap Size" },
            { "mode_of_two_digits",
                [](VelmoraPage& p) {
                    p.custom_mode = true;
                    // 64 contains only octal digits, so it is the length that fails here: the
                    // modes accepted elsewhere, such as 644 and 755, have three.
                    p.mode = "64";
                },
                "Invalid Mode Value!\r\n(See the HELP file for more information...)", "Custom Mode" },
            { "mode_with_an_eight",
                [](VelmoraPage& p) {
                    p.custom_mode = true;
                    // 648 has the right length but 8 is not an octal digit, so this row covers the
                    // digit check and the one before it the length check.
                    p.mode = "648";
                },
                "Invalid Mode Value!\r\n(See the HELP file for more information...)", "Custom Mode" },
            { "line_length_62",
                [](VelmoraPage& p) {
                    // The custom box must be on, otherwise the length would be ignored and 60
                    // stored without a refusal.
                    p.custom_line = true;
                    // 62 lies between 20 and 64, which are both accepted, so a range check alone
                    // would let it through. Unlike those two it is not a multiple of 4.
                    p.line_length = "62";
                },
                line, "Custom Line Length" },
            { "line_length_84",
                [](VelmoraPage& p) {
                    p.custom_line = true;
                    // 84 is a multiple of 4, so it is refused for being too long and not for its
                    // remainder.
                    p.line_length = "84";
                },
                line, "Custom Line Length" },
        });
}

TEST(TandrelPage, LoadsChangesAndSavesKeyByKey)
{
    struct Case {
        const char* name;
        std::string ini;
        TandrelSort loaded_sort;
        std::function<void(TandrelPage&)> change;
        Keys after;
    };
    // The sort choice is one value on the page but two keys in the file, SwitchFLeft and
    // SwitchLoop: Standard is 0 and 0, FlushLeftOnly 1 and 0, FlushLeftAndSort 1 and 1.
    const std::vector<Case> cases = {
        { "fresh_file_keeps_the_default_lines", "", TandrelSort::Standard, [](TandrelPage&) {},
            { { "Tandrel.HeaderBegin", "Subject" }, { "Tandrel.HeaderEnd", "END" }, { "Tandrel.SwitchFLeft", "0" }, { "Tandrel.SwitchLoop", "0" },
                { "Tandrel.FlushChars", "0" }, { "Tandrel.Silent", "0" } } },
        { "flush_left_and_sort_to_flush_left_only", "[Tandrel]\r\nSwitchFLeft=1\r\nSwitchLoop=1\r\nFlushChars=12\r\n", TandrelSort::FlushLeftAndSort,
            [](TandrelPage& p) {
                // Only SwitchLoop has to change for this, from 1 to 0; SwitchFLeft stays 1 and the
                // 12 flush characters are kept.
                p.sort = TandrelSort::FlushLeftOnly;
                p.silent = true;
            },
            { { "Tandrel.SwitchFLeft", "1" }, { "Tandrel.SwitchLoop", "0" }, { "Tandrel.FlushChars", "12" }, { "Tandrel.Silent", "1" } } },
        { "flush_left_only_loads", "[Tandrel]\r\nSwitchFLeft=1\r\n", TandrelSort::FlushLeftOnly, [](TandrelPage&) {},
            { { "Tandrel.SwitchFLeft", "1" }, { "Tandrel.SwitchLoop", "0" } } },
        { "empty_fields_remove_their_keys", "[Tandrel]\r\nHeaderBegin=BEGIN\r\nHeaderEnd=STOP\r\nFlushChars=4\r\n", TandrelSort::Standard,
            [](TandrelPage& p) {
                // A cleared field removes its key instead of storing an empty value or a default.
                // That holds for the flush count too: empty is accepted, although text that is not
                // a number is refused.
                p.header_begin.clear();
                p.header_end.clear();
                p.flush_chars.clear();
                p.use_headers = true;
            },
            { { "Tandrel.HeaderBegin", "<none>" }, { "Tandrel.HeaderEnd", "<none>" }, { "Tandrel.FlushChars", "<none>" },
                { "Tandrel.UseHeaders", "1" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NotebookPass notebook;
        notebook.temp.write(c.ini);
        TandrelPage page = load_tandrel_page(notebook.file());
        EXPECT_EQ(page.sort, c.loaded_sort);
        c.change(page);
        EXPECT_EQ(notebook.ok(kTandrelPage, [&](PassContext& pass) { return save_tandrel_page(page, pass); }).result, SaveResult::Saved);
        notebook.expect_keys(c.after);
        // Loading the saved file again must give the same sort, which catches a save and a load
        // that disagree about the meaning of the two switch keys.
        EXPECT_EQ(load_tandrel_page(notebook.file()).sort, page.sort);
    }
}

TEST(TandrelPage, FlushCharactersOutsideTheRangeAreRefused)
{
    // Builds the change for one row. The inner lambda keeps only the pointer, which is fine for
    // string literals because they live as long as the program; a temporary string's text would
    // not.
    const auto flush = [](const char* text) { return [text](TandrelPage& p) { p.flush_chars = text; }; };
    const char* message = "Invalid Flush Character Value!\r\n(Range = 0 to 99)...";
    // The rows sit just outside the range 0 to 99 on both sides, at -1 and 100, with a text that
    // is no number between them.
    expect_refusals<TandrelPage>(kTandrelPage, load_tandrel_page, save_tandrel_page,
        { { "negative", flush("-1"), message, "Flush # Chars" }, { "not_a_number", flush("a"), message, "Flush # Chars" },
            { "hundred", flush("100"), message, "Flush # Chars" } });
}

TEST(ZipUnzipPage, LoadsChangesAndSavesKeyByKey)
{
    struct Case {
        const char* name;
        std::string ini;
        std::function<void(const ZipUnzipPage&)> loaded;
        std::function<void(ZipUnzipPage&)> change;
        Keys after;
    };
    // The show setting is stored as 0 for Hidden, 1 for Normal and 2 for Minimized. An unknown
    // number such as the 7 in the last row loads as Normal and is saved as 1.
    const std::vector<Case> cases = {
        { "fresh_file_shows_the_temporary_directory_and_writes_no_program_keys", "[Velmora]\r\nTempDirectory=C:\\TEMP\\\r\n",
            [](const ZipUnzipPage& p) {
                // These are the built-in program names, shown when the file has no key. Saving
                // them unchanged writes no key, so the file names a program only when the user
                // chose another.
                EXPECT_EQ(p.zip_path, "zip");
                EXPECT_EQ(p.unzip_path, "unzip");
                EXPECT_EQ(p.extension, ".ZIP");
                // With no UnZipDir of its own the page falls back to the TempDirectory of the
                // Velmora section, in lower case. The save then writes it as the page's own
                // UnZipDir.
                EXPECT_EQ(p.directory, "c:\\temp\\");
                EXPECT_EQ(p.show, ZipShow::Normal);
            },
            [](ZipUnzipPage&) {},
            { { "ZIP/UNZIP.ZipPath", "<none>" }, { "ZIP/UNZIP.UnZipPath", "<none>" }, { "ZIP/UNZIP.ZipParam", "<none>" }, { "ZIP/UNZIP.ZipExt", ".ZIP" },
                { "ZIP/UNZIP.UnZipDir", "c:\\temp\\" }, { "ZIP/UNZIP.ZipShow", "1" }, { "ZIP/UNZIP.SetUnZipDir", "0" } } },
        { "programs_in_lower_case_and_the_extension_with_its_dot",
            "[ZIP/UNZIP]\r\nZipShow=0\r\nZipParam=-r\r\nSetUnZipDir=2\r\nUnZipDir=D:\\UNZ\\\r\n",
            [](const ZipUnzipPage& p) {
                EXPECT_EQ(p.show, ZipShow::Hidden);
                EXPECT_EQ(p.zip_param, "-r");
                EXPECT_EQ(p.dir_option, 2);
                EXPECT_EQ(p.directory, "d:\\unz\\");
            },
            [](ZipUnzipPage& p) {
                p.zip_path = "C:\\BIN\\PKZIP.EXE";
                // Stored as "unzip" and not removed, though that is the built-in name in lower
                // case. The last row's "zip", typed exactly as the built-in name, does remove its
                // key.
                p.unzip_path = "UNZIP";
                p.zip_param.clear();
                p.unzip_param = "-o";
                // The save adds the missing dot and changes to capitals, so "arc" is stored as
                // .ARC.
                p.extension = "arc";
                p.show = ZipShow::Minimized;
            },
            { { "ZIP/UNZIP.ZipPath", "c:\\bin\\pkzip.exe" }, { "ZIP/UNZIP.UnZipPath", "unzip" }, { "ZIP/UNZIP.ZipParam", "<none>" },
                { "ZIP/UNZIP.UnZipParam", "-o" }, { "ZIP/UNZIP.ZipExt", ".ARC" }, { "ZIP/UNZIP.ZipShow", "2" }, { "ZIP/UNZIP.SetUnZipDir", "2" },
                { "ZIP/UNZIP.UnZipDir", "d:\\unz\\" } } },
        { "the_built_in_name_removes_the_key", "[ZIP/UNZIP]\r\nZipPath=c:\\zip.exe\r\nZipShow=7\r\n",
            [](const ZipUnzipPage& p) { EXPECT_EQ(p.show, ZipShow::Normal); }, [](ZipUnzipPage& p) { p.zip_path = "zip"; },
            { { "ZIP/UNZIP.ZipPath", "<none>" }, { "ZIP/UNZIP.ZipShow", "1" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NotebookPass notebook;
        notebook.temp.write(c.ini);
        ZipUnzipPage page = load_zip_unzip_page(notebook.file());
        c.loaded(page);
        c.change(page);
        EXPECT_EQ(notebook.ok(kZipPage, [&](PassContext& pass) { return save_zip_unzip_page(page, pass); }).result, SaveResult::Saved);
        EXPECT_TRUE(notebook.told.empty());
        notebook.expect_keys(c.after);
    }
}

TEST(ZipUnzipPage, HiddenWindowsWarnAndBadValuesAreRefused)
{
    NotebookPass notebook;
    notebook.temp.write("[Velmora]\r\nWarnings=1\r\n");
    ZipUnzipPage page = load_zip_unzip_page(notebook.file());
    // Hiding the window raises a box when warnings are on, but the choice is saved all the same,
    // even with IDNO as the answer.
    page.show = ZipShow::Hidden;
    EXPECT_EQ(notebook.ok(kZipPage, [&](PassContext& pass) { return save_zip_unzip_page(page, pass); }).result, SaveResult::Saved);
    // This stops the test if the count is wrong, because the next line reads the first element.
    ASSERT_EQ(notebook.told.size(), 1u);
    EXPECT_EQ(notebook.told[0].caption, "Hidden ZIP/UNZIP Window");
    notebook.expect_keys({ { "ZIP/UNZIP.ZipShow", "0" } });

    // Makes the change for an extension row. "abcd" is refused where "arc" was accepted, so the
    // length counts even when no dot is typed; a lone dot, an inner dot and a blank are refused as
    // well.
    const auto extension = [](const char* text) { return [text](ZipUnzipPage& p) { p.extension = text; }; };
    expect_refusals<ZipUnzipPage>(kZipPage, load_zip_unzip_page, save_zip_unzip_page,
        { { "long_without_dot", extension("abcd"), "Invalid Entry!", "ZIP File Extension" },
            { "empty", extension(""), "Invalid Entry!", "ZIP File Extension" }, { "dot_only", extension("."), "Invalid Entry!", "ZIP File Extension" },
            { "dot_inside", extension("a.b"), "Invalid Entry!", "ZIP File Extension" },
            { "blank", extension(".z p"), "Invalid Entry!", "ZIP File Extension" },
            { "default", extension("default"), "Invalid Entry!", "ZIP File Extension" },
            { "empty_directory", [](ZipUnzipPage& p) { p.directory.clear(); },
                "Invalid UNZIPped File(s) Directory. To create this entry, use the \"Folder Icon\" dialog...", "UNZIP Directory" } });
}

// These functions bypass the notebook's pass: there is no OK and no ApplyConfiguration here. The
// choice is read from the engine's flags, and a store writes to the file directly.
TEST(CodingOptions, DialogsShowTheEngineAndWriteAtOnce)
{
    NotebookPass notebook;
    RecordingEngine& engine = notebook.engine;
    const SettingsFile ini = notebook.file();

    EXPECT_FALSE(current_header_type(engine).mime);
    // Only the engine is changed here, not the file, so the choice that follows can have come from
    // nowhere but the flags.
    engine.flags[EngineFlag::EncHeaderType] = 1;
    engine.flags[EngineFlag::EncContentType] = 1;
    const HeaderTypeChoice shown = current_header_type(engine);
    EXPECT_TRUE(shown.mime);
    EXPECT_TRUE(shown.guess_content_type);
    // The engine's header flag was set to 1 above, so finding 0 afterwards proves that the store
    // reached the engine as well as the file.
    store_header_type({ false, true }, ini, engine);
    notebook.expect_keys({ { "Encode.HeaderType", "0" }, { "Encode.GuessContentType", "1" } });
    EXPECT_EQ(engine.flags[EngineFlag::EncHeaderType], 0);

    engine.flags[EngineFlag::EncBtoaVersion] = 1;
    EXPECT_EQ(current_coding_header(CodingHeader::Btoa, engine).option, 1);
    // Both coding dialogs write the shared Encode.HeaderType key besides their own option. The 1
    // stored here replaces the 0 left by the header type dialog.
    store_coding_header(CodingHeader::Btoa, { 1, 0 }, ini, engine);
    store_coding_header(CodingHeader::BinHex, { 1, 1 }, ini, engine);
    notebook.expect_keys({ { "Encode.HeaderType", "1" }, { "Encode.BTOAVersion", "0" }, { "Encode.BinHexHeader", "1" } });
    EXPECT_EQ(engine.flags[EngineFlag::EncBtoaVersion], 0);
    EXPECT_EQ(engine.flags[EngineFlag::EncBinHexHdr], 1);

    EXPECT_FALSE(current_base64_raw(engine));
    engine.flags[EngineFlag::DecBase64Mode] = 1;
    EXPECT_TRUE(current_base64_raw(engine));
    // Unlike the stores above, this one is given no engine. It writes the file alone, and the
    // engine keeps its present method until the configuration is applied.
    store_base64_method(true, ini);
    notebook.expect_keys({ { "Decode.BASE64Method", "1" } });
    // Earlier steps may have recorded calls, so the list is emptied to make the check below speak
    // only of the store that follows.
    engine.calls.clear();
    store_base64_method(false, ini);
    notebook.expect_keys({ { "Decode.BASE64Method", "0" } });
    EXPECT_TRUE(engine.calls.empty()) << "the engine takes the method at the next ApplyConfiguration";
}

} // namespace
} // namespace velmora::testing
