// The small forms over the main window: what they show when they open,
// what a person's choices do while they are open, and what OK writes.
#include "desktop_services.h"
#include "recording_engine.h"
#include "small_forms.h"
#include "velmora_form.h"

#include <velmora/name_prompts.h>

#include <desktop/desktop.h>
#include <vcl/forms.h>
#include <win/display.h>
#include <win/user.h>

#include <gtest/gtest.h>

#include <functional>

namespace velmora::testing {
namespace {

// Headless, but a test looks at (and works) each form before the script answers it.
class InspectingDriver final : public win::HeadlessDriver {
public:
    std::function<void(const win::FormRequest&)> inspect;
    win::FormAnswer show_form(const win::FormRequest& request) override
    {
        // The form is open only during this call, so its windows have to be read or clicked here,
        // before the script's answer closes it.
        if (inspect)
            inspect(request);
        return HeadlessDriver::show_form(request);
    }
};

// Searches depth first: each child is compared, then its own children, then the next sibling.
// Windows without a control behind them are passed over but still searched. The result is 0 when
// nothing has the name.
HWND child_named(HWND form, const std::string& name)
{
    for (HWND hwnd = GetWindow(form, GW_CHILD); hwnd; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
        if (auto* c = vcl::FindControl(hwnd); c && c->Name() == name)
            return hwnd;
        if (HWND inner = child_named(hwnd, name))
            return inner;
    }
    return 0;
}

std::string field(const win::FormRequest& request, const std::string& name)
{
    for (const auto& [key, value] : request.fields)
        if (key == name)
            return value;
    // A field the form does not have gives "?", so it differs from a field that is empty.
    return "?";
}

// Sets up a real main window on a desktop of its own, with a recording engine and temporary
// settings below it. Each test sets the state, gives the script its answers, opens one form and
// then checks the engine and the settings file.
class SmallForms : public ::testing::Test {
protected:
    SmallForms()
        : m_task(m_desk, "VELMORA")
        , m_services(m_engine, [this] { return m_window.window(); })
    {
        auto driver = std::make_unique<InspectingDriver>();
        // The plain pointer is taken before ownership moves to the display, because tests still
        // need to set inspect on the driver.
        m_driver = driver.get();
        win::set_display_driver(std::move(driver));
        m_window.AfterConstruction();
        // The core gets its settings file before a test has written it. That works because values
        // are read when they are needed, so a later write to the temporary file is seen.
        m_window.attach(std::make_unique<MainCore>(m_engine, m_window, m_services, m_temp.file()));
    }
    // The script is shared by the whole process, so it is removed here and cannot answer forms of
    // the next test.
    ~SmallForms() override { win::set_answer_script(std::nullopt); }

    void answers(const std::string& text)
    {
        std::string error;
        auto script = win::AnswerScript::parse(text, &error);
        // A script that does not parse fails with the parser's own message and leaves the earlier
        // script in place.
        ASSERT_TRUE(script) << error;
        win::set_answer_script(std::move(script));
    }
    MainCore& core() { return *m_window.core(); }
    HWND main() { return m_window.window(); }

    // Members are built in this order: the task needs the desktop, and the core attached in the
    // constructor needs the engine, the window and the services.
    TempSettings m_temp;
    desktop::Desktop m_desk;
    desktop::AdoptedTask m_task;
    InspectingDriver* m_driver { nullptr };
    RecordingEngine m_engine;
    TVelmoraWin m_window;
    DesktopServices m_services;
};

// Two opposite directions are checked: settings and engine flags into the form's fields, and the
// form's fields back into the settings file on OK.
TEST_F(SmallForms, DragDropPromptOpensOnTheSettingsAndOkWritesThem)
{
    // The value 3 means Script, which the form shows as two fields: DropTo at 2 and FileIsScript
    // checked.
    m_temp.write("[Velmora]\nDDAction=3\n");
    m_engine.flags[EngineFlag::EncCodeType] = 4;
    m_engine.flags[EngineFlag::DecCodeType] = 8;
    core().mirrors().unzip_after = true;
    win::FormRequest seen;
    bool options_disabled = false;
    m_driver->inspect = [&](const win::FormRequest& r) {
        seen = r;
        options_disabled = !IsWindowEnabled(child_named(r.window, "dd_ZIP")) && !IsWindowEnabled(child_named(r.window, "dd_DecCode"))
            && !IsWindowEnabled(child_named(r.window, "DropTo"));
    };
    answers("form name=TVMDragDrop answer=OK\n");
    EXPECT_TRUE(AskDragDropOptions(core(), main()));
    EXPECT_EQ(field(seen, "DropTo"), "2"); // Script shows as Extension Based
    EXPECT_EQ(field(seen, "FileIsScript"), "1");
    EXPECT_EQ(field(seen, "dd_EncCode"), "4");
    EXPECT_EQ(field(seen, "dd_DecCode"), "8");
    EXPECT_EQ(field(seen, "dd_UNZIP"), "1");
    EXPECT_TRUE(options_disabled);
    const SettingsFile ini = m_temp.file();
    EXPECT_EQ(ini.read_int("Velmora", "DDAction"), 3);
    EXPECT_EQ(ini.read_int("Encode", "CodeType"), 4);
    EXPECT_EQ(ini.read_int("Decode", "UNZIPAfter"), 1);

    // A person unchecks Script: the options are there again. Cancel writes nothing.
    m_driver->inspect = [&](const win::FormRequest& r) {
        // The click happens before the script sets its fields, so OK finds Script unchecked and
        // DropTo=1 is stored as 1, not as 3.
        win::click_button(child_named(r.window, "FileIsScript"));
        options_disabled = !IsWindowEnabled(child_named(r.window, "dd_ZIP"));
    };
    answers("form name=TVMDragDrop answer=OK field.DropTo=1 field.dd_Tandrel=1\n");
    EXPECT_TRUE(AskDragDropOptions(core(), main()));
    EXPECT_EQ(ini.read_int("Velmora", "DDAction"), 1);
    EXPECT_EQ(ini.read_int("Decode", "Tandrel"), 1);
    EXPECT_FALSE(options_disabled);
    // The hook must go, or it would click the Script box again when the form opens for Cancel.
    m_driver->inspect = nullptr;
    answers("form name=TVMDragDrop answer=Cancel field.DropTo=0\n");
    EXPECT_FALSE(AskDragDropOptions(core(), main()));
    // The cancelled form had DropTo=0, so the 1 from the OK before it shows that nothing was
    // written.
    EXPECT_EQ(ini.read_int("Velmora", "DDAction"), 1);
}

// The choices are made while the form is open, because some act on the engine at once and others
// are refused with a message box.
TEST_F(SmallForms, DragDropCodeTypesFollowTheirRules)
{
    m_engine.flags[EngineFlag::EncHeaderType] = 0;
    std::vector<std::int16_t> header_types;
    m_driver->inspect = [&](const win::FormRequest& r) {
        const HWND codes = child_named(r.window, "dd_EncCode");
        win::choose_combo_item(codes, 3); // BASE64: MIME at once
        // Read right after the choice: item 3 must have set the header type to 1 already, before
        // OK. Item 5 must bring back the 0 the test started with, which gives the list 1, 0.
        header_types.push_back(m_engine.flags[EngineFlag::EncHeaderType]);
        win::choose_combo_item(codes, 5); // another: as the engine had it
        header_types.push_back(m_engine.flags[EngineFlag::EncHeaderType]);
        // This refused choice comes last, so it decides what is stored: the encode code type ends
        // as 0, not as the 5 chosen just before.
        win::choose_combo_item(codes, 2); // User Defined without a table
        win::choose_combo_item(child_named(r.window, "dd_DecCode"), 2);
        win::click_button(child_named(r.window, "dd_EMail")); // no return address
    };
    answers("form name=TVMDragDrop answer=OK\n");
    EXPECT_TRUE(AskDragDropOptions(core(), main()));
    EXPECT_EQ(header_types, (std::vector<std::int16_t> { 1, 0 }));
    std::vector<std::string> captions;
    for (const auto& t : m_engine.told)
        captions.push_back(t.caption + ": " + t.text);
    // One box for each refused choice, in the order the choices were made.
    EXPECT_EQ(captions, (std::vector<std::string> { "Encode Code Type: You must first create a valid code table!",
                            "Decode Code Type: You must first create a valid code table!",
                            "Velmora: You must first enter a Return Address under the E-Mail/Post options." }));
    const SettingsFile ini = m_temp.file();
    EXPECT_EQ(ini.read_int("Encode", "CodeType"), 0);
    // A missing decode code type would read as its default 7, so 0 shows that the value was really
    // written.
    EXPECT_EQ(ini.read_int("Decode", "CodeType"), 0);
    EXPECT_EQ(ini.read_int("Encode", "AutoEMail"), 0);
}

TEST_F(SmallForms, NamePromptsProposeAndRefuse)
{
    // The proposals, pure.
    EXPECT_EQ(all_one_proposal("C:\\IN\\REPORT.TXT", "Default", 3), "report.b64");
    // A wildcard has no usable name, so a fixed one is proposed. The extension "Default" follows
    // the code type, .uue for 0 and .b64 for 3, while a given extension such as .TXT is used in
    // lower case.
    EXPECT_EQ(all_one_proposal("*.*", "Default", 0), "allfiles.uue");
    EXPECT_EQ(all_one_proposal("c:\\in\\data.bin", ".TXT", 4), "data.txt");
    EXPECT_EQ(split_at_first_dot("all.one.uue"), (std::pair<std::string, std::string> { "all", ".one.uue" }));
    EXPECT_EQ(zip_name_proposal("*.*"), "archive");
    EXPECT_EQ(zip_archive_name("archive", ".ZIP"), "archive.zip");

    core().state().encode_input = "C:\\IN\\REPORT.TXT";
    m_engine.texts[EngineText::EncExtension] = "Default";
    m_engine.flags[EngineFlag::EncCodeType] = 3;
    core().state().encode_report_open = true;
    win::FormRequest seen;
    m_driver->inspect = [&](const win::FormRequest& r) {
        // The form opens twice in this test; keeping only the first request preserves the proposal
        // as it was before any answer.
        if (seen.name.empty())
            seen = r; // as it opened
    };
    // The first answer is refused and the form is shown again for the second. Cut at its first
    // dot, "two.dots.uue" has the extension ".dots.uue", which is longer than three characters and
    // holds a dot, so ok_file_name returns 3.
    answers("form name=TALL_ONE answer=OK field.AllTheFilesName=two.dots.uue\nform name=TALL_ONE answer=OK field.AllTheFilesName=ALL.UUE\n");
    EXPECT_TRUE(AskAllOneName(core(), main()));
    EXPECT_EQ(field(seen, "AllTheFilesName"), "report.b64");
    ASSERT_EQ(m_engine.told.size(), 1u);
    EXPECT_EQ(m_engine.told[0].text, "Invalid Entry!");
    EXPECT_EQ(m_engine.told[0].caption, "Encode Filename");
    // The engine gets the name as it was typed, while the report line below has it in lower case.
    EXPECT_EQ(m_engine.texts[EngineText::EncAoName], "ALL.UUE");
    EXPECT_EQ(m_engine.report_lines,
        (std::vector<std::pair<int, std::string>> { { 1, "Encoding all files into: " }, { 1, "all.uue" }, { 1, "" } }));

    m_temp.write("[ZIP/UNZIP]\nZipExt=.zip\n");
    core().state().encode_input = "*.*";
    m_engine.report_lines.clear();
    // Clearing the request empties its name, so the hook stores the next form as well.
    seen = {};
    answers("form name=TZIP_NAME answer=OK\n");
    EXPECT_TRUE(AskZipName(core(), main()));
    EXPECT_EQ(field(seen, "NewZFName"), "archive");
    // The archive takes the place of the wildcard as the input of the encode job.
    EXPECT_EQ(core().state().encode_input, "archive.zip");
    EXPECT_EQ(m_engine.report_lines, (std::vector<std::pair<int, std::string>> { { 1, "ZIP archive filename: archive.zip" } }));
    answers("form name=TZIP_NAME answer=Cancel\n");
    EXPECT_FALSE(AskZipName(core(), main()));
}

// The text comes from the engine's summary for a single job and from a fixed sentence for a batch.
// It is read inside the hook, while the form's window still exists.
TEST_F(SmallForms, DoneNoticesTellTheBatchOrTheJob)
{
    win::FormRequest seen;
    std::string text;
    m_driver->inspect = [&](const win::FormRequest& r) {
        seen = r;
        char buffer[64] = {};
        GetWindowText(child_named(r.window, "VMDoneText"), buffer, sizeof buffer);
        text = buffer;
    };
    m_engine.done = "data.bin encoded into 1 file(s).";
    // Both answers are set at once, one for each form. The first names the button for viewing the
    // report, which is why ShowDoneReport returns true.
    answers("form name=TVMDoneShow answer=\"&View Report File\"\nform name=TVMDoneF answer=OK\n");
    EXPECT_TRUE(ShowDoneReport(core(), main()));
    EXPECT_EQ(seen.caption, "Velmora - Done!");
    EXPECT_EQ(text, m_engine.done);
    // The engine still holds the summary of the single job, so the changed text shows that the
    // batch flag decides.
    core().state().multi_encode = true;
    ShowDone(core(), main());
    EXPECT_EQ(seen.name, "TVMDoneF");
    EXPECT_EQ(text, "Batch Processing Complete!");
}

} // namespace
} // namespace velmora::testing
