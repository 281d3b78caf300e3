// VMEENCODEFILE and the report exports in the engine library, on the real
// DOS file layer.
#include "frame/engine.h"

#include <desktop/desktop.h>
#include <vmengine.h>
#include <win/display.h>

#include <test_support/files.h>
#include <engine_test/engine_on_desktop.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace vme;

using test_support::read_file;

// The real platform, with the owner's side of a job recorded: posted
// messages, and a pump that can press Stop.
class OwnerPort final : public PlatformPort {
public:
    // Takes ownership of the real port, which goes on answering the profile, directory and file
    // calls.
    explicit OwnerPort(std::unique_ptr<PlatformPort> real)
        : m_real(std::move(real))
    {
    }
    bool is_window(HWND window) override { return window == 5; }
    HWND active_window() override { return 5; }
    // Only notes that a block is waiting. It is fetched at the next pump, so VMEGETENCODEBUF is
    // not called from inside the engine's own post.
    bool post_message(HWND window, UINT message, WPARAM, LPARAM) override
    {
        posts.emplace_back(window, message);
        if (message == 1074)
            block_ready = true;
        return true;
    }
    LRESULT send_message(HWND, UINT message, WPARAM wparam, LPARAM lparam) override
    {
        sent.push_back({ message, wparam, lparam });
        return 0;
    }
    // Stop is handled before a waiting block is fetched. A stop_at_pump of 0 means Stop is not
    // pressed, and since pumps only grows, a set value fires once.
    void pump_messages() override
    {
        ++pumps;
        if (stop_at_pump && pumps == stop_at_pump)
            VMESTOPENCODE();
        if (block_ready) {
            // The owner's answer to WM_ENCODEBUFREADY.
            block_ready = false;
            // Room for a full block of 16384 bytes; count tells how many were filled, so a short
            // last block adds only its own bytes to taken.
            std::vector<unsigned char> block(16384);
            std::uint16_t count = 0;
            VMEGETENCODEBUF(block.data(), &count);
            taken.append(reinterpret_cast<const char*>(block.data()), count);
            ++blocks;
        }
    }
    void set_application_handle(HWND) override {}
    int message_box(HWND, const std::string& text, const std::string&, UINT) override
    {
        boxes.push_back(text);
        return box_answer;
    }
    void message_beep(UINT) override {}
    void play_sound_async(const std::string&) override {}
    std::string profile_string(const std::string& section, const std::string& key, const std::string& fallback,
        const std::string& file) override
    {
        return m_real->profile_string(section, key, fallback, file);
    }
    std::string windows_directory() override { return m_real->windows_directory(); }
    bool directory_exists(const std::string& dir) override { return m_real->directory_exists(dir); }
    bool file_found(const std::string& path) override { return m_real->file_found(path); }
    bool can_open_for_reading(const std::string& path) override { return m_real->can_open_for_reading(path); }
    bool create_directories(const std::string& dir) override { return m_real->create_directories(dir); }
    FilePort& file_port() override { return m_real->file_port(); }

    std::vector<std::pair<HWND, UINT>> posts;
    struct Sent {
        UINT message;
        WPARAM wparam;
        LPARAM lparam;
    };
    std::vector<Sent> sent;
    std::vector<std::string> boxes;
    int pumps { 0 };
    int stop_at_pump { 0 };
    int box_answer { 1 };
    bool block_ready { false };
    std::string taken;
    int blocks { 0 };

private:
    std::unique_ptr<PlatformPort> m_real;
};

// Runs each test on a fresh OwnerPort. The engine owns the port, and the tests keep a plain
// pointer to it for its records and switches.
class EncodeExports : public engine_test::EngineOnDesktop {
protected:
    EncodeExports()
        : EngineOnDesktop("vme-encode-exports-")
    {
    }

    void SetUp() override
    {
        open_desktop();
        auto port = std::make_unique<OwnerPort>(make_platform_port());
        // The pointer has to be taken before the move, which leaves the local unique_ptr empty.
        m_port = port.get();
        load_engine(std::move(port));
        VMEINITVARIABLES();
        // These are set after VMEINITVARIABLES so that its initial values cannot replace them.
        // Owner 5 is the one window that is_window accepts, and 1025 is the number the stop test
        // looks for in the posts.
        engine().frame.ini_path = dos("velmora.ini");
        engine().frame.owner = 5;
        engine().frame.progress_message = 1025;
    }

    OwnerPort* m_port { nullptr };
};

TEST_F(EncodeExports, EncodeFileWritesPartsAndTheReport)
{
    write("data.bin", std::string(100000, 'q'));
    VMESETENCSINGLEFILE(0);
    VMESETENCFILETYPE(2);
    std::string dir = dos() + "\\";
    // The report must be open before the job for the job to be entered in it. It is read below
    // without being closed first, so the totals have to be on disk by the time VMEENCODEFILE
    // returns.
    ASSERT_EQ(VMEOPENREPORT(1, dir.c_str()), 1);
    EXPECT_EQ(VMEENCODEFILE(0, dos("data.bin").c_str()), 0);
    EXPECT_STREQ(VMEGETDONETEXT(), "data.bin encoded into 3 file(s)...");
    EXPECT_EQ(VMEGETPERCENTDATA(), 0);
    for (const char* name : { "data1.uue", "data2.uue", "data3.uue" })
        EXPECT_TRUE(std::filesystem::exists(m_dir / name)) << name;
    const std::string first = read_file(m_dir / "data1.uue");
    // rfind with position 0 can match only at the start, so this is a prefix test that doesn't
    // search the rest of the part.
    EXPECT_EQ(first.rfind("section 1/3   file data.bin   [ Velmora 2.7.3 ]\n\nbegin 644 data.bin\n", 0), 0u) << first.substr(0, 120);

    const std::string report = read_file(m_dir / "vm_e_001.rpt");
    EXPECT_EQ(report.rfind("Velmora 2.7.3 Encode Report File:\r\n", 0), 0u);
    EXPECT_NE(report.find("Total Number Encoded Files: 3\r\n"), std::string::npos) << report;
    // An engine message goes into the open report as well.
    EXPECT_EQ(VMEENCODEFILE(0, dos("missing.bin").c_str()) & 0xFFFF, 1000);
    // The low 16 bits of the result carry the message number, hence the mask above. The same
    // report is read again, because the failed job has to add its message there.
    EXPECT_NE(read_file(m_dir / "vm_e_001.rpt").find("ERROR VME1000: Can't access encode input file: "), std::string::npos);
}

TEST_F(EncodeExports, CodeTypeAboveSixIsEncodedAsUuAndReadsZeroAfterwards)
{
    write("seven.bin", "abc");
    VMESETENCCODETYPE(7);
    EXPECT_EQ(VMEENCODEFILE(0, dos("seven.bin").c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(m_dir / "seven.uue"));
    // The call is made for its return value: 0 shows that the 7 set above did not survive the job.
    EXPECT_EQ(VMESETENCCODETYPE(-1), 0);
}

TEST_F(EncodeExports, StopPressedWhileTheJobPumps)
{
    write("data.bin", std::string(200000, 'z'));
    VMESETENCSINGLEFILE(0);
    VMEICONWINDOW(1);
    // 200000 bytes are 13 blocks of 16384, the last one partly filled. Stopping at block 5 gives 5
    // / 13, or 38% when cut to a whole number, which is the figure in the done text.
    m_port->stop_at_pump = 8; // two pumps a block change: at block 5 of 13, in part 2
    const int32_t result = VMEENCODEFILE(0, dos("data.bin").c_str());
    EXPECT_EQ(result & 0xFFFF, 909);
    EXPECT_STREQ(VMEGETDONETEXT(), "Velmora Interrupt: 38% of data.bin processed...");
    EXPECT_TRUE(std::filesystem::exists(m_dir / "data1.uue"));
    // Part 1 was complete and stays on disk. Part 2 was being written when Stop came, and no file
    // may be left of it.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "data2.uue"));
    ASSERT_FALSE(m_port->posts.empty());
    // The ASSERT above matters, because with no posts this loop would pass without checking
    // anything.
    for (const auto& [window, message] : m_port->posts) {
        EXPECT_EQ(window, 5);
        EXPECT_EQ(message, 1025);
    }
    char title[256] {};
    EXPECT_EQ(VMEGETUPDATEINFO(title), -1);
    EXPECT_STREQ(title, "Velmora");
}

TEST_F(EncodeExports, EncodeToBufferHandsTheOwnerWholeBlocks)
{
    write("data.bin", std::string(60000, 'b'));
    VMESETENCFILETYPE(2);
    ASSERT_EQ(VMEENCODEFILE(0, dos("data.bin").c_str()), 0);
    // The ordinary file output serves as the reference for the buffer job. It is removed so that
    // the existence check further down proves the second job wrote no file.
    const std::string expected = read_file(m_dir / "data.uue");
    std::filesystem::remove(m_dir / "data.uue");

    EXPECT_EQ(VMEENCODETOBUF(dos("data.bin").c_str(), 0), 0);
    EXPECT_EQ(m_port->taken, expected);
    // Rounds up to whole blocks: 16384 characters need one, 16385 need two. Blocks sent out half
    // full would raise the count.
    EXPECT_EQ(m_port->blocks, static_cast<int>((expected.size() + 16383) / 16384));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "data.uue"));
    EXPECT_STREQ(VMEGETDONETEXT(), "data.bin encoded into Data Buffer...");
}

TEST_F(EncodeExports, AllInOneMimeOutputIsContinuedOnDisk)
{
    write("a.bin", "first");
    write("b.bin", "second");
    VMESETENCHEADERTYPE(1);
    VMESETENCALLONEFILE(1);
    VMESETENCAOFLAG();
    // Both jobs go to allfiles.uue, so the second has to continue a MIME text that the first had
    // already ended with a closing boundary.
    ASSERT_EQ(VMEENCODEFILE(0, dos("a.bin").c_str()), 0);
    ASSERT_EQ(VMEENCODEFILE(0, dos("b.bin").c_str()), 0);
    const std::string text = read_file(m_dir / "allfiles.uue");
    // The 10 skips boundary=" itself, leaving the position at the first character of the value,
    // which runs to the next quote.
    const auto boundary_at = text.find("boundary=\"") + 10;
    const std::string boundary = text.substr(boundary_at, text.find('"', boundary_at) - boundary_at);
    // The closing line is the boundary plus 6 characters: two dashes before it, two after it, and
    // CR LF.
    EXPECT_EQ(text.substr(text.size() - boundary.size() - 6), "--" + boundary + "--\r\n");
    EXPECT_NE(text.find("--" + boundary + "\r\nContent-Type: application/octet-stream; name=\"b.bin\""), std::string::npos) << text;
    // First and last match at the same place mean there is one closing boundary, so the one
    // written after a.bin is gone.
    EXPECT_EQ(text.find("--" + boundary + "--"), text.rfind("--" + boundary + "--"));
}

TEST_F(EncodeExports, CancelForAnExistingOutputQuitsTheBatch)
{
    write("data.bin", "abc");
    write("data.uue", "old");
    std::string error;
    // The script answers the form in place of a user. It is cleared right after the job so that
    // later forms don't get this answer.
    auto script = win::AnswerScript::parse("form name=TFILE_EXISTS answer=Cancel\n", &error);
    ASSERT_TRUE(script) << error;
    win::set_answer_script(*script);
    // Cancel leaves no message number in the low 16 bits. The refusal shows in the done text, in
    // the single message sent to the owner and in the untouched old file.
    EXPECT_EQ(VMEENCODEFILE(0, dos("data.bin").c_str()) & 0xFFFF, 0);
    win::set_answer_script(std::nullopt);
    const auto& shown = win::shown_events();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text, "TFILE_EXISTS");
    ASSERT_EQ(m_port->sent.size(), 1u);
    EXPECT_EQ(m_port->sent[0].message, 1026);
    EXPECT_EQ(m_port->sent[0].wparam, 24);
    EXPECT_EQ(m_port->sent[0].lparam, 3);
    EXPECT_EQ(read_file(m_dir / "data.uue"), "old");
    EXPECT_STREQ(VMEGETDONETEXT(), "File encode unsuccessful...");
}

} // namespace
