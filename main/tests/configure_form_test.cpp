// The configuration notebook over the main window, answered by the answer
// script: opened from the menu command and from the file dialog's Options
// command, saving, refusing with the file untouched, and Associate.
#include "configure_form.h"
#include "desktop_services.h"
#include "dos_answers.h"
#include "person_driver.h"
#include "recording_engine.h"
#include "velmora_form.h"

#include <desktop/desktop.h>
#include <text/ascii.h>
#include <win/display.h>
#include <win/module.h>
#include <win/profile.h>
#include <win/user.h>
#include <vcl/extctrls.h>
#include <vcl/stdctrls.h>
#include <vcl/tabs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace velmora::testing {
namespace {

// What a top-level window of another program hears of WIN.INI changes.
std::vector<std::string> g_wininichanges;

// Records the section name that comes with each WM_WININICHANGE and lets the default procedure
// finish the message. A null lParam is noted as an empty string, so that such a broadcast is still
// counted.
LRESULT listener_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_WININICHANGE) {
        const char* section = win::pointer_from<const char>(lParam);
        g_wininichanges.push_back(section ? section : "");
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// Puts the main window and its core on a desktop of their own with a temporary settings file.
// Member order matters: the task takes the desktop and the services take the engine, so these must
// be declared before their users. The services receive the window through a lambda, which asks for
// the handle when it is called and not while the fixture is being built.
class ConfigureForm : public ::testing::Test {
protected:
    ConfigureForm()
        : m_task(m_desk, "VELMORA")
        , m_services(m_engine, [this] { return m_window.window(); })
    {
        // The window is completed first and then takes ownership of its core, which is given the
        // engine, the window, the services and the settings file.
        m_window.AfterConstruction();
        m_window.attach(std::make_unique<MainCore>(m_engine, m_window, m_services, m_temp.file()));
    }
    // The answer script is set through a free function and lives outside the fixture, so clearing
    // it keeps unused answers from reaching the next test.
    ~ConfigureForm() override { win::set_answer_script(std::nullopt); }

    // Compares the whole recorded text, argument included, so VMESETENCEXTENSION(.UUE) and
    // VMESETENCEXTENSION(Default) count as different calls.
    bool engine_called(const std::string& call) const
    {
        return std::find(m_engine.calls.begin(), m_engine.calls.end(), call) != m_engine.calls.end();
    }
    MainCore& core() { return *m_window.core(); }

    TempSettings m_temp;
    desktop::Desktop m_desk;
    PersonAtTheDesk m_person;
    desktop::AdoptedTask m_task;
    RecordingEngine m_engine;
    TVelmoraWin m_window;
    DesktopServices m_services;
};

// Takes the same dialog through three answers. The first adds .ZZZ to the 17 built-in entries and
// makes 18, the second is refused with one message because abcd has four letters and no dot, and
// the third saves. The script names controls directly, so en_EncExt can be set while the decode
// page is the one shown.
TEST_F(ConfigureForm, MenuCommandOpensAtTheRememberedPageAndOkSavesAndApplies)
{
    m_temp.write("[Velmora]\r\nLastActivePage=1\r\n");
    // The core was built before this file was written, so the remembered page is put into its
    // state by hand.
    core().state().configuration_page = 1;
    set_dos_answers("form name=TCONFIGURE answer=sd_AddDecExt field.sd_NewDecExt=zzz\n"
                    "form name=TCONFIGURE answer=sd_AddDecExt field.sd_NewDecExt=abcd\n"
                    "form name=TCONFIGURE answer=OK field.en_EncExt=uue field.de_DumpDirectory=1\n");
    // A handler serves one round of the dialog. Two idle ones use up the rounds that add
    // extensions, so the file type is chosen in the round that ends with OK.
    for (int i = 0; i < 2; ++i)
        m_person.on("TCONFIGURE", [](Person&) {});
    m_person.on("TCONFIGURE", [](Person& person) { EXPECT_TRUE(person.ChooseItem("en_FileType", 1)); });
    m_window.run_feature(SuiteCommand::Configure, 0);
    const SettingsFile file = m_temp.file();
    EXPECT_EQ(file.read_text("Encode", "Extension"), ".UUE");
    EXPECT_EQ(file.read_int("Encode", "FileType"), 1);
    EXPECT_EQ(file.read_int("Decode", "TempDirOn"), 1);
    EXPECT_EQ(file.read_int("Decode", "DecExtNum"), 18);
    EXPECT_EQ(file.read_text("Decode", "Ext18"), ".ZZZ");
    // An Ext19 key would mean that the refused abcd had reached the list after all.
    EXPECT_FALSE(file.has_key("Decode", "Ext19"));
    EXPECT_EQ(file.read_int("Velmora", "LastActivePage"), 1);
    ASSERT_EQ(m_engine.told.size(), 1u);
    EXPECT_EQ(m_engine.told[0].text, "Can't add that to list!");
    EXPECT_TRUE(engine_called("VMESETENCEXTENSION(.UUE)")) << "ApplyConfiguration ran";
}

// The first OK fails on the encode extension. The second carries a good extension but an empty
// decode directory, so .UUE may reach neither the file nor the engine. Cancel then drops .B64 as
// well.
TEST_F(ConfigureForm, OptionsCommandOpensItAndARefusalWritesNothing)
{
    const std::string ini = "[Velmora]\r\nLastActivePage=0\r\n[Encode]\r\nExtension=.XXE\r\n";
    m_temp.write(ini);
    set_dos_answers("form name=TCONFIGURE answer=OK field.en_EncExt=abcd\n"
                    "form name=TCONFIGURE answer=OK field.en_EncExt=.UUE field.de_SetDDir=\n"
                    "form name=TCONFIGURE answer=Cancel field.en_EncExt=.B64\n");
    // Sends the command as a window message in place of calling run_feature. SendMessage returns
    // when the message has been handled, so the checks can follow directly.
    SendMessage(m_window.window(), WM_SUITECOMMAND, static_cast<WPARAM>(SuiteCommand::ConfigureDecode), kTrustedSender);
    ASSERT_EQ(m_engine.told.size(), 2u);
    EXPECT_EQ(m_engine.told[0].caption, "Encode Extension");
    EXPECT_EQ(m_engine.told[1].caption, "Decode Directory");
    EXPECT_FALSE(engine_called("VMESETENCEXTENSION(.UUE)"));
    // Cancel on the refused page 1 records that page only.
    EXPECT_EQ(m_temp.read(), "[Velmora]\r\nLastActivePage=1\r\n[Encode]\r\nExtension=.XXE\r\n");
}

// Associate writes its entries to the Windows profile at once, so the Cancel after it does not
// take them back. A separate listening window shows that other programs are told of the change.
TEST_F(ConfigureForm, AssociateRegistersTheListedExtensions)
{
    WNDCLASS wc {};
    wc.lpfnWndProc = listener_proc;
    wc.lpszClassName = "IniListener";
    RegisterClass(&wc);
    // It has no parent, because broadcast messages go to top-level windows and would pass a child
    // window by.
    const HWND listener = CreateWindow("IniListener", "Listener", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr);
    // The record is global, so whatever was noted before is dropped and the count below covers
    // this command alone.
    g_wininichanges.clear();
    m_temp.write("[Decode]\r\nDecExtNum=2\r\nExt1=.UUE\r\nExt2=.B64\r\n");
    set_dos_answers("form name=TCONFIGURE answer=sd_AssociateExt\nform name=TCONFIGURE answer=Cancel\n");
    m_window.run_feature(SuiteCommand::ConfigureDecode, 0);
    char exe[260] = {};
    // The program name is looked up from the instance that owns the main window, so the expected
    // entry does not depend on a fixed path.
    GetModuleFileName(static_cast<HINSTANCE>(GetWindowWord(m_window.window(), GWW_HINSTANCE)), exe, sizeof exe);
    // The test's task has no program file; the profile then keeps the rest.
    const auto expected = [&](const char* extension) { return std::string(text::trim(text::to_lower(exe) + " ^" + extension)); };
    char value[260] = {};
    GetProfileString("Extensions", "uue", "", value, sizeof value);
    EXPECT_EQ(std::string(value), expected(".uue"));
    GetProfileString("Extensions", "b64", "", value, sizeof value);
    EXPECT_EQ(std::string(value), expected(".b64"));
    // xxe is not in this file's list, so a value here would mean that Associate had registered
    // some other list.
    GetProfileString("Extensions", "xxe", "", value, sizeof value);
    EXPECT_STREQ(value, "");
    // Two extensions are written but one change is announced, with the section name as its text.
    EXPECT_EQ(g_wininichanges, std::vector<std::string> { "Extensions" });
    DestroyWindow(listener);
}

// Defaults acts on the decode page, and the OK after it stores the built-in list: 17 entries
// ending in .1 where the file had the single .X. The encode and Tandrel keys have to come through
// both steps unchanged.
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


using Fields = std::map<std::string, std::string>;

// Compares just the fields named in expected, so a case can list the few it is about. A failed
// ASSERT leaves this function but not the calling test, which goes on with its other checks.
void expect_fields(const std::optional<Fields>& shown, const Fields& expected)
{
    ASSERT_TRUE(shown) << "not shown";
    for (const auto& [name, value] : expected) {
        const auto found = shown->find(name);
        ASSERT_NE(found, shown->end()) << name;
        EXPECT_EQ(found->second, value) << name;
    }
}


// The fields are captured before act changes them, so loaded describes what the file put on the
// page, while after describes the combined result of act, the scripted answers and OK.
TEST_F(ConfigureForm, EveryPageLoadsItsControlsAndOkWritesWhatWasChanged)
{
    struct Case {
        const char* name;
        int page;
        std::string ini;
        Fields loaded;
        PersonAct act; // a person's choices before the answer below
        // A dialog that act opens has its line before the notebook's: choosing code type 3 brings
        // up THEADER_TYPE while TCONFIGURE is still waiting for its own answer.
        std::string answers; // the dialogs' answers and the notebook's OK
        IniKeys after;
    };
    // Controls do not always mirror their keys. BinHex shows a single file although the file says
    // SingleFile=0, and OK stores 1. EMBL forces code type 0 and switches headers and line
    // checksum off. Checking wt_FLOnly stores SwitchLoop=0, its opposite. Show_Options 1 stands
    // for ZipShow 2, and choosing 2 stores 0. A built-in value may be written, like HeaderEnd=END,
    // or left out of the file, like UnZipPath, while an emptied HeaderBegin loses its key.
    const std::vector<Case> cases = {
        { "encode_binhex_chosen_as_boo", 0, "[Encode]\r\nCodeType=4\r\nSingleFile=0\r\nBytesPerFile=30000\r\nFileType=1\r\n",
            { { "en_EncCode", "4" }, { "en_OneSingle", "1" }, { "en_Headers", "1" }, { "en_BLPerFile", "30000" }, { "en_FileType", "1" } },
            [](Person& person) { EXPECT_TRUE(person.ChooseItem("en_EncCode", 6)); },
            "form name=TCONFIGURE answer=OK field.en_EncExt=boo\n",
            { { "Encode.CodeType", "6" }, { "Encode.Headers", "0" }, { "Encode.SingleFile", "1" }, { "Encode.AllOneFile", "0" },
                { "Encode.Extension", ".BOO" }, { "Encode.FileType", "1" }, { "Encode.BytesPerFile", "30000" } } },
        { "encode_embl_writes_uue", 0, "[Encode]\r\nCodeType=1\r\nLineCheckSum=1\r\n", { { "en_EncCode", "1" }, { "en_LCheckSum", "1" } },
            [](Person& person) { EXPECT_TRUE(person.Click("en_EMBLFiles")); }, "form name=TCONFIGURE answer=OK\n",
            { { "Encode.CodeType", "0" }, { "Encode.EMBLFile", "1" }, { "Encode.Headers", "0" }, { "Encode.LineCheckSum", "0" } } },
        { "encode_base64_asks_the_header_type", 0, "", { { "en_EncCode", "0" }, { "en_Headers", "1" } },
            [](Person& person) { EXPECT_TRUE(person.ChooseItem("en_EncCode", 3)); },
            "form name=THEADER_TYPE answer=OK field.en_GuessCT=1\nform name=TCONFIGURE answer=OK\n",
            { { "Encode.CodeType", "3" }, { "Encode.HeaderType", "1" }, { "Encode.GuessContentType", "1" }, { "Encode.Headers", "1" } } },
        { "decode_base64_asks_the_method", 1, "[Decode]\r\nCodeType=1\r\n", { { "de_DecCode", "1" } },
            [](Person& person) { EXPECT_TRUE(person.ChooseItem("de_DecCode", 3)); },
            "form name=TB64_METHOD answer=OK field.B64Method=1\nform name=TCONFIGURE answer=OK\n",
            { { "Decode.CodeType", "3" }, { "Decode.BASE64Method", "1" } } },
        { "velmora_sounds_level_mode_and_line", 2, "[Velmora]\r\nSoundEffects=0\r\nMemorySwapMode=1\r\nMemorySwapSize=512\r\n",
            { { "vm_Sounds", "0" }, { "vm_Interactive", "0" }, { "vm_MemSwap", "1" }, { "vm_MemSwapSize", "512" }, { "ModeBox", "0" },
                { "vm_SetCMode", "644" }, { "Line_Length", "0" }, { "vm_SetCLine", "60" }, { "vm_MakeTable", kDefaultUserTable },
                { "vm_TempDirectory", "c:\\velmora\\" } },
            [](Person& person) {
                // The list index is itself the stored number here: 0 came from the file, and this
                // choice is saved as SoundEffects=2.
                EXPECT_TRUE(person.ChooseItem("vm_Sounds", 2));
                EXPECT_TRUE(person.ChooseItem("vm_Interactive", 1));
            },
            "form name=TCONFIGURE answer=OK field.ModeBox=1 field.vm_SetCMode=755 field.Line_Length=1 field.vm_SetCLine=76 field.vm_AutoOW=1\n",
            { { "Velmora.SoundEffects", "2" }, { "Velmora.InteractiveMode", "1" }, { "Encode.Mode", "755" }, { "Encode.CustomMode", "1" },
                { "Velmora.LineLength", "76" }, { "Velmora.CustomLine", "1" }, { "Velmora.AutoOverwrite", "1" }, { "Velmora.MemorySwapSize", "512" },
                { "Velmora.Table", kDefaultUserTable } } },
        { "tandrel_sort_and_lines", 3, "[Tandrel]\r\nSwitchFLeft=1\r\nSwitchLoop=1\r\nHeaderBegin=BEGIN\r\n",
            { { "wt_FLSort", "1" }, { "wt_FLOnly", "0" }, { "wt_BEGIN", "BEGIN" }, { "wt_END", "END" }, { "wt_FChars", "0" }, { "wt_Silent", "0" } },
            [](Person&) {}, "form name=TCONFIGURE answer=OK field.wt_FLOnly=1 field.wt_BEGIN=\"\" field.wt_Silent=1\n",
            { { "Tandrel.SwitchFLeft", "1" }, { "Tandrel.SwitchLoop", "0" }, { "Tandrel.HeaderBegin", "<none>" }, { "Tandrel.HeaderEnd", "END" },
                { "Tandrel.Silent", "1" } } },
        { "zip_programs_extension_and_window", 4, "[ZIP/UNZIP]\r\nZipShow=2\r\n",
            { { "pk_ZIPFile", "zip" }, { "pk_UNZIPFile", "unzip" }, { "pk_ZIPExt", ".ZIP" }, { "Show_Options", "1" },
                { "pk_SetPKDir", "c:\\velmora\\" } },
            [](Person&) {},
            "form name=TCONFIGURE answer=OK field.pk_ZIPFile=\"C:\\BIN\\PKZIP.EXE\" field.pk_ZIPExt=arc field.Show_Options=2 field.pk_UNZIPCmdLn=-o\n",
            { { "ZIP/UNZIP.ZipPath", "c:\\bin\\pkzip.exe" }, { "ZIP/UNZIP.ZipExt", ".ARC" }, { "ZIP/UNZIP.ZipShow", "0" },
                { "ZIP/UNZIP.UnZipParam", "-o" }, { "ZIP/UNZIP.UnZipPath", "<none>" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the fields seen in the case before, which could otherwise pass for this one's if
        // the notebook failed to open.
        m_person.forget_shown();
        m_temp.write(c.ini);
        // One window serves all the cases, so its core would otherwise still remember the page of
        // the case before.
        core().state().configuration_page = c.page;
        m_person.on("TCONFIGURE", c.act);
        set_dos_answers(c.answers);
        m_window.run_feature(SuiteCommand::Configure, 0);
        expect_fields(m_person.shown("TCONFIGURE"), c.loaded);
        expect_ini_keys(m_temp.file(), c.after);
        // OK also records the page on which the notebook was closed, here the one it was opened
        // at.
        EXPECT_EQ(m_temp.file().read_int("Velmora", "LastActivePage"), c.page);
    }
}


// Looks a control up by form name and type, as in control<vcl::TEdit>(person, "en_BLPerFile"). The
// check is an EXPECT because a fatal ASSERT can be used only in functions that return void.
template <class T>
T& control(Person& person, const char* name)
{
    T* found = person.form.Find<T>(name);
    EXPECT_NE(found, nullptr) << name;
    return *found;
}

// The label is worked out again while the dialog is open: 60000 / 62 rounds up to 968 lines with
// CR LF, and 60000 / 61 to 984 once the file type has a one-byte line end.
TEST_F(ConfigureForm, LinesPerFileFollowTheFileType)
{
    m_temp.write("[Encode]\r\nBytesPerFile=60000\r\n");
    m_person.on("TCONFIGURE", [](Person& person) {
        EXPECT_EQ(control<vcl::TLabel>(person, "en_BLPerFileLabel").Caption(), "Bytes per File (968 Lines&/File):");
        EXPECT_TRUE(person.ChooseItem("en_FileType", 1));
        EXPECT_EQ(control<vcl::TLabel>(person, "en_BLPerFileLabel").Caption(), "Bytes per File (984 Lines&/File):");
        // A single file is the built-in setting, so this click turns it off before a count per
        // file is typed.
        EXPECT_TRUE(person.Click("en_OneSingle"));
        // An x is no number, so the entry is refused with a message and the field returns to its
        // earlier text.
        EXPECT_TRUE(person.SetField("en_BLPerFile", "x"));
        EXPECT_EQ(control<vcl::TEdit>(person, "en_BLPerFile").Text(), "60000") << "the last accepted value comes back";
    });
    set_dos_answers("form name=TCONFIGURE answer=Cancel\n");
    m_window.run_feature(SuiteCommand::ConfigureEncode, 0);
    // The number of messages is left open: at least one has to come, and each has to be the one
    // for this field.
    ASSERT_FALSE(m_engine.told.empty());
    for (const TellUser& told : m_engine.told)
        EXPECT_EQ(told.text + " / " + told.caption, "Invalid Entry! / Bytes Per File");
}

TEST_F(ConfigureForm, HeaderDialogsOpenFromTheEncodePageAndWriteAtOnce)
{
    // BASE64 with headers: the header type opens with MIME chosen; Cancel
    // there unchecks the headers, and OK then asks to set them again.
    m_temp.write("");
    m_person.on("TCONFIGURE", [](Person& person) {
        EXPECT_TRUE(person.ChooseItem("en_EncCode", 3));
        // The header dialog is opened and answered inside ChooseItem, so the effect of its Cancel
        // can already be read here.
        EXPECT_FALSE(control<vcl::TCheckBox>(person, "en_Headers").Checked());
    });
    set_dos_answers("form name=THEADER_TYPE answer=Cancel\nform name=TCONFIGURE answer=OK\n");
    m_window.run_feature(SuiteCommand::ConfigureEncode, 0);
    expect_fields(m_person.shown("THEADER_TYPE"), { { "en_MIMEStd", "1" }, { "en_VelmoraStd", "0" } });
    // The last message is the one looked at, since it belongs to the OK; this check comes first
    // because back() needs a message to be there.
    ASSERT_FALSE(m_engine.told.empty());
    EXPECT_NE(m_engine.told.back().text.find("WARNING VMD2300"), std::string::npos);
    // Headers was unchecked and HeaderType had no key, so these values are the result of a yes to
    // the VMD2300 question.
    expect_ini_keys(m_temp.file(), { { "Encode.CodeType", "3" }, { "Encode.Headers", "1" }, { "Encode.HeaderType", "1" } });

    // BinHex and btoa open their own dialogs; OK writes their keys even when
    // the notebook is cancelled, and the engine keeps the file's header type.
    for (const auto& [code, form, fields, key] : std::vector<std::tuple<int, std::string, std::string, std::string>> {
             { 4, "THQX_HEADER", "field.Header_Type=0 field.MAC_Info=1", "Encode.BinHexHeader" },
             { 5, "TBTOA_HEADER", "field.Header_Type=0 field.BTOA_Version=0", "Encode.BTOAVersion" } }) {
        SCOPED_TRACE(form);
        m_temp.write("[Encode]\r\nBTOAVersion=1\r\n");
        // The value is copied through an init-capture, because C++17 does not let a lambda capture
        // a structured binding by its plain name.
        m_person.on("TCONFIGURE", [code = code](Person& person) { EXPECT_TRUE(person.ChooseItem("en_EncCode", code)); });
        set_dos_answers("form name=" + form + " answer=OK " + fields + "\nform name=TCONFIGURE answer=Cancel\n");
        m_window.run_feature(SuiteCommand::ConfigureEncode, 0);
        ASSERT_TRUE(m_person.shown(form));
        // The header keys are there although the notebook was cancelled, while the code type
        // chosen in the notebook itself is not.
        expect_ini_keys(m_temp.file(), { { key, code == 4 ? "1" : "0" }, { "Encode.HeaderType", "0" }, { "Encode.CodeType", "<none>" } });
        EXPECT_EQ(m_engine.flags[EngineFlag::EncHeaderType], 0);
    }
}

// Choosing code type 3 sets the engine's flag to 1 before anything is saved. Cancel must therefore
// bring back the 0 from the file, or the engine would go on with a choice that was dropped. With
// Headers=0 no header dialog opens, so the script has no line for one.
TEST_F(ConfigureForm, CancelGivesTheEngineTheFilesHeaderTypeBack)
{
    m_temp.write("[Encode]\r\nHeaders=0\r\nHeaderType=0\r\n");
    m_person.on("TCONFIGURE", [this](Person& person) {
        EXPECT_TRUE(person.ChooseItem("en_EncCode", 3));
        EXPECT_EQ(m_engine.flags[EngineFlag::EncHeaderType], 1) << "the code-type rule sets MIME headers at once";
    });
    set_dos_answers("form name=TCONFIGURE answer=Cancel\n");
    m_window.run_feature(SuiteCommand::ConfigureEncode, 0);
    EXPECT_FALSE(m_person.shown("THEADER_TYPE")) << "no headers, no dialog";
    EXPECT_EQ(m_engine.flags[EngineFlag::EncHeaderType], 0);
    EXPECT_FALSE(m_temp.file().has_key("Encode", "CodeType"));
}

// Browse buttons on two pages fill their fields through dialogs of their own, and a single OK
// saves both. The script lists the answers in the order in which the dialogs open.
TEST_F(ConfigureForm, BrowseButtonsFillTheirFields)
{
    // The name has a capital letter and no closing backslash, so the stored key also shows that it
    // was lowered and completed.
    const std::string out = m_temp.dos_directory() + "Out";
    m_temp.write("");
    m_person.on("TCONFIGURE", [](Person& person) {
        EXPECT_TRUE(person.Click("en_QM1"));
        // pk_QM2 belongs to page 4 and the notebook opened on the encode page, so the tab is
        // changed before the click.
        EXPECT_TRUE(person.ChooseItem("TabSet", 4));
        EXPECT_TRUE(person.Click("pk_QM2"));
    });
    set_dos_answers("form name=TDirDialog answer=OK field.SelectedDir=\"" + out + "\"\n"
                    "form name=TKZDialog answer=OK field.FileName=\"C:\\BIN\\UNZIP.EXE\"\n"
                    "form name=TCONFIGURE answer=OK\n");
    m_window.run_feature(SuiteCommand::ConfigureEncode, 0);
    // The stored directory does not tell how the dialog was titled, so the caption is read from
    // the recorded events.
    const auto dialog = std::find_if(win::shown_events().begin(), win::shown_events().end(),
        [](const win::ShownEvent& e) { return e.kind == win::ShownEvent::Kind::Form && e.text == "TDirDialog"; });
    // The iterator is dereferenced next, so the test stops here if the directory dialog was not
    // found.
    ASSERT_NE(dialog, win::shown_events().end());
    EXPECT_EQ(dialog->caption, "Encoded File Directory");
    expect_ini_keys(m_temp.file(), { { "Encode.Directory", text::to_lower(out) + "\\" }, { "ZIP/UNZIP.UnZipPath", "c:\\bin\\unzip.exe" } });
}

// Defaults is clicked between two looks at the page, and then the notebook is cancelled. The keys
// are gone all the same, because Defaults erases them in the file at once and does not wait for
// OK.
TEST_F(ConfigureForm, DefaultsEraseWhatEachPageOwnsAndShowTheBuiltInValues)
{
    struct Case {
        const char* name;
        int page;
        std::string ini;
        PersonAct before; // the page as loaded
        PersonAct after; // the page after Defaults
        IniKeys keys;
    };
    // The look before the click proves that the file's value was on show, so the look after it
    // cannot pass merely because the page had its default all along. On page 0 the code type goes
    // from 4 to 0, and the limits that came with BinHex have to be lifted too: the single-file box
    // can be used again.
    const std::vector<Case> cases = {
        { "encode_runs_the_code_type_rules_again", 0, "[Encode]\r\nCodeType=4\r\nExtension=.HQX\r\nBytesPerFile=100\r\n",
            [](Person& person) { EXPECT_FALSE(control<vcl::TCheckBox>(person, "en_OneSingle").Enabled()) << "BinHex makes one file"; },
            [](Person& person) {
                EXPECT_EQ(control<vcl::TComboBox>(person, "en_EncCode").ItemIndex(), 0);
                EXPECT_TRUE(control<vcl::TCheckBox>(person, "en_OneSingle").Enabled());
                EXPECT_TRUE(control<vcl::TCheckBox>(person, "en_LCheckSum").Enabled());
                EXPECT_EQ(control<vcl::TEdit>(person, "en_EncExt").Text(), "Default");
                EXPECT_EQ(control<vcl::TEdit>(person, "en_BLPerFile").Text(), "60000");
            },
            { { "Encode.CodeType", "<none>" }, { "Encode.Extension", "<none>" } } },
        { "velmora_keeps_the_report_viewer", 2,
            "[Velmora]\r\nWarnings=1\r\nWhichViewer=1\r\nViewer=c:\\v.exe\r\nSoundEffects=0\r\n[Encode]\r\nMode=600\r\nCustomMode=1\r\nCodeType=1\r\n",
            [](Person& person) { EXPECT_EQ(control<vcl::TComboBox>(person, "vm_Sounds").ItemIndex(), 0); },
            [](Person& person) {
                // 1 is the built-in sound level, so this differs from the 0 that the file had put
                // there.
                EXPECT_EQ(control<vcl::TComboBox>(person, "vm_Sounds").ItemIndex(), 1);
                // The file's Mode=600 is stored in [Encode] but shown on this page, so it falls
                // back to 644, while CodeType=1 in the same section is kept.
                EXPECT_EQ(control<vcl::TRadioGroup>(person, "ModeBox").ItemIndex(), 0);
                EXPECT_EQ(control<vcl::TEdit>(person, "vm_SetCMode").Text(), "644");
            },
            { { "Velmora.Warnings", "<none>" }, { "Velmora.SoundEffects", "<none>" }, { "Velmora.WhichViewer", "1" }, { "Velmora.Viewer", "c:\\v.exe" },
                { "Encode.Mode", "<none>" }, { "Encode.CustomMode", "<none>" }, { "Encode.CodeType", "1" } } },
        { "tandrel", 3, "[Tandrel]\r\nSilent=1\r\nHeaderEnd=STOP\r\n",
            [](Person& person) { EXPECT_TRUE(control<vcl::TCheckBox>(person, "wt_Silent").Checked()); },
            [](Person& person) {
                EXPECT_FALSE(control<vcl::TCheckBox>(person, "wt_Silent").Checked());
                EXPECT_EQ(control<vcl::TEdit>(person, "wt_END").Text(), "END");
            },
            { { "Tandrel.Silent", "<none>" }, { "Tandrel.HeaderEnd", "<none>" } } },
        { "zip_unzip", 4, "[ZIP/UNZIP]\r\nZipExt=.ARC\r\nZipShow=0\r\n",
            [](Person& person) { EXPECT_EQ(control<vcl::TEdit>(person, "pk_ZIPExt").Text(), ".ARC"); },
            [](Person& person) {
                EXPECT_EQ(control<vcl::TEdit>(person, "pk_ZIPExt").Text(), ".ZIP");
                // With the ZipShow key gone the first choice is selected. The file had 0, which is
                // what choice 2 stores, so the control has to move.
                EXPECT_EQ(control<vcl::TRadioGroup>(person, "Show_Options").ItemIndex(), 0);
            },
            { { "ZIP/UNZIP.ZipExt", "<none>" }, { "ZIP/UNZIP.ZipShow", "<none>" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_temp.write(c.ini);
        core().state().configuration_page = c.page;
        // The handler runs during run_feature, inside the same turn of the loop, so c is still
        // alive when it is used by reference.
        m_person.on("TCONFIGURE", [&c](Person& person) {
            c.before(person);
            EXPECT_TRUE(person.Click("DefaultSet"));
            c.after(person);
        });
        set_dos_answers("form name=TCONFIGURE answer=Cancel\n");
        m_window.run_feature(SuiteCommand::Configure, 0);
        expect_ini_keys(m_temp.file(), c.keys);
    }
}

// A refusal on a later page has to bring that page to the front, tell one message, apply nothing
// and leave the file's bytes alone. It takes two rounds: an OK that is refused, and a Cancel that
// ends the dialog.
TEST_F(ConfigureForm, RefusalsOfTheNewPagesShowTheirPageAndLeaveTheFileAlone)
{
    struct Case {
        const char* name;
        int page;
        std::string fields;
        const char* message;
        const char* caption;
    };
    // One character short of 64, the shorter table length that is accepted.
    const std::string table63 = std::string(kDefaultUserTable).substr(0, 63);
    // Several values miss by little: 62 lies between 20 and 80 but is no multiple of four, and 64
    // has two of the three digits that a mode needs. Swap size, mode and line length are sent
    // along with the switch that turns them on.
    const std::vector<Case> cases = {
        { "short_code_table", 2, "field.vm_MakeTable=\"" + table63 + "\"", "Invalid Code Table!", "User Code Table" },
        { "swap_size_255", 2, "field.vm_MemSwap=1 field.vm_MemSwapSize=255", "Invalid Entry!", "Memory Swap Size" },
        { "mode_64", 2, "field.ModeBox=1 field.vm_SetCMode=64", "Invalid Mode Value!\r\n(See the HELP file for more information...)", "Custom Mode" },
        { "line_62", 2, "field.Line_Length=1 field.vm_SetCLine=62", "Invalid Line Length!\r\n(See the HELP file for more information...)",
            "Custom Line Length" },
        { "flush_characters", 3, "field.wt_FChars=ab", "Invalid Flush Character Value!\r\n(Range = 0 to 99)...", "Flush # Chars" },
        { "zip_extension", 4, "field.pk_ZIPExt=abcd", "Invalid Entry!", "ZIP File Extension" },
        { "unzip_directory", 4, "field.pk_SetPKDir=\"\"",
            "Invalid UNZIPped File(s) Directory. To create this entry, use the \"Folder Icon\" dialog...", "UNZIP Directory" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cancel on the refused page records the page the file names already.
        const std::string ini = "; kept as it is\r\n[Velmora]\r\nLastActivePage=" + std::to_string(c.page) + "\r\n[Tandrel]\r\nSilent=1\r\n";
        m_temp.write(ini);
        // One engine serves all the cases, so messages and calls left from the case before would
        // upset the checks below.
        m_engine.told.clear();
        m_engine.calls.clear();
        // No case here is refused on page 0, so opening there makes the tab check prove that the
        // refusal itself changed the page.
        core().state().configuration_page = 0;
        // The idle handler takes the round that ends in the refused OK, and the next one looks at
        // the notebook when it asks again.
        m_person.on("TCONFIGURE", [](Person&) {});
        m_person.on("TCONFIGURE", [&c](Person& person) {
            EXPECT_EQ(control<vcl::TTabSet>(person, "TabSet").TabIndex(), c.page) << "the refused page is shown";
        });
        set_dos_answers("form name=TCONFIGURE answer=OK " + c.fields + "\nform name=TCONFIGURE answer=Cancel\n");
        m_window.run_feature(SuiteCommand::Configure, 0);
        ASSERT_EQ(m_engine.told.size(), 1u);
        EXPECT_EQ(m_engine.told[0].text, c.message);
        EXPECT_EQ(m_engine.told[0].caption, c.caption);
        // The file names no encode extension, so an apply would have passed the built-in word
        // Default to the engine.
        EXPECT_FALSE(engine_called("VMESETENCEXTENSION(Default)")) << "ApplyConfiguration did not run";
        EXPECT_EQ(m_temp.read(), ini);
    }
}

} // namespace
} // namespace velmora::testing
