// The engine's pure rules: patterns, DOS names, checksums, job results.
#include "frame/code_type_set.h"
#include "frame/job_result.h"
#include "frame/message_number.h"
#include "services/file_names.h"
#include "services/wildcard.h"

#include <codecs/uu.h>
#include <test_support/programs.h>
#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace vme;

TEST(VmengineWildcardMatch, CaseTable)
{
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    // A plain pattern has to be used up completely: GIF89a passes GIF8, but GI runs out first and
    // fails. Case counts beside wildcards too, so the last row fails on A against a.
    const Case cases[] = {
        { "ABCDE", "A~D", true },     // skip to D
        { "ABD", "A|C", false },      // one character, then C against D
        { "ABC", "A|C", true },
        { "ABCDE", "AB~", false },    // a trailing skip never matches
        { "", "A", false },
        { "A", "", false },
        { "GIF89a", "GIF8", true },   // plain prefix
        { "gif89a", "GIF8", false },  // case counts
        { "GI", "GIF8", false },
        { "A", "|", false },          // only "|" steps: no comparison made
        { "AB", "||", false },
        { "ABCD", "A~X", false },     // skip runs to the last character and compares it
        { "ABCX", "A~X", true },
        { "XYZ", "X~Z|Q", true },     // name used up: the last comparison holds
        { "AxxByyC", "A~B~C", true },
        { "AxxByyD", "A~B~C", false },
        { "Ab", "a|", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(WildcardMatch(c.name, c.pattern), c.match) << c.name << " / " << c.pattern;
}

TEST(VmengineFileSplit, CaseTable)
{
    struct Case {
        const char* path;
        const char* dir;
        const char* name;
        const char* ext;
        unsigned flags;
    };
    // The flags add up: 1 for an extension, 2 for a name, 4 for a directory, 8 for a wildcard. So
    // *.UUE gives 1 + 2 + 8 = 11. A dot alone counts as an extension, which makes NAME. a 3, while
    // .ini has no name and gives 1.
    const Case cases[] = {
        { "C:\\DIR\\FILE.TAR.GZ", "C:\\DIR\\", "FILE.TAR", ".GZ", 7 },
        { "*.UUE", "", "*", ".UUE", 11 },
        { "C:FILE", "C:", "FILE", "", 6 },
        { "C:\\", "C:\\", "", "", 4 },
        { "", "", "", "", 0 },
        { "NAME.", "", "NAME", ".", 3 },
        { ".ini", "", "", ".ini", 1 },
        { "A:\\B.C\\FILE", "A:\\B.C\\", "FILE", "", 6 },  // a dot in the directory is no extension
        { "D:\\X\\FI?E.TXT", "D:\\X\\", "FI?E", ".TXT", 15 },
        { "C:\\W*RK\\FILE", "C:\\W*RK\\", "FILE", "", 6 }, // wildcards count only in the name part
    };
    for (const Case& c : cases) {
        const SplitPath parts = split_path(c.path);
        EXPECT_EQ(parts.directory, c.dir) << c.path;
        EXPECT_EQ(parts.name, c.name) << c.path;
        EXPECT_EQ(parts.extension, c.ext) << c.path;
        EXPECT_EQ(parts.flags, c.flags) << c.path;
    }
}

TEST(VmengineNormalizeDirectory, CaseTable)
{
    struct Case {
        std::string in;
        bool add;
        std::string out;
    };
    // 255 characters are the most a directory may have. 254 still leave room for the backslash,
    // 255 do not.
    const std::string long254(254, 'a');
    const std::string long255(255, 'a');
    // A drive root keeps its backslash, because C: alone means the current directory of that
    // drive. A single backslash has no such exception and becomes empty, and an empty directory
    // stays empty even when a backslash is asked for.
    const Case cases[] = {
        { "C:\\DATA\\", false, "C:\\DATA" },
        { "C:\\", false, "C:\\" },
        { "C:", false, "C:" },
        { "\\", false, "" },
        { "C:\\DATA", true, "C:\\DATA\\" },
        { "C:\\DATA\\", true, "C:\\DATA\\" },
        { "", true, "" },
        { "", false, "" },
        { long254, true, long254 + "\\" },
        { long255, true, long255 }, // no room for the backslash
    };
    for (const Case& c : cases) {
        // The function works in place, so each case passes a copy.
        std::string dir = c.in;
        normalize_directory(dir, c.add);
        EXPECT_EQ(dir, c.out) << c.in << " add=" << c.add;
    }
}

TEST(VmengineOkFileName, ExtensionTable)
{
    struct Case {
        const char* ext;
        bool valid;
        const char* after;
    };
    // The dot is put in front only when the extension is valid: txt becomes .txt, but text with
    // its four letters comes back unchanged. Empty is valid and gets no dot.
    const Case cases[] = {
        { "txt", true, ".txt" },
        { ".txt", true, ".txt" },
        { "", true, "" },
        { ".text", false, ".text" },
        { "text", false, "text" },
        { "a.b", false, "a.b" },
        { ".", false, "." },
        { ".a.b", false, ".a.b" },
        { "t t", false, "t t" },
        { "*", false, "*" },   // no wildcards, even as the first character
        { ".a*", false, ".a*" },
        { "~!{", true, ".~!{" },
        { "\xE9", false, "\xE9" },
    };
    for (const Case& c : cases) {
        std::string ext = c.ext;
        EXPECT_EQ(check_extension(ext), c.valid) << c.ext;
        EXPECT_EQ(ext, c.after) << c.ext;
    }
}

TEST(VmengineOkFileName, NameTable)
{
    struct Case {
        const char* name;
        bool valid;
    };
    // A base name has one to eight characters. The accepted signs are spread over two rows of
    // exactly eight, since a single row would fail on its length.
    const Case cases[] = {
        { "velmora", true },
        { "12345678", true },
        { "123456789", false },
        { "", false },
        { "my file", false },
        { "a.b", false },
        { "a\"b", false },
        { "A!#$%&'()", false }, // nine characters
        { "!#$%&'()", true },
        { "-@^_`{}~", true },
        { "a+b", false },
        { "a,b", false },
        { "a;b", false },
        { "a=b", false },
        { "a[b", false },
        { "a|b", false },
        { "a\tb", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_valid_base_name(c.name), c.valid) << c.name;
}

// Directory, name and extension are checked in this order and a later failure replaces an earlier
// one. The checks do not stop early: C:\NO gets its backslash although it is missing, and txt gets
// its dot although the name is bad.
TEST(VmengineOkFileName, LastFailingCheckWins)
{
    // Knows the directory only with its backslash, so C:\OK passes only if the backslash is added
    // before the question.
    const auto exists = [](const std::string& dir) { return dir == "C:\\OK\\"; };
    struct Case {
        const char* dir; // nullptr: not given
        const char* name;
        const char* ext;
        NameCheck result;
        const char* dir_after;
        const char* ext_after;
    };
    const Case cases[] = {
        { nullptr, "file", nullptr, NameCheck::Ok, nullptr, nullptr },
        { "C:\\OK", "file", "txt", NameCheck::Ok, "C:\\OK\\", ".txt" },
        { "C:\\NO", "file", "txt", NameCheck::DirectoryMissing, "C:\\NO\\", ".txt" },
        { "C:\\NO", "bad name", "txt", NameCheck::BadName, "C:\\NO\\", ".txt" },
        { "C:\\NO", "bad name", "long", NameCheck::BadExtension, "C:\\NO\\", "long" },
        { "C:\\OK\\", nullptr, "a.b", NameCheck::BadExtension, "C:\\OK\\", "a.b" },
        { nullptr, nullptr, nullptr, NameCheck::Ok, nullptr, nullptr },
    };
    for (const Case& c : cases) {
        std::string dir = c.dir ? c.dir : "";
        std::string name = c.name ? c.name : "";
        std::string ext = c.ext ? c.ext : "";
        // A part that is not given goes in as a null pointer; the empty string made for it above
        // is never passed.
        const NameCheck result = check_file_name(c.dir ? &dir : nullptr, c.name ? &name : nullptr,
            c.ext ? &ext : nullptr, exists);
        EXPECT_EQ(result, c.result) << (c.dir ? c.dir : "-") << " " << (c.name ? c.name : "-");
        if (c.dir_after) {
            EXPECT_EQ(dir, c.dir_after);
        }
        if (c.ext_after) {
            EXPECT_EQ(ext, c.ext_after);
        }
    }
}

TEST(VmengineOkFileName, DirectoryThatCannotTakeItsBackslashIsMissing)
{
    std::string dir(255, 'a');
    bool asked = false;
    // The callback would answer true, so the refusal must come from the length: 255 characters
    // leave no room for the backslash, and the directory is not looked up at all.
    EXPECT_FALSE(check_directory(dir, [&asked](const std::string&) { return asked = true; }));
    EXPECT_FALSE(asked);
    EXPECT_EQ(dir.size(), 255u);
}

TEST(VmengineStatusReturn, AnyCase)
{
    EXPECT_TRUE(is_status_return("Status_Return"));
    EXPECT_TRUE(is_status_return("STATUS_RETURN"));
    EXPECT_TRUE(is_status_return("status_rETurn"));
    // Only case is ignored. A blank for the underscore or one at the end makes it another text.
    EXPECT_FALSE(is_status_return("Status Return"));
    EXPECT_FALSE(is_status_return("Status_Return "));
}

TEST(VmengineCodeTypeSet, MembersZeroToEight)
{
    CodeTypeSet set = 0;
    for (CodeType type : { CodeType::Uue, CodeType::Base64, CodeType::Auto2 })
        code_set_add(set, type);
    // Each member is the bit of its code number: 0, 3 and 8 give 1 + 8 + 256 = 0x109.
    EXPECT_EQ(set, 0x109u);
    EXPECT_TRUE(code_set_has(set, CodeType::Auto2));
    EXPECT_FALSE(code_set_has(set, CodeType::Auto1));
    code_set_remove(set, CodeType::Base64);
    // Removing an absent member must change nothing; toggling the bit would put it back and give
    // 0x109 again.
    code_set_remove(set, CodeType::Base64);
    EXPECT_EQ(set, 0x101u);
}

// The sum is rotated right by one bit within 16 bits before each byte is added. For abc: 97;
// rotated 32816, plus 98 is 32914; rotated 16457, plus 99 is 16556.
TEST(VmengineBsdSum, Abc)
{
    std::uint16_t sum = 0;
    for (unsigned char c : std::string("abc"))
        sum = codecs::uu::BsdSumStep(sum, c);
    EXPECT_EQ(sum, 16556u);
    EXPECT_EQ(codecs::uu::ComputeBsdSum(std::span(reinterpret_cast<const std::uint8_t*>("abc"), 3)), 16556u);
}

// `sum -r` prints the checksum first; nullopt when the tool cannot run.
std::optional<unsigned> sum_r(const std::string& path)
{
    const auto run = test_support::run_capturing({ "sum", "-r", path });
    if (run.exit_code != 0)
        return std::nullopt;
    // Parsing ends at the blank after the checksum, so the block count that follows is ignored.
    return static_cast<unsigned>(std::strtoul(run.out.c_str(), nullptr, 10));
}

TEST(VmengineBsdSum, MatchesSumDashROnRealFiles)
{
    const test_support::TempDir temp("vmengine-sum-");
    const std::filesystem::path& dir = temp.path();
    // The fixed seed gives the same file contents in each run, so a failure can be repeated.
    std::mt19937 random(1234);
    // The sizes lie around the block border. 16385 leaves a last block of one byte, and 100000
    // takes seven blocks, so the sum has to carry over from block to block.
    for (std::size_t size : { std::size_t { 0 }, std::size_t { 1 }, std::size_t { 3 }, std::size_t { 16384 },
             std::size_t { 16385 }, std::size_t { 100000 } }) {
        std::vector<unsigned char> bytes(size);
        for (auto& b : bytes)
            b = static_cast<unsigned char>(random());
        const auto path = dir / ("f" + std::to_string(size));
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the tool reads it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));

        const auto expected = sum_r(path.string());
        if (!expected)
            GTEST_SKIP() << "coreutils sum is not installed";
        // Block by block, as the jobs read their input.
        codecs::uu::BsdSum sum;
        // With size 0 the loop does not run, and the untouched start value is compared with the
        // tool's sum of an empty file.
        for (std::size_t at = 0; at < size; at += 16384)
            sum.update(std::span(bytes.data() + at, std::min<std::size_t>(16384, size - at)));
        EXPECT_EQ(sum.value(), *expected) << "size " << size;
    }
}

TEST(VmengineJobResult, FirstErrorAndFirstWarningWin)
{
    JobResult result;
    // The sign chooses the kind: positive codes are errors, negative ones are warnings stored
    // without their sign.
    for (int code : { 905, -901, 908, -903 })
        result.set_last_error(code);
    EXPECT_EQ(result.error(), 905);
    EXPECT_EQ(result.warning(), 901);
    EXPECT_EQ(result.value(), (901u << 16) | 905u);
    // 0 is no code of its own but clears both words. The next pair is then recorded afresh, here
    // with the warning first, as the two words do not depend on the order.
    result.set_last_error(0);
    EXPECT_EQ(result.value(), 0u);
    result.set_last_error(-426);
    result.set_last_error(427);
    EXPECT_EQ(result.value(), (426u << 16) | 427u);
}

TEST(VmengineUpdateInfoCode, LaterRuleOverrides)
{
    struct Case {
        JobFlags flags;
        int encode_type;
        int decode_type;
        int code;
    };
    // The flags stand in the order repairing, encoding, decoding, and the last one set decides.
    // Decoding adds 7 to its type, so with all three set the decode type 4 gives 11 and the encode
    // type 2 is ignored.
    const Case cases[] = {
        { { false, false, false }, 3, 7, -1 },
        { { true, false, false }, 3, 7, -2 },
        { { true, true, false }, 1, 7, 1 },  // a repair that encodes with code type 1
        { { false, true, false }, 6, 7, 6 },
        { { false, false, true }, 0, 7, 14 },
        { { false, false, true }, 0, 8, 15 },
        { { true, true, true }, 2, 4, 11 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(update_info_code(c.flags, c.encode_type, c.decode_type), c.code);
}

TEST(VmengineMessageNumber, RangeRule)
{
    struct Case {
        std::uint32_t requested;
        std::uint16_t fallback;
        std::uint16_t used;
    };
    // Numbers from 1125 to 33791 are used as requested. Others give the fallback of that message,
    // so 1025, itself below the range, becomes 1075 when asked for the decode buffer.
    const Case cases[] = {
        { 1124, kDefaultEngineUpdate, 1025 },
        { 1125, kDefaultEngineUpdate, 1125 },
        { 33791, kDefaultEngineUpdate, 33791 },
        { 33792, kDefaultEngineUpdate, 1025 },
        { 0, kDefaultEncodeBufReady, 1074 },
        { 1025, kDefaultDecodeBufNeeded, 1075 },
        { 65535, kDefaultDecodeBufNeeded, 1075 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(choose_message_number(c.requested, c.fallback), c.used) << c.requested;
}

} // namespace
