// The Base64/MIME passes inside the engine library: VMEENCODEFILE and
// VMEDECODEFILE with code type 3 on the real DOS file layer.
#include "../../../repair/tests/repair_fixture.h"

namespace {

using Base64Exports = repair_test::EngineOnDisk;

TEST_F(Base64Exports, JobSwitchesEmblOffAndDecodesBack)
{
    std::string data(70000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 131) ^ (i >> 7));
    write("in/data.bin", data);
    VMESETENCCODETYPE(3);
    VMESETENCEMBLFILE(1);
    ASSERT_EQ(VMEENCODEFILE(0, dos("in/data.bin").c_str()), 0);
    EXPECT_EQ(VMESETENCEMBLFILE(-1), 0);
    ASSERT_TRUE(std::filesystem::exists(m_dir / "in/data.b64"));

    VMESETDECCODETYPE(3);
    VMESETDECBASE64MODE(1);   // the engine's own raw form with its section lines
    std::filesystem::create_directories(m_dir / "out");
    VMESETDECDIROPTION(2);
    std::string out_dir = dos("out") + "\\";
    VMESETDECDIRECTORY(out_dir.data());
    char out[256] = {};
    ASSERT_EQ(VMEDECODEFILE(0, dos("in/data.b64").c_str(), out), 0) << VMEGETDONETEXT();
    EXPECT_TRUE(read("out/data.bin") == data);
}

TEST_F(Base64Exports, ContentTypeIsGuessedFromTheFirstBytes)
{
    struct Case {
        std::string data;
        const char* type;
    };
    const Case cases[] = {
        { "A short letter.\r\nSecond line.\r\n", "text/plain; charset=us-ascii" },
        { "A letter\twith a tab.\r\n", "application/octet-stream" },
        { std::string(60, 'x') + '\x01', "text/plain; charset=us-ascii" },   // past the sample
    };
    // No table in the engine's directory: the one shipped beside the library serves.
    for (const auto& c : cases) {
        write("in/letter.txt", c.data);
        std::filesystem::remove(m_dir / "in/letter.b64");
        VMESETENCCODETYPE(3);
        VMESETENCHEADERTYPE(1);
        VMESETENCCONTENTTYPE(1);
        ASSERT_EQ(VMEENCODEFILE(0, dos("in/letter.txt").c_str()), 0);
        const std::string text = read("in/letter.b64");
        EXPECT_NE(text.find(std::string("Content-Type: ") + c.type + "; name=\"letter.txt\""), std::string::npos) << text;
    }
}

} // namespace
