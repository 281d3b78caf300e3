// Repair through the exports: a damaged decode gets its CREATE script, the
// intact copy's tail becomes repair data and a FIX script, and the FIX
// step restores the original bytes; values a script cannot hold are refused.
#include "repair_fixture.h"

#include <repair/repair.h>
#include <repair/repair_script.h>
#include <text/ascii.h>


namespace {

using namespace repair_test;

constexpr std::size_t kLength = 30000;

constexpr std::int32_t kGood = 12288;

class Repair : public EngineOnDisk {
protected:
    void SetUp() override
    {
        EngineOnDisk::SetUp();
        m_original = pattern_bytes(kLength);
        std::string damaged = m_original;
        for (std::size_t i = 14000; i < 15000; ++i)
            damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
        damaged.resize(kLength - 100); // a part went missing as well
        write("recv/data.bin", damaged);
        write("send/data.bin", m_original);
    }

    std::string m_original;
};

TEST_F(Repair, DamagedFileIsRestoredFromTheIntactCopysTail)
{
    // 1. The receiving end records the good length.
    ASSERT_EQ(VMECREATEREPAIRSCRIPT(dos("recv/DATA.BIN").c_str(), kGood, 0), 1);
    const std::int32_t csum = sum_r(m_original.substr(0, kGood));
    EXPECT_EQ(read("recv/data.vms"), "VELMORASCRIPT\r\n  REPAIR CREATE\r\n  FILE DATA.BIN\r\n  SIZE 12288\r\n  CSUM "
            + std::to_string(csum) + "\r\n  CODE 0\r\nVELMORASCRIPT\r\n");

    // 2. The sending end runs CREATE over its intact copy.
    answers("form name=TFILE_RENAME caption=\"Repair File\" answer=OK field.id_DescName=\"" + dos("send/data.bin") + "\"\n");
    ASSERT_EQ(VMEEXECUTEREPAIR("", "DATA.BIN", kGood, csum, 0, 0, 0), 1);
    ASSERT_FALSE(m_forms.empty());
    EXPECT_EQ(m_forms[0].caption, "Velmora - Repair File");
    EXPECT_EQ(field(m_forms[0], "id_DescName"), "data.bin");
    const std::int32_t sum_f = sum_r(m_original);
    EXPECT_EQ(read("send/data.vms"), "VELMORASCRIPT\r\n  REPAIR FIX\r\n  FILE DATA.BIN\r\n  SIZE 12288\r\n  CSUM "
            + std::to_string(csum) + "\r\n  SUMF " + std::to_string(sum_f) + "\r\n  CODE 0\r\nVELMORASCRIPT\r\n");
    const std::string repair_data = read("send/data.uue");
    EXPECT_FALSE(repair_data.empty());
    EXPECT_LT(repair_data.size(), (kLength - kGood) * 3 / 2); // only the tail was encoded
    EXPECT_EQ(VMEGETUPDATEINFO(nullptr), -1);                  // the repair flag is down again

    // 3. The receiving end runs FIX with the script and data it was sent.
    write("recv/fix/data.vms", read("send/data.vms"));
    write("recv/fix/data.uue", repair_data);
    m_forms.clear();
    m_states.clear();
    answers("form name=TFILE_RENAME caption=\"Repair File\" answer=OK field.id_DescName=\"" + dos("recv/data.bin") + "\"\n");
    ASSERT_EQ(VMEEXECUTEREPAIR(dos("recv/fix/data.vms").c_str(), "DATA.BIN", kGood, csum, sum_f, 0, 1), 1);
    EXPECT_TRUE(read("recv/data.bin") == m_original);
    EXPECT_EQ(m_states, (std::vector<int> { -2, -2 })); // repairing, between the jobs
    ASSERT_EQ(m_forms.size(), 2u);
    EXPECT_EQ(m_forms[1].caption, "Velmora - Repair File Select");
    EXPECT_EQ(field(m_forms[1], "id_DescName"), text::to_lower(dos("recv/fix/data.uue"))); // the script's name with the code type's extension
    // Nothing of the repair's own work is left behind.
    EXPECT_FALSE(exists("recv/fix/data.bin"));
    for (const auto& entry : std::filesystem::directory_iterator(m_dir / "c"))
        EXPECT_NE(text::to_lower(entry.path().filename().string()).rfind("~vmr", 0), 0u) << entry.path();
}

// CREATE and FIX carry the script's code type through the encode and the decode.
TEST_F(Repair, EveryCodeTypeRestoresTheFile)
{
    const std::int32_t csum = sum_r(m_original.substr(0, kGood));
    const std::string damaged = read("recv/data.bin");
    for (int code_type = 0; code_type <= 6; ++code_type) {
        SCOPED_TRACE(code_type);
        write("recv/data.bin", damaged);
        answers("form name=TFILE_RENAME caption=\"Repair File\" answer=OK field.id_DescName=\"" + dos("send/data.bin") + "\"\n");
        ASSERT_EQ(VMEEXECUTEREPAIR("", "DATA.BIN", kGood, csum, 0, static_cast<std::int16_t>(code_type), 0), 1);
        const std::string ext = vme::repair::CodeTypeExtension(code_type);
        const std::string fix = read("send/data.vms");
        const std::size_t at = fix.find("  SUMF ");
        ASSERT_NE(at, std::string::npos);
        EXPECT_NE(fix.find("  CODE " + std::to_string(code_type) + "\r\n"), std::string::npos);
        write("recv/fix/data.vms", fix);
        write("recv/fix/data" + ext, read("send/data" + ext));
        std::filesystem::remove(m_dir / "send" / "data.vms");
        std::filesystem::remove(m_dir / "send" / ("data" + ext));
        answers("form name=TFILE_RENAME caption=\"Repair File\" answer=OK field.id_DescName=\"" + dos("recv/data.bin") + "\"\n");
        EXPECT_EQ(VMEEXECUTEREPAIR(dos("recv/fix/data.vms").c_str(), "DATA.BIN", kGood, csum, std::stoi(fix.substr(at + 7)),
                      static_cast<std::int16_t>(code_type), 1),
            1);
        EXPECT_TRUE(read("recv/data.bin") == m_original);
    }
}

// Base64 repair data are read the way the sending end wrote them, MIME or
// raw, whatever Base64 method the receiving end has set; the method stays.
TEST_F(Repair, Base64RepairDataAreReadAsTheyWereWritten)
{
    const std::int32_t csum = sum_r(m_original.substr(0, kGood));
    const std::string damaged = read("recv/data.bin");
    const struct {
        const char* name;
        int header_type; // of the sending end
        int method;      // of the receiving end
    } cases[] = { { "MIME data, raw method", 1, 1 }, { "raw data, MIME method", 0, 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write("recv/data.bin", damaged);
        VMESETENCHEADERS(1);
        VMESETENCHEADERTYPE(static_cast<std::int16_t>(c.header_type));
        answers("form name=TFILE_RENAME caption=\"Repair File\" answer=OK field.id_DescName=\"" + dos("send/data.bin") + "\"\n"
                "form name=TBASE64_TYPE answer=OK\n");
        ASSERT_EQ(VMEEXECUTEREPAIR("", "DATA.BIN", kGood, csum, 0, 3, 0), 1);
        const std::string fix = read("send/data.vms");
        const std::size_t at = fix.find("  SUMF ");
        ASSERT_NE(at, std::string::npos);
        write("recv/fix/data.b64", read("send/data.b64"));
        EXPECT_EQ(read("send/data.b64").find("Content-Transfer-Encoding: Base64") != std::string::npos, c.header_type == 1);
        std::filesystem::remove(m_dir / "send" / "data.vms");
        std::filesystem::remove(m_dir / "send" / "data.b64");

        VMESETDECBASE64MODE(static_cast<std::int16_t>(c.method));
        answers("form name=TFILE_RENAME caption=\"Repair File\" answer=OK field.id_DescName=\"" + dos("recv/data.bin") + "\"\n");
        EXPECT_EQ(VMEEXECUTEREPAIR(dos("recv/fix/data.vms").c_str(), "DATA.BIN", kGood, csum, std::stoi(fix.substr(at + 7)), 3, 1), 1);
        EXPECT_TRUE(read("recv/data.bin") == m_original);
        EXPECT_EQ(VMESETDECBASE64MODE(-1), c.method);
    }
}

TEST_F(Repair, RefusesScriptValuesNoFileCanHave)
{
    // A file shorter than SIZE has no sum: a forged CSUM of -1 must not pass for one.
    const struct {
        const char* name;
        std::int32_t size;
        std::int32_t csum;
        std::int32_t sum_f;
        int fix;
    } cases[] = {
        { "CSUM -1 over a short file", 40000, -1, 0, 0 },
        { "CSUM -1", kGood, -1, 0, 0 },
        { "CSUM above 16 bits", kGood, 70000, 0, 0 },
        { "negative SIZE", -1, 0, 0, 0 },
        { "SUMF -1", kGood, 0, -1, 1 },
        { "SUMF above 16 bits", kGood, 0, 65536, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        win::clear_shown_events();
        m_forms.clear();
        answers("form name=TFILE_RENAME answer=OK field.id_DescName=\"" + dos("send/data.bin") + "\" times=*\n");
        EXPECT_EQ(VMEEXECUTEREPAIR(dos("send/fix.vms").c_str(), "DATA.BIN", c.size, c.csum, c.sum_f, 0, c.fix), 0);
        EXPECT_TRUE(shown("ERROR VME0001: Repair file checksums do not match. Script aborted."));
        EXPECT_FALSE(exists("send/data.uue"));
        EXPECT_FALSE(exists("send/data.vms"));
        EXPECT_EQ(read("send/data.bin"), m_original);
    }
    EXPECT_EQ(VMECREATEREPAIRSCRIPT(dos("recv/data.bin").c_str(), -1, 0), 0);
    EXPECT_FALSE(exists("recv/data.vms"));
}

TEST_F(Repair, CreateAndFixFailures)
{
    const std::int32_t csum = sum_r(m_original.substr(0, kGood));

    // A damaged file shorter than SIZE: no script.
    EXPECT_EQ(VMECREATEREPAIRSCRIPT(dos("recv/data.bin").c_str(), 40000, 0), 0);
    EXPECT_FALSE(exists("recv/data.vms"));
    // An existing script stays as it was.
    write("recv/data.vms", "old");
    EXPECT_EQ(VMECREATEREPAIRSCRIPT(dos("recv/data.bin").c_str(), kGood, 0), 0);
    EXPECT_EQ(read("recv/data.vms"), "old");

    // CREATE over a copy whose first SIZE bytes differ: nothing is encoded.
    std::string other = m_original;
    other[10] = static_cast<char>(other[10] ^ 1);
    write("other/data.bin", other);
    answers("form name=TFILE_RENAME answer=OK field.id_DescName=\"" + dos("other/data.bin") + "\"\n");
    EXPECT_EQ(VMEEXECUTEREPAIR("", "DATA.BIN", kGood, csum, 0, 0, 0), 0);
    EXPECT_TRUE(shown("ERROR VME0001"));
    EXPECT_FALSE(exists("other/data.uue"));

    // CREATE over a copy of another name: VME0002; Yes aborts.
    write("send/copy.bin", m_original);
    win::clear_shown_events();
    answers("form name=TFILE_RENAME answer=OK field.id_DescName=\"" + dos("send/copy.bin") + "\"\nbox text=VME0002 answer=Yes\n");
    EXPECT_EQ(VMEEXECUTEREPAIR("", "DATA.BIN", kGood, csum, 0, 0, 0), 0);
    EXPECT_TRUE(shown("ERROR VME0002: Repair filename mismatch error. Abort script?"));
    EXPECT_FALSE(exists("send/copy.uue"));

    // FIX whose repaired sum differs from SUMF: VME0006.
    answers("form name=TFILE_RENAME caption=\"Repair File\" answer=OK field.id_DescName=\"" + dos("send/data.bin") + "\"\n");
    ASSERT_EQ(VMEEXECUTEREPAIR("", "DATA.BIN", kGood, csum, 0, 0, 0), 1);
    write("recv/fix/data.uue", read("send/data.uue"));
    win::clear_shown_events();
    answers("form name=TFILE_RENAME caption=\"Repair File\" answer=OK field.id_DescName=\"" + dos("recv/data.bin") + "\"\n");
    EXPECT_EQ(VMEEXECUTEREPAIR(dos("recv/fix/data.vms").c_str(), "DATA.BIN", kGood, csum, (sum_r(m_original) + 1) & 0xFFFF, 0, 1), 0);
    EXPECT_TRUE(shown("ERROR VME0006: Repaired file checksums do not match."));
    EXPECT_TRUE(read("recv/data.bin") == m_original); // the decoded data stay

    // FIX with repair data that do not decode: VME007, the damaged file untouched.
    write("recv/data.bin", "damaged " + m_original.substr(8, kGood));
    const std::string before = read("recv/data.bin");
    write("recv/fix/data.uue", "no encoded data in here\r\n");
    win::clear_shown_events();
    answers("form name=TFILE_RENAME caption=\"Repair File\" answer=OK field.id_DescName=\"" + dos("recv/data.bin") + "\"\n");
    const std::int32_t damaged_csum = sum_r(before.substr(0, 100));
    EXPECT_EQ(VMEEXECUTEREPAIR(dos("recv/fix/data.vms").c_str(), "DATA.BIN", 100, damaged_csum, 0, 0, 1), 0);
    EXPECT_TRUE(shown("ERROR VME007: Repair data decode failed!"));
    EXPECT_EQ(read("recv/data.bin"), before);

    // Cancel in the first form ends the repair with nothing done.
    answers("form name=TFILE_RENAME answer=Cancel\n");
    EXPECT_EQ(VMEEXECUTEREPAIR("", "DATA.BIN", kGood, csum, 0, 0, 0), 0);
}

TEST_F(Repair, FileNameFromTheScriptIsOfferedWithoutItsDirectory)
{
    answers("form name=TFILE_RENAME answer=Cancel\n");
    EXPECT_EQ(VMEEXECUTEREPAIR("", "..\\..\\WINDOWS\\WIN.INI", 0, 0, 0, 0, 0), 0);
    ASSERT_EQ(m_forms.size(), 1u);
    EXPECT_EQ(field(m_forms[0], "id_DescName"), "win.ini");
}

TEST_F(Repair, SettingsComeBackAfterTheRepair)
{
    const std::int32_t csum = sum_r(m_original.substr(0, kGood));
    VMESETENCCODETYPE(3);
    VMESETDECCODETYPE(8);
    VMESETENCALLONEFILE(1);
    VMESETENCDIROPTION(0);
    VMESETDECDIROPTION(1);
    answers("form name=TFILE_RENAME caption=\"Repair File\" answer=OK field.id_DescName=\"" + dos("send/data.bin") + "\"\n");
    ASSERT_EQ(VMEEXECUTEREPAIR("", "DATA.BIN", kGood, csum, 0, 0, 0), 1);
    EXPECT_TRUE(exists("send/data.uue")); // encoded with the script's code type, not the setting's
    EXPECT_EQ(VMESETENCCODETYPE(-1), 3);
    EXPECT_EQ(VMESETDECCODETYPE(-1), 8);
    EXPECT_EQ(VMESETENCALLONEFILE(-1), 1);
    EXPECT_EQ(VMESETENCDIROPTION(-1), 0);
    EXPECT_EQ(VMESETDECDIROPTION(-1), 1);
    EXPECT_EQ(VMEGETUPDATEINFO(nullptr), -1);
}

TEST_F(Repair, FileSumChecksumOfPrefixWholeFileAndMissingFile)
{
    EXPECT_EQ(vme::repair::FileSumChecksum(dos("send/data.bin"), -1), sum_r(m_original));
    EXPECT_EQ(vme::repair::FileSumChecksum(dos("send/data.bin"), 20000), sum_r(m_original.substr(0, 20000)));
    EXPECT_EQ(vme::repair::FileSumChecksum(dos("send/data.bin"), kLength + 1), -1);
    EXPECT_EQ(vme::repair::FileSumChecksum(dos("send/none.bin"), -1), -1);
}

} // namespace

namespace {

using namespace repair_test;

using RepairAfterDecode = EngineOnDisk;

// The whole way: a posting with a broken line decodes to a damaged file and
// its CREATE script; the sender's CREATE and the receiver's FIX restore it.
TEST_F(RepairAfterDecode, ABrokenLineIsRepairedWithTheScriptsTheEngineWrites)
{
    const std::string original = pattern_bytes(40000, 7);
    write("send/data.bin", original);
    ASSERT_EQ(VMEENCODEFILE(0, dos("send/data.bin").c_str()), 0);
    std::string posting = read("send/data.uue");
    std::filesystem::remove(m_dir / "send" / "data.uue");

    // Line 400 of the posting grows too long: the decode stops there.
    std::size_t at = 0;
    for (int line = 0; line < 400; ++line)
        at = posting.find('\n', at) + 1;
    posting.insert(at + 10, std::string(30, 'M'));
    write("recv/post.uue", posting);

    VMEINTERACTLEVEL(2);
    char out[256] = {};
    VMEDECODEFILE(0, dos("recv/post.uue").c_str(), out);
    ASSERT_TRUE(exists("recv/data.bin"));
    const std::string script = read("recv/data.vms");
    ASSERT_FALSE(script.empty()) << "the decode wrote no repair script";
    const auto value = [&script](const std::string& key) {
        const std::size_t p = script.find("  " + key + " ");
        return std::stol(script.substr(p + key.size() + 3));
    };
    const std::int32_t size = static_cast<std::int32_t>(value("SIZE"));
    const std::int32_t csum = static_cast<std::int32_t>(value("CSUM"));
    EXPECT_GT(size, 0);
    EXPECT_LT(static_cast<std::size_t>(size), original.size());
    EXPECT_NE(read("recv/data.bin"), original);

    VMEINTERACTLEVEL(0);
    answers("form name=TFILE_RENAME caption=\"Repair File\" answer=OK field.id_DescName=\"" + dos("send/data.bin") + "\"\n");
    ASSERT_EQ(VMEEXECUTEREPAIR("", "DATA.BIN", size, csum, 0, 0, 0), 1);
    const std::string fix = read("send/data.vms");
    ASSERT_FALSE(fix.empty());
    const std::size_t p = fix.find("  SUMF ");
    const std::int32_t sum_f = std::stoi(fix.substr(p + 7));

    write("recv/fix/data.vms", fix);
    write("recv/fix/data.uue", read("send/data.uue"));
    answers("form name=TFILE_RENAME caption=\"Repair File\" answer=OK field.id_DescName=\"" + dos("recv/data.bin") + "\"\n");
    ASSERT_EQ(VMEEXECUTEREPAIR(dos("recv/fix/data.vms").c_str(), "DATA.BIN", size, csum, sum_f, 0, 1), 1);
    EXPECT_TRUE(read("recv/data.bin") == original);
}

} // namespace
