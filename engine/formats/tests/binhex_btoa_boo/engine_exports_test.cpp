// The passes inside the engine library: VMEENCODEFILE and VMEDECODEFILE with
// code types 4 to 6 on the real DOS file layer, the engine's settings for
// them, and THQXMAC_INFO answered through the display driver.
#include "frame/engine.h"
#include <formats/pass_table.h>

#include <codecs/binhex.h>
#include <file_port/file_port.h>

#include <desktop/desktop.h>
#include <vmengine.h>
#include <win/display.h>
#include <win/dos.h>

#include <engine_test/engine_on_desktop.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>
#include <algorithm>

namespace {

// macappfc.dat as the engine reads it, through the DOS layer's file port.
std::shared_ptr<vme::mac::DataFiles> dos_data_files()
{
    // The lambda holds a share of the port, so the port lives as long as the returned object can
    // ask for it.
    auto port = std::shared_ptr<vme::FilePort>(vme::make_dos_file_port());
    return vme::mac::port_data_files([port]() -> vme::FilePort& { return *port; });
}

// Repeatable test data: the same size gives the same bytes. About 3 in 16 bytes are forced to
// zero, so the codecs' handling of zeros gets exercised as well. From state 7 the first step gives
// 3429651764; its top four bits are 12, not below 3, so the byte is bits 16 to 23, the letter 'l'.
std::string sample(std::size_t size)
{
    std::string out(size, '\0');
    std::uint32_t state = 7;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        out[i] = (state >> 28) < 3 ? '\0' : static_cast<char>(state >> 16);
    }
    return out;
}

// Base for the tests that call the exported functions. These keep their settings inside the engine
// between calls, so each test sets what it needs before it starts a job.
class MacExports : public engine_test::EngineOnDesktop {
protected:
    MacExports()
        : EngineOnDesktop("vme-mac-exports-")
    {
    }

    void SetUp() override
    {
        // The input and output directories are separate, so round_trip can find the decoded file
        // without knowing its name.
        for (const char* dir : { "in", "out" })
            std::filesystem::create_directories(m_dir / dir);
        open_desktop();
        map_drive_c();
        load_engine();
        VMEINITVARIABLES();
        // Tests that expect message boxes set level 1 themselves afterwards.
        VMEINTERACTLEVEL(2);
    }

    void TearDown() override
    {
        // The script belongs to the display driver, not to the fixture, so it would otherwise
        // still answer forms in the next test.
        win::set_answer_script(std::nullopt);
        EngineOnDesktop::TearDown();
    }

    // Encodes in/data.bin with the type, decodes the output into out/.
    std::string round_trip(std::int16_t type, const std::string& extension, const std::string& data)
    {
        // The temporary stream closes at the end of this statement, so the data is on disk before
        // the encode starts.
        std::ofstream(m_dir / "in/data.bin", std::ios::binary) << data;
        VMESETENCCODETYPE(type);
        VMESETENCEMBLFILE(1);
        EXPECT_EQ(VMEENCODEFILE(0, dos("in/data.bin").c_str()), 0);
        // Set to 1 before the job, yet a call with -1 is expected to return 0 after it.
        EXPECT_EQ(VMESETENCEMBLFILE(-1), 0);
        EXPECT_TRUE(std::filesystem::exists(m_dir / ("in/data" + extension)));
        VMESETDECCODETYPE(type);
        VMESETDECDIROPTION(2);
        // The function takes a writable buffer, so the path needs a named string that outlives the
        // call.
        std::string out_dir = dos("out") + "\\";
        VMESETDECDIRECTORY(out_dir.data());
        char out[256] = {};
        EXPECT_EQ(VMEDECODEFILE(0, dos("in/data" + extension).c_str(), out), 0);
        EXPECT_STREQ(VMEGETDONETEXT(), "File(s) decoded ok...");
        // Version 4.0 names no file: the output takes a name of its own.
        std::vector<std::filesystem::path> written;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir / "out"))
            written.push_back(entry.path());
        // A function that returns a value can't use the ASSERT macros. The empty case is therefore
        // handled on the next line, where an empty string makes the caller's comparison fail.
        EXPECT_EQ(written.size(), 1u);
        return written.empty() ? std::string() : read("out/" + written.front().filename().string());
    }
};

struct Case {
    const char* label;
    std::int16_t type;
    // Set for every row, but it makes a difference only for type 5.
    std::int16_t btoa_version;
    const char* extension;
};

class MacExportRoundTrip : public MacExports, public testing::WithParamInterface<Case> { };

TEST_P(MacExportRoundTrip, EncodesAndDecodesThroughTheLibrary)
{
    const Case& c = GetParam();
    VMESETENCBTOAVERSION(c.btoa_version);
    const std::string data = sample(40000);
    const std::string decoded = round_trip(c.type, c.extension, data);
    // BOO codes three bytes at a time, and 40000 is 3 * 13333 + 1, so fill bytes may follow the
    // data. Only the first data.size() bytes are compared.
    if (c.type == 6)
        EXPECT_EQ(decoded.substr(0, data.size()), data) << decoded.size();
    else
        EXPECT_TRUE(decoded == data) << decoded.size();
}

INSTANTIATE_TEST_SUITE_P(Formats, MacExportRoundTrip,
    testing::Values(Case { "binhex", 4, 1, ".hqx" }, Case { "btoa40", 5, 0, ".b2a" }, Case { "btoa52", 5, 1, ".b2a" },
        Case { "boo", 6, 1, ".boo" }),
    [](const auto& param_info) { return std::string(param_info.param.label); });

TEST_F(MacExports, BtoaVersionSettingChoosesTheBeginLine)
{
    std::ofstream(m_dir / "in/v.bin", std::ios::binary) << "abcd";
    VMESETENCCODETYPE(5);
    VMESETENCBTOAVERSION(0);
    ASSERT_EQ(VMEENCODEFILE(0, dos("in/v.bin").c_str()), 0);
    // The leading CR LF requires a line before the begin line, unlike the encode pass tests with
    // plain settings, where it is the very first line.
    EXPECT_NE(read("in/v.b2a").find("\r\nxbtoa Begin\r\n"), std::string::npos) << read("in/v.b2a");
}

TEST_F(MacExports, FinderInfoFormAnsweredByTheScriptAndItsListKept)
{
    // A script line names the form, the button that answers it and the fields to fill in first.
    auto script = win::AnswerScript::parse("form name=\"THQXMAC_INFO\" answer=OK field.MAC_App=\"Charts\" field.MAC_FT=\"XLS4\" field.MAC_C=\"XCEL\"\n");
    ASSERT_TRUE(script);
    win::set_answer_script(*script);
    std::ofstream(m_dir / "in/sheet.xls", std::ios::binary) << sample(1000);
    VMESETENCCODETYPE(4);
    // The engine's setting behind the form: 1 asks for the Finder information, like header_option
    // in the pass tests.
    VMESETENCBINHEXHDR(1);
    ASSERT_EQ(VMEENCODEFILE(0, dos("in/sheet.xls").c_str()), 0);

    const std::string text = read("in/sheet.hqx");
    // Takes the first colon anywhere, so nothing above the coded stream may contain one. With
    // ":abc:" the positions are 0 and 4, and substr(1, 3) gives "abc".
    const auto open = text.find(":");
    const auto decoded = codecs::binhex::DecodeStream(text.substr(open + 1, text.rfind(':') - open - 1));
    EXPECT_EQ(std::string(decoded.header.finder.type.data(), 4), "XLS4");
    EXPECT_EQ(std::string(decoded.header.finder.creator.data(), 4), "XCEL");

    bool shown = false;
    // One event has to match in kind, form name and caption together; other events don't matter.
    for (const auto& event : win::shown_events())
        shown |= event.kind == win::ShownEvent::Kind::Form && event.text == "THQXMAC_INFO" && event.caption == "MAC Finder Info: sheet.xls";
    EXPECT_TRUE(shown);
    // The list with the new application is kept beside the engine library.
    const std::string dir = vme::engine_pass_needs().finder.engine_directory();
    // Checked first, because the list is read from this directory next.
    ASSERT_EQ(dir, "C:\\VELMORA\\");
    const auto entries = vme::mac::read_finder_data(*dos_data_files(), dir + "macappfc.dat");
    ASSERT_TRUE(entries);
    EXPECT_NE(std::find(entries->begin(), entries->end(), "Charts,XLS4,XCEL"), entries->end());
    // No macappfc.~da may remain beside the list once the job is done.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "c/velmora/macappfc.~da"));
}

// One encode of in/sheet.xls with the form answered by the script; the
// Finder information of the header, or nothing when the job wrote no output.
struct FormCase {
    const char* label;
    const char* script;
    // Eight characters when set, such as "TEXTttxt".
    const char* finder; // type + creator; empty: cancelled
    const char* message; // a box the form showed, or empty
    const char* kept;    // an entry of the rewritten list, or empty
    const char* gone;    // an entry no longer in the list, or empty
};

class FinderInfoForm : public MacExports, public testing::WithParamInterface<FormCase> { };

TEST_P(FinderInfoForm, ButtonsAndFieldsAsTheScriptAnswers)
{
    const FormCase& c = GetParam();
    auto script = win::AnswerScript::parse(c.script);
    ASSERT_TRUE(script);
    win::set_answer_script(*script);
    // Drops events recorded earlier, so a message found below comes from this job.
    win::clear_shown_events();
    // The form's messages are shown at the levels High and Medium.
    VMEINTERACTLEVEL(1);
    std::ofstream(m_dir / "in/sheet.xls", std::ios::binary) << sample(300);
    VMESETENCCODETYPE(4);
    VMESETENCBINHEXHDR(1);
    const std::uint32_t result = VMEENCODEFILE(0, dos("in/sheet.xls").c_str());

    const bool written = std::filesystem::exists(m_dir / "in/sheet.hqx");
    // An empty finder text means that the row expects no output file.
    EXPECT_EQ(written, *c.finder != 0);
    if (*c.finder) {
        EXPECT_EQ(result, 0u);
        const std::string text = read("in/sheet.hqx");
        const auto open = text.find(':');
        const auto decoded = codecs::binhex::DecodeStream(text.substr(open + 1, text.rfind(':') - open - 1));
        EXPECT_EQ(std::string(decoded.header.finder.type.data(), 4) + std::string(decoded.header.finder.creator.data(), 4), c.finder);
    } else {
        EXPECT_STREQ(VMEGETDONETEXT(), "File encode unsuccessful...");
    }
    bool message = false;
    for (const auto& event : win::shown_events())
        message |= event.kind == win::ShownEvent::Kind::MessageBox && *c.message && event.text == c.message;
    EXPECT_EQ(message, *c.message != 0);

    const auto entries = vme::mac::read_finder_data(*dos_data_files(), "C:\\VELMORA\\macappfc.dat");
    // Gives false for an unreadable list too. That is enough for the kept entry, but the entry
    // that must be gone needs the list proven readable first, or a missing file would pass.
    auto listed = [&](const char* entry) { return entries && std::find(entries->begin(), entries->end(), entry) != entries->end(); };
    if (*c.kept) {
        EXPECT_TRUE(listed(c.kept));
    }
    if (*c.gone) {
        ASSERT_TRUE(entries);
        EXPECT_FALSE(listed(c.gone));
    }
}

// A script with two lines answers the form twice, as Add and Delete bring it up again. In "picked"
// only the application is given, and type and creator come from its list entry, BBEdit,TEXT,R*ch.
// In "short_creator" the two-character creator brings the message and the job ends without output.
// In "cancelled" the changed type is dropped with the form.
INSTANTIATE_TEST_SUITE_P(Answers, FinderInfoForm,
    testing::Values(
        FormCase { "defaults", "form name=\"THQXMAC_INFO\" answer=OK\n", "TEXTttxt", "", "", "" },
        FormCase { "picked", "form name=\"THQXMAC_INFO\" answer=OK field.MAC_App=\"BBEdit\"\n", "TEXTR*ch", "", "", "" },
        FormCase { "added_then_picked",
            "form name=\"THQXMAC_INFO\" answer=AddFCInfo field.MAC_App=\"Charts\" field.MAC_FT=\"XLS4\" field.MAC_C=\"XCEL\"\n"
            "form name=\"THQXMAC_INFO\" answer=OK field.MAC_App=\"SimpleText\"\n",
            "TEXTttxt", "", "Charts,XLS4,XCEL", "" },
        FormCase { "deleted",
            "form name=\"THQXMAC_INFO\" answer=DeleteFCInfo field.MAC_App=\"BBEdit\"\n"
            "form name=\"THQXMAC_INFO\" answer=OK\n",
            "TEXTttxt", "", "SimpleText,TEXT,ttxt", "BBEdit,TEXT,R*ch" },
        FormCase { "short_creator", "form name=\"THQXMAC_INFO\" answer=OK field.MAC_C=\"ab\"\n", "",
            "Both File Type and Creator must contain four (4) characters", "", "" },
        FormCase { "no_application", "form name=\"THQXMAC_INFO\" answer=AddFCInfo field.MAC_App=\"\"\n"
            "form name=\"THQXMAC_INFO\" answer=Cancel\n", "", "You must specify an Application.", "", "" },
        FormCase { "cancelled", "form name=\"THQXMAC_INFO\" answer=Cancel field.MAC_FT=\"XLS4\"\n", "", "", "", "" }),
    [](const auto& param_info) { return std::string(param_info.param.label); });

} // namespace
