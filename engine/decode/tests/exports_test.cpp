// The decode exports of the engine library on the real platform layers:
// DOS paths on disk, the decode log file, stop and quit requests.
#include "reference_encoder.h"
#include "memory_source.h"

#include "frame/engine.h"

#include <desktop/desktop.h>
#include <vmengine.h>
#include <win/dos.h>

#include <engine_test/engine_on_desktop.h>
#include <test_support/files.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

class DecodeExports : public engine_test::EngineOnDesktop {
protected:
    DecodeExports()
        : EngineOnDesktop("vmedecode-exports-")
    {
    }

    // The directory and drive C are set up before the engine is loaded, and the exports are called
    // only after load_engine. Each test starts from this state, with logging left at 0.
    void SetUp() override
    {
        std::filesystem::create_directories(m_dir / "in");
        open_desktop();
        map_drive_c();
        load_engine();
        VMEINITVARIABLES();
        VMEINTERACTLEVEL(2);
        VMESETDECLOGDECODES(2);
        VMESETDECLOGDECODES(0);
    }
};

TEST_F(DecodeExports, DecodesAFileOnDiskAndLogsIt)
{
    std::string data = vme::decode::test::pattern_bytes(50000);
    write("in/post.uue", vme::decode::test::encode_file(data));
    VMESETDECLOGDECODES(1);
    // Zero-filled, so it reads as an empty string if the engine writes nothing into it.
    char out[256] = {};
    int32_t result = VMEDECODEFILE(0, dos("in/post.uue").c_str(), out);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(read("in/data.bin") == data);
    std::string expected_out = dos("in/data.bin");
    // The engine is expected to return the path in lower case, so the expected one is lowered too.
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char above 127 can have.
    for (char& c : expected_out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(std::string(out), expected_out);
    EXPECT_STREQ(VMEGETDONETEXT(), "File(s) decoded ok...");

    // The log is saved beside the engine library (C:\VELMORA\VMENGINE.DLL).
    EXPECT_EQ(VMESETDECLOGDECODES(3), 1);
    EXPECT_EQ(read("c/velmora/vmedcode.dat"), std::string(out) + " *\r\n");
}

// The code type is set to 7 and the XX text is still decoded, so the type is found from the input.
// Detection must not leave its finding in the setting: the call with -1 has to return 7
// afterwards.
TEST_F(DecodeExports, DetectionAndCodeTypeRestored)
{
    write("in/x.xxe", vme::decode::test::encode_file("small xx file", vme::decode::test::xx_options()));
    VMESETDECCODETYPE(7);
    char out[256] = {};
    EXPECT_EQ(VMEDECODEFILE(0, dos("in/x.xxe").c_str(), out), 0);
    EXPECT_EQ(read("in/data.bin"), "small xx file");
    EXPECT_EQ(VMESETDECCODETYPE(-1), 7);
}

TEST_F(DecodeExports, MissingInputIsReportedInTheResult)
{
    VMESETDECCODETYPE(0);
    char out[256] = {};
    // Only the low word, the error, is compared, so a warning in the high word would not matter
    // here.
    EXPECT_EQ(VMEDECODEFILE(0, dos("in/none.uue").c_str(), out) & 0xFFFF, 421);
    EXPECT_STREQ(out, "");
}

// ---------------------------------------------------------------- round trips with the encoder

enum class Scheme { Uu, Xx, User, LineChecksums, Embl };

struct EncoderCase {
    Scheme scheme;
    std::size_t size;
    bool swapping { false };
};

std::string scheme_name(Scheme s)
{
    switch (s) {
    case Scheme::Uu: return "uu";
    case Scheme::Xx: return "xx";
    case Scheme::User: return "user";
    case Scheme::LineChecksums: return "line_checksums";
    case Scheme::Embl: return "embl";
    }
    return "";
}

// Takes the parameter through WithParamInterface because DecodeExports already brings in the test
// base class. TestWithParam would add that base a second time.
class EncoderRoundTrip : public DecodeExports, public ::testing::WithParamInterface<EncoderCase> { };

TEST_P(EncoderRoundTrip, TheEnginesOwnOutputDecodesToTheOriginal)
{
    const EncoderCase& c = GetParam();
    std::string data = vme::decode::test::pattern_bytes(c.size);
    write("in/data.bin", data);
    // Stays 0 for Uu, LineChecksums and Embl, which differ from each other by the encoder settings
    // and not by the type.
    int16_t type = 0;
    switch (c.scheme) {
    case Scheme::Xx: type = 1; break;
    case Scheme::User:
        type = 2;
        VMEALTERNATETABLE("ZYXWVUTSRQPONMLKJIHGFEDCBA9876543210zyxwvutsrqponmlkjihgfedcba()");
        break;
    case Scheme::LineChecksums: VMESETENCLINECHECKSUM(1); break;
    case Scheme::Embl:
        VMESETENCEMBLFILE(1);
        VMESETENCSINGLEFILE(0);
        VMESETENCBYTESPERFILE(20000);
        break;
    default: break;
    }
    VMESETENCCODETYPE(type);
    VMESETENCDIROPTION(0);
    int32_t encoded = VMEENCODEFILE(0, dos("in/data.bin").c_str());
    ASSERT_EQ(encoded & 0xFFFF, 0);
    // Moves the original out of "in" before the listing and the decode. The listing then holds
    // only what the encoder wrote, and a data.bin found there later can only come from the
    // decoder.
    std::filesystem::rename(m_dir / "in/data.bin", m_dir / "orig.bin");
    std::vector<std::string> outputs;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir / "in"))
        outputs.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no fixed order. Sorting makes front() the first
    // output by name, which is the one handed to the decoder.
    std::sort(outputs.begin(), outputs.end());
    ASSERT_FALSE(outputs.empty());

    // The EMBL case is decoded with type 7, the setting used for detection above; the others are
    // decoded with the type they were encoded with.
    VMESETDECCODETYPE(c.scheme == Scheme::Embl ? 7 : type);
    VMESETDECDIROPTION(0);
    // Set after the encode, so that only the decode runs with this memory mode.
    if (c.swapping)
        VMESETMEMORYMODE(1, 256);
    char out[256] = {};
    int32_t result = VMEDECODEFILE(0, dos("in/" + outputs.front()).c_str(), out);
    EXPECT_EQ(result & 0xFFFF, 0) << outputs.front();
    ASSERT_TRUE(std::filesystem::exists(m_dir / "in/data.bin")) << ::testing::PrintToString(outputs);
    EXPECT_TRUE(read("in/data.bin") == data) << read("in/data.bin").size() << " of " << data.size();
    EXPECT_STREQ(VMEGETDONETEXT(), "File(s) decoded ok...");
}

std::vector<EncoderCase> encoder_cases()
{
    std::vector<EncoderCase> cases;
    // The same sizes around the 45-byte line and the 16384-byte block for each scheme, 40 cases in
    // all, before the two larger swapped ones.
    for (Scheme scheme : { Scheme::Uu, Scheme::Xx, Scheme::User, Scheme::LineChecksums, Scheme::Embl })
        for (std::size_t size : { 1u, 2u, 44u, 45u, 46u, 16383u, 16384u, 16385u })
            cases.push_back({ scheme, size });
    // The encoder refuses an empty input; the empty file's text is decoded
    // in the decoder's own round trips.
    cases.push_back({ Scheme::Uu, 1200000, true });
    cases.push_back({ Scheme::Embl, 300000, true });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Sizes, EncoderRoundTrip, ::testing::ValuesIn(encoder_cases()), [](const auto& case_info) {
    return scheme_name(case_info.param.scheme) + "_" + std::to_string(case_info.param.size)
        + (case_info.param.swapping ? "_swapped" : "");
});

} // namespace
