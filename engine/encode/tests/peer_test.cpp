// The encoder's output read by the peers of the field.
#include "fake_host.h"
#include "peer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace encode_test;

namespace {

// GTEST_SKIP returns from the enclosing function, so this works only directly in a test body;
// inside a helper it would leave the helper and the test would run on.
#define REQUIRE_PEER(name)                                                                                             \
    if (!find_program(name))                                                                                           \
    GTEST_SKIP() << name << " is not installed (scripts/setup.sh installs it)"

// Switches off what a plain uuencode file does not have. File type 2 gives the line ends the byte
// comparison with uuencode needs; the CR LF variant below uses 0.
void plain_settings(JobSettings& s)
{
    s.headers = false;
    s.file_checksum = false;
    s.file_type = 2;
}

} // namespace

TEST(EncodePeers, PlainUuIsByteIdenticalToSharutilsUuencode)
{
    REQUIRE_PEER("uuencode");
    // Sizes 1 to 3 cover partial and full groups, 44 to 46 the edge of a 45-byte line, and the
    // larger ones many lines with a short last one.
    for (std::size_t size : { 1u, 2u, 3u, 44u, 45u, 46u, 10240u, 100001u }) {
        FakeHost host;
        plain_settings(host.settings);
        const std::string input = host.put("in\\data.bin", sample(size, static_cast<unsigned>(size)));
        // uuencode writes the file's permission bits into its begin line, so the mode is fixed
        // here; otherwise the umask could make the two outputs differ.
        chmod(host.local(input).c_str(), 0644);
        ASSERT_EQ(host.encode(input), 0u);
        const auto ours = read_file(host.local("c:\\in\\data.uue"));
        const auto theirs = host.temp.path() / "peer.uue";
        // The first argument is the file to read, the second the name for the begin line. With a
        // single argument uuencode would take it as the name and read standard input.
        ASSERT_EQ(run_program({ "uuencode", "data.bin", "data.bin" }, host.temp.path() / "in", "/dev/null", theirs), 0);
        EXPECT_EQ(ours, read_file(theirs)) << size;
    }
}

TEST(EncodePeers, GnuUudecodeReadsEveryUuVariant)
{
    REQUIRE_PEER("uudecode");
    struct Variant {
        const char* name;
        std::function<void(JobSettings&)> apply;
    };
    // Each variant starts from the plain settings and changes one feature, so a failure points at
    // it; "all of them" then checks that the features also work together.
    const std::vector<Variant> variants = {
        { "line checksums", [](JobSettings& s) { s.line_checksum = true; } },
        { "CR LF", [](JobSettings& s) { s.file_type = 0; } },
        { "code table", [](JobSettings& s) { s.include_table = true; } },
        { "sum line", [](JobSettings& s) { s.file_checksum = true; } },
        { "section headers", [](JobSettings& s) { s.headers = true; } },
        { "all of them", [](JobSettings& s) { s.line_checksum = s.include_table = s.file_checksum = s.headers = true; s.file_type = 0; } },
        { "short lines", [](JobSettings& s) { s.line_length = 20; s.custom_line = true; } },
    };
    // 70001 is not a multiple of 3, so the last group is incomplete and the decoder must drop the
    // padding to get the exact length back.
    const std::string data = sample(70001, 7);
    for (const auto& v : variants) {
        FakeHost host;
        plain_settings(host.settings);
        v.apply(host.settings);
        const std::string input = host.put("in\\data.bin", data);
        ASSERT_EQ(host.encode(input), 0u) << v.name;
        const auto decoded = host.temp.path() / "decoded.bin";
        // The -o option overrides the name in the begin line, so the result lands at a known path.
        ASSERT_EQ(run_program({ "uudecode", "-o", decoded.string(), host.local("c:\\in\\data.uue").string() }, host.temp.path()), 0)
            << v.name;
        EXPECT_EQ(read_file(decoded), data) << v.name;
    }
}

TEST(EncodePeers, UudeviewReadsXxAndThreePartUu)
{
    REQUIRE_PEER("uudeview");
    struct Case {
        const char* name;
        std::int16_t code_type;
        std::size_t size;
        std::vector<std::string> files;
        std::int16_t header_type { 0 };
    };
    // Encoding turns 3 bytes into 4 characters, so 100,000 bytes become more than 133,000
    // characters; with 50,000 a part that takes three files.
    const std::vector<Case> cases = {
        { "XX", 1, 50000, { "data.xxe" } },
        { "three-part UU", 0, 100000, { "data1.uue", "data2.uue", "data3.uue" } },
        { "three-part UU as MIME message/partial", 0, 100000, { "data1.uue", "data2.uue", "data3.uue" }, 1 },
    };
    for (const auto& c : cases) {
        FakeHost host;
        host.settings.code_type = c.code_type;
        host.settings.header_type = c.header_type;
        // Cases with one expected file keep the host's own file settings; only the split cases
        // turn single_file off and set a limit.
        if (c.files.size() > 1) {
            host.settings.single_file = false;
            host.settings.bytes_per_file = 50000;
        }
        const std::string data = sample(c.size, 11);
        const std::string input = host.put("in\\data.bin", data);
        ASSERT_EQ(host.encode(input), 0u) << c.name;
        std::vector<std::string> argv = { "uudeview", "-i", "-q", "-p", (host.temp.path() / "out").string() + "/" };
        for (const auto& f : c.files) {
            // Checked before the peer runs, so a wrongly named part fails here with its name
            // rather than as an unclear decoder error.
            ASSERT_TRUE(std::filesystem::exists(host.local("c:\\in\\" + f))) << c.name << " " << f;
            argv.push_back(host.local("c:\\in\\" + f).string());
        }
        std::filesystem::create_directories(host.temp.path() / "out");
        // A fourth file would mean the split went past the planned number of parts, which the
        // peer's exit code alone might not reveal.
        EXPECT_FALSE(std::filesystem::exists(host.local("c:\\in\\data4.uue"))) << c.name;
        ASSERT_EQ(run_program(argv, host.temp.path()), 0) << c.name;
        EXPECT_EQ(read_file(host.temp.path() / "out" / "data.bin"), data) << c.name;
    }
}
