// Black-box runs of the velmora command: code types, list files, names,
// second starts, the reset request.
#include "velmora_command_fixture.h"

namespace {

using namespace velmora_cli;
namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;

struct CodeTypeCase {
    const char* name;
    int code_type;
    const char* extension;
    const char* encode_keys; // further [Encode] keys
    const char* decode_keys; // [Decode] keys that choose the decoder
    // BOO stores no length: its decoded file may end in up to three zero
    // bytes more than the original.
    std::size_t zero_bytes_allowed;
};

void PrintTo(const CodeTypeCase& c, std::ostream* out)
{
    *out << c.name;
}

// The original followed by at most `allowed` zero bytes.
bool same_up_to_zero_padding(const std::string& decoded, const std::string& original, std::size_t allowed)
{
    if (decoded.size() < original.size() || decoded.size() > original.size() + allowed)
        return false;
    if (decoded.compare(0, original.size(), original) != 0)
        return false;
    return decoded.find_first_not_of('\0', original.size()) == std::string::npos;
}

class VelmoraCodeType : public VelmoraCommand, public ::testing::WithParamInterface<CodeTypeCase> { };

// The code type chosen in velmora.ini next to the file: encoded under its
// extension, and decoded back by extension to the original bytes.
TEST_P(VelmoraCodeType, EncodesAndDecodesBack)
{
    const CodeTypeCase c = GetParam();
    for (std::size_t size : { 5000u, 5001u, 5002u }) {
        SCOPED_TRACE(size);
        for (const char* name : { "encoded", "decoded" })
            for (const auto& file : files_in(name))
                fs::remove(file);
        const std::string original = random_bytes(size, 7);
        write_settings();
        std::string ini = read_file(settings_file());
        ini.insert(ini.find("[Encode]\n") + 9, "CodeType=" + std::to_string(c.code_type) + "\n" + c.encode_keys);
        ini.insert(ini.find("[Decode]\n") + 9, c.decode_keys);
        write_file(settings_file(), ini);
        write_file(dir("in") / "data.bin", original);

        ASSERT_EQ(velmora({ settings_word(), (dir("in") / "data.bin").string() }), 0);
        const auto encoded = files_in("encoded");
        ASSERT_EQ(encoded.size(), 1u);
        EXPECT_EQ(encoded[0].filename().string(), std::string("data") + c.extension);

        ASSERT_EQ(velmora({ settings_word(), encoded[0].string() }), 0);
        const auto decoded = files_in("decoded");
        ASSERT_EQ(decoded.size(), 1u);
        EXPECT_EQ(decoded[0].filename(), "data.bin");
        EXPECT_TRUE(same_up_to_zero_padding(read_file(decoded[0]), original, c.zero_bytes_allowed))
            << "decoded bytes differ: " << read_file(decoded[0]).size() << " bytes for " << original.size();
    }
}

// Auto-detection (the default decode code type) finds the formats by their
// marker lines: Base64 by its MIME header, so raw Base64 and BOO, which have
// none, are decoded with the decode code type set to theirs.
INSTANTIATE_TEST_SUITE_P(CodeTypes, VelmoraCodeType,
    ::testing::Values(CodeTypeCase { "0", 0, ".uue", "", "", 0 }, CodeTypeCase { "1", 1, ".xxe", "", "", 0 },
        CodeTypeCase { "2", 2, ".usr", "", "", 0 },
        CodeTypeCase { "3_MIME", 3, ".b64", "HeaderType=1\nGuessContentType=1\n", "", 0 },
        CodeTypeCase { "3_Raw", 3, ".b64", "", "CodeType=3\nBASE64Method=1\n", 0 }, CodeTypeCase { "4", 4, ".hqx", "", "", 0 },
        CodeTypeCase { "5", 5, ".b2a", "", "", 0 }, CodeTypeCase { "6", 6, ".boo", "", "CodeType=6\n", 3 }),
    [](const ::testing::TestParamInfo<CodeTypeCase>& param) { return std::string(param.param.name); });

TEST_F(VelmoraCommand, DecodedFileIsNotRunWithoutAPersonsYes)
{
    write_settings();
    std::string ini = read_file(settings_file());
    ini.replace(ini.find("InteractiveMode=2"), 17, "InteractiveMode=0");
    ini.insert(ini.find("[Decode]\n") + 9, "RunDecoded=1\n");
    write_file(settings_file(), ini);
    write_file(dir("in") / "prog.bin", random_bytes(2000, 9));
    ASSERT_EQ(velmora({ settings_word(), (dir("in") / "prog.bin").string() }), 0);
    ASSERT_EQ(velmora({ settings_word(), (dir("encoded") / "prog.uue").string() }), 0);
    const std::string shown = read_file(log());
    // The question is shown, and its default button is No.
    const auto question = shown.find("Do you really want to run");
    ASSERT_NE(question, std::string::npos) << shown;
    const std::string line = shown.substr(question, shown.find('\n', question) - question);
    EXPECT_NE(line.find("-> No"), std::string::npos) << line;
    EXPECT_EQ(shown.find("cannot open"), std::string::npos) << shown;
}

TEST_F(VelmoraCommand, MissingSettingsDirectoryIsReported)
{
    write_file(dir("in") / "a.bin", random_bytes(100, 1));
    ASSERT_EQ(velmora({ (m_root / "no-such-dir").string() + "/", (dir("in") / "a.bin").string() }), 2);
    EXPECT_NE(read_file(log()).find("cannot use the settings file"), std::string::npos) << read_file(log());
    EXPECT_TRUE(files_in("encoded").empty());
}

TEST_F(VelmoraCommand, ListFileAfterAnAt)
{
    write_settings();
    write_file(dir("in") / "one.bin", random_bytes(3000, 1));
    write_file(dir("in") / "two.bin", random_bytes(4000, 2));
    write_file(dir("in") / "files.lst", "one.bin\r\n" + (dir("in") / "two.bin").string() + " trailing words\r\n");
    ASSERT_EQ(velmora({ settings_word(), "@" + (dir("in") / "files.lst").string() }), 0);
    const auto encoded = files_in("encoded");
    ASSERT_EQ(encoded.size(), 2u);
    EXPECT_EQ(encoded[0].filename(), "one.uue");
    EXPECT_EQ(encoded[1].filename(), "two.uue");
}

TEST_F(VelmoraCommand, RelativeNamesMeanTheCallersDirectory)
{
    // The working directory of the program is elsewhere: [Velmora] Directory.
    write_settings("[Velmora]\nDirectory=" + dos_path(dir("c"), true) + "\n");
    write_file(dir("in") / "rel.bin", random_bytes(2000, 3));
    const fs::path here = fs::current_path();
    fs::current_path(dir("in"));
    const auto code = velmora({ settings_word(), "rel.bin" });
    fs::current_path(here);
    ASSERT_EQ(code, 0);
    const auto encoded = files_in("encoded");
    ASSERT_EQ(encoded.size(), 1u);
    EXPECT_EQ(encoded[0].filename(), "rel.uue");
}

TEST_F(VelmoraCommand, SecondStartHandsItsFilesToTheRunningOne)
{
    write_settings();
    // A first batch long enough to be running when the second start comes
    // (files below the 16 MB an encoded file may have without swapping).
    constexpr int kBig = 8;
    std::vector<std::string> first_args = { settings_word() };
    std::vector<std::string> big;
    for (int i = 0; i < kBig; ++i) {
        big.push_back(random_bytes(4 * 1024 * 1024, 10 + i));
        const fs::path file = dir("in") / ("big" + std::to_string(i) + ".bin");
        write_file(file, big.back());
        first_args.push_back(file.string());
    }
    const std::string small = random_bytes(3000, 5);
    write_file(dir("in") / "small.bin", small);

    VelmoraProcess first(first_args, environment(), log());
    ASSERT_TRUE(wait_for_start(first));
    // The second start hands its file over; the running desktop does it,
    // named relative to the second caller's directory, and the second
    // start ends once that batch has ended.
    const fs::path here = fs::current_path();
    fs::current_path(dir("in"));
    VelmoraProcess second({ "small.bin" }, environment(), log());
    fs::current_path(here);
    const bool handed_over = first.running();
    ASSERT_EQ(second.wait(120000), 0);
    EXPECT_TRUE(fs::exists(dir("encoded") / "small.uue")) << "the second start ended before its batch";
    // The first closes when done, after the batch handed to it.
    ASSERT_EQ(first.wait(120000), 0);
    EXPECT_TRUE(handed_over) << "the first batch ended before the second start arrived";
    const auto encoded = files_in("encoded");
    ASSERT_EQ(encoded.size(), kBig + 1u);
    EXPECT_EQ(encoded[kBig].filename(), "small.uue");

    // Every output is whole: each decodes to its original.
    std::vector<std::string> decode_args = { settings_word() };
    for (const auto& file : encoded)
        decode_args.push_back(file.string());
    ASSERT_EQ(velmora(decode_args, 120000), 0);
    for (int i = 0; i < kBig; ++i)
        EXPECT_TRUE(read_file(dir("decoded") / ("big" + std::to_string(i) + ".bin")) == big[static_cast<std::size_t>(i)]) << "big" << i;
    EXPECT_TRUE(read_file(dir("decoded") / "small.bin") == small) << "small.bin differs";
}

TEST_F(VelmoraCommand, ResetRequestErasesTheSettingsAndEndsTheRunningOne)
{
    write_settings("[HelpFile]\nDirectory=c:\\help\\\n", false);
    write_file(dir("run") / "answers.txt", "box text=\"RESET Velmora\" answer=Yes\n");
    VelmoraProcess first({ settings_word() }, environment({ "VELMORA_ANSWERS=" + (dir("run") / "answers.txt").string() }), log());
    ASSERT_TRUE(wait_for_start(first));
    ASSERT_EQ(velmora({ "-resetvelmora" }, 20000), 0);
    ASSERT_EQ(first.wait(20000), 0);
    const std::string ini = read_file(settings_file());
    EXPECT_EQ(ini.find("[Encode]"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("[Velmora]"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[HelpFile]"), std::string::npos) << ini;
    EXPECT_NE(read_file(log()).find("Velmora will now shutdown to complete the RESET operation."), std::string::npos);
}

} // namespace
