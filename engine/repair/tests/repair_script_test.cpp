// Repair script text, names, the checks on script values and the block-wise sum.
#include <repair/repair_script.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace vme::repair;

// The full path given to CreateScriptText comes out as the bare name in capitals, and only the FIX
// block carries a SUMF line. Line ends are CR LF, and the text opens and closes with the same
// marker line.
TEST(RepairScript, WritesTheCreateAndFixBlocks)
{
    EXPECT_EQ(CreateScriptText("c:\\in\\Data.Bin", 3072, 4660, 0),
        "VELMORASCRIPT\r\n  REPAIR CREATE\r\n  FILE DATA.BIN\r\n  SIZE 3072\r\n  CSUM 4660\r\n  CODE 0\r\nVELMORASCRIPT\r\n");
    EXPECT_EQ(FixScriptText("data.bin", 3072, 4660, 65535, 3),
        "VELMORASCRIPT\r\n  REPAIR FIX\r\n  FILE DATA.BIN\r\n  SIZE 3072\r\n  CSUM 4660\r\n  SUMF 65535\r\n  CODE 3\r\nVELMORASCRIPT\r\n");
}

TEST(RepairScript, NamesAndExtensions)
{
    // The script path is lowered in case and its last extension replaced, so "d:x.tar.gz" gives
    // "d:x.tar.vms"; the bare name loses drive and directory and is put in capitals.
    const struct {
        const char* path;
        const char* script;
        const char* bare;
    } cases[] = {
        { "C:\\OUT\\DATA.BIN", "c:\\out\\data.vms", "DATA.BIN" },
        { "C:\\OUT\\DATA", "c:\\out\\data.vms", "DATA" },
        { "C:\\MY.DIR\\DATA", "c:\\my.dir\\data.vms", "DATA" },   // a dot in the directory is no extension
        { "..\\..\\WINDOWS\\WIN.INI", "..\\..\\windows\\win.vms", "WIN.INI" },
        { "d:x.tar.gz", "d:x.tar.vms", "X.TAR.GZ" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScriptPathFor(c.path), c.script) << c.path;
        EXPECT_EQ(ScriptFileName(c.path), c.bare) << c.path;
    }
    EXPECT_STREQ(CodeTypeExtension(4), ".hqx");
    EXPECT_STREQ(CodeTypeExtension(9), ".uue");
    EXPECT_EQ(WithExtension("C:\\S\\FIX.VMS", CodeTypeExtension(3)), "c:\\s\\fix.b64");
}

TEST(RepairScript, ChecksTheValuesAScriptGives)
{
    // A sum must fit 16 bits, while a size only has to be non-negative here. -65536 has sixteen
    // zero low bits, so a check made after cutting the value to 16 bits would let it through.
    const struct {
        std::int64_t value;
        bool sum;
        bool size;
    } cases[] = {
        { -1, false, false }, { 0, true, true }, { 65535, true, true }, { 65536, false, true }, { -65536, false, false },
        { 1 << 30, false, true },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValidSum(c.value), c.sum) << c.value;
        EXPECT_EQ(ValidSize(c.value), c.size) << c.value;
    }
}

// Feeds a string to SumOfBlocks as if it were a file. The reader captures `this`, so the object
// must outlive it and must not be moved meanwhile.
class Blocks {
public:
    explicit Blocks(std::string data, std::size_t fail_at = SIZE_MAX)
        : m_data(std::move(data))
        , m_fail_at(fail_at)
    {
    }
    BlockReader reader()
    {
        return [this](unsigned char* dest, std::size_t max) -> std::optional<std::size_t> {
            // The position is tested before the copy, so a block that crosses m_fail_at is still
            // delivered whole and the error comes with the next call.
            if (m_at >= m_fail_at)
                return std::nullopt;
            // At the end of the data n is 0, which tells the caller "no more bytes"; nullopt is
            // kept for a broken read.
            const std::size_t n = std::min(max, m_data.size() - m_at);
            std::memcpy(dest, m_data.data() + m_at, n);
            m_at += n;
            return n;
        };
    }

private:
    std::string m_data;
    std::size_t m_fail_at;
    std::size_t m_at { 0 };
};

// A separate reference for the expected sums. Bytes 1 and 2 give 1, then 0 + 32768 + 2 = 32770,
// because the low bit rotates to the top before the second byte is added.
std::int32_t sum_r(const std::string& data)
{
    std::uint32_t sum = 0;
    for (unsigned char c : data)
        sum = ((sum >> 1) + ((sum & 1) << 15) + c) & 0xFFFF;
    return static_cast<std::int32_t>(sum);
}

TEST(RepairScript, SumsThePrefixOrTheWholeDataAndFailsShortOrBrokenReads)
{
    std::string data(40000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 + 3);
    int pumps = 0;
    auto pump = [&pumps] { ++pumps; };
    // A given count must be fully available: 40000 succeeds on this data and 40001 yields kNoSum.
    // kWholeFile instead stops at the end of the data, and a negative count other than it is
    // refused.
    const struct {
        const char* name;
        std::int64_t n;
        std::size_t fail_at;
        std::int32_t expected;
    } cases[] = {
        { "whole", kWholeFile, SIZE_MAX, sum_r(data) },
        { "prefix", 20000, SIZE_MAX, sum_r(data.substr(0, 20000)) },
        { "nothing", 0, SIZE_MAX, 0 },
        { "exact length", 40000, SIZE_MAX, sum_r(data) },
        { "shorter than n", 40001, SIZE_MAX, kNoSum },
        { "read error", kWholeFile, 16384, kNoSum },
        { "negative n", -2, SIZE_MAX, kNoSum },
    };
    for (const auto& c : cases) {
        // Each case needs fresh Blocks, since reading moves m_at forward.
        Blocks blocks(data, c.fail_at);
        EXPECT_EQ(SumOfBlocks(blocks.reader(), c.n, pump), c.expected) << c.name;
    }
    EXPECT_GT(pumps, 0);
}

} // namespace
