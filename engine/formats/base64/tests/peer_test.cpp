// Interoperability with coreutils base64, mpack/munpack and uudeview.
#include "base64_fixture.h"

#include <gtest/gtest.h>

using namespace mime_test;

namespace {

// GTEST_SKIP returns from the function it stands in, so this must be used directly in a test body.
// In a helper it would leave only the helper and the test would run on.
#define NEED(program)                                                                                                  \
    if (!have_program(program))                                                                                        \
    GTEST_SKIP() << program << " is not installed (scripts/setup.sh installs it)"

// 1, 2 and 3 bytes give the three kinds of padding, 57 and 58 lie on either side of a full 76
// character line, and the others step over 45 and 16384 by one byte.
const std::vector<std::size_t> kSizes { 1, 2, 3, 44, 45, 46, 57, 58, 16383, 16384, 16385, 250000 };

// Stores the data and encodes it as MIME with CR LF line ends, which join_partial relies on. A
// bytes_per_file of 0 keeps one file with the extension .b64; otherwise the parts are named .001,
// .002 and so on. Returns the path without an extension.
std::string mime_encode(DosDisk& disk, const std::string& name, const std::string& data, std::uint32_t bytes_per_file = 0)
{
    Encoder enc(disk);
    enc.settings.headers = true;
    enc.settings.header_type = 1;
    enc.settings.file_type = 0;
    if (bytes_per_file) {
        enc.settings.single_file = false;
        enc.settings.number_by_extension = true;
        enc.settings.bytes_per_file = bytes_per_file;
    }
    EXPECT_EQ(enc.encode(disk.put("c:\\in\\" + name, data)), 0u);
    return "c:\\in\\" + name.substr(0, name.find('.'));
}

// The message/partial parts joined into one message: the headers of the
// message enclosed in part 1, then the bodies of every part in order.
std::string join_partial(const std::vector<std::string>& parts)
{
    // Put first so that the joined text opens as a MIME message, since the outer headers of part
    // 1, with their own version line, are cut away below.
    std::string whole = "MIME-Version: 1.0\r\n";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The first blank line ends a part's outer headers. In part 1 the headers of the enclosed
        // message follow it, in later parts more of the body.
        const auto body = parts[i].find("\r\n\r\n");
        EXPECT_NE(body, std::string::npos);
        // The 4 skips both CR LF pairs, so no blank line gets in between the pieces and the Base64
        // text runs on unbroken.
        whole += parts[i].substr(body + 4);
    }
    return whole;
}

} // namespace

TEST(Base64Peers, RawOutputIsByteIdenticalToCoreutils)
{
    NEED("base64");
    for (std::size_t size : kSizes) {
        DosDisk disk;
        Encoder enc(disk);
        // No settings are changed: coreutils also wraps at 76 characters and ends lines with LF,
        // so the two outputs can be compared byte for byte.
        ASSERT_EQ(enc.encode(disk.put("c:\\in\\data.bin", sample(size, static_cast<unsigned>(size)))), 0u);
        const PeerResult peer = run_peer({ "base64", "data.bin" }, disk.local("c:\\in\\"));
        ASSERT_TRUE(peer.started);
        ASSERT_EQ(peer.exit_code, 0);
        // Compared inside EXPECT_TRUE so that a failure prints the size and not two texts of up to
        // several hundred thousand characters.
        EXPECT_TRUE(peer.out == disk.get("c:\\in\\data.b64")) << size;
    }
}

TEST(Base64Peers, CoreutilsOutputDecodesRaw)
{
    NEED("base64");
    for (std::size_t size : kSizes) {
        DosDisk disk;
        const std::string data = sample(size, 77);
        disk.put("c:\\in\\orig.bin", data);
        const PeerResult peer = run_peer({ "base64", "orig.bin" }, disk.local("c:\\in\\"));
        ASSERT_EQ(peer.exit_code, 0);
        disk.put("c:\\in\\peer.b64", peer.out);
        Decoder dec(disk, 1);
        EXPECT_EQ(error_of(dec.decode("c:\\in\\peer.b64")), 0u) << size;
        // Raw Base64 carries no file name, so the output takes the name of the input with .dat,
        // and it lands beside it because no directory is set.
        EXPECT_TRUE(disk.get("c:\\in\\peer.dat") == data) << size;
    }
}

TEST(Base64Peers, MpackMessagesDecode)
{
    NEED("mpack");
    struct Case {
        std::size_t size;
        std::vector<std::string> extra; // mpack options
        std::string first;
    };
    // The first column is the input size and the last the file that decoding starts from. Only the
    // 70000 byte input exceeds its limit and is split; 3 bytes under a limit of 1000 still give
    // one unnumbered file.
    const std::vector<Case> cases {
        { 5000, {}, "post.msg" },
        { 70000, { "-m", "20000" }, "post.01" },
        { 3, { "-m", "1000" }, "post.msg" },
    };
    for (const auto& c : cases) {
        DosDisk disk;
        const std::string data = sample(c.size, 11);
        disk.put("c:\\in\\file.bin", data);
        std::vector<std::string> argv { "mpack", "-s", "test" };
        argv.insert(argv.end(), c.extra.begin(), c.extra.end());
        // For a split message mpack adds .01, .02 and so on to the name given with -o, so that
        // case passes the bare "post".
        argv.insert(argv.end(), { "-o", c.first == "post.msg" ? "post.msg" : "post", "file.bin" });
        const PeerResult peer = run_peer(argv, disk.local("c:\\in\\"));
        ASSERT_EQ(peer.exit_code, 0) << c.size;
        ASSERT_TRUE(disk.has("c:\\in\\" + c.first)) << c.size;
        std::filesystem::create_directories(disk.local("c:\\out\\"));
        Decoder dec(disk, 0);
        // Sends the output to set_directory, away from the original file.bin, so the comparison
        // below cannot read the input by mistake.
        dec.engine.settings().dir_option = 2;
        dec.engine.settings().set_directory = "c:\\out\\";
        // Only the first part is named; the decoder has to find the others by itself.
        const auto result = dec.decode("c:\\in\\" + c.first);
        EXPECT_EQ(error_of(result), 0u) << c.size;
        EXPECT_TRUE(disk.get("c:\\out\\file.bin") == data) << c.size;
    }
}

TEST(Base64Peers, MunpackDecodesTheEngineMessages)
{
    NEED("munpack");
    for (std::size_t size : { std::size_t { 1 }, std::size_t { 16385 }, std::size_t { 120000 } }) {
        const std::string data = sample(size, 21);
        {
            DosDisk disk;
            mime_encode(disk, "single.bin", data);
            std::filesystem::create_directories(disk.local("c:\\got\\"));
            // munpack changes to the -C directory before it reads, so the directory must exist by
            // now, and both paths are given in full.
            const PeerResult peer = run_peer({ "munpack", "-q", "-C", disk.local("c:\\got\\").string(), disk.local("c:\\in\\single.b64").string() },
                disk.temp.path());
            ASSERT_EQ(peer.exit_code, 0) << size;
            EXPECT_TRUE(disk.get("c:\\got\\single.bin") == data) << size;
        }
        // One byte cannot be split. 16385 bytes become 21848 characters, already over the limit of
        // 20000, so the two larger sizes go on to the part test.
        if (size < 10000)
            continue;
        DosDisk disk;
        mime_encode(disk, "parts.bin", data, 20000);
        std::vector<std::string> parts;
        // Stops at the first missing number. 120000 bytes become 160000 characters plus line ends,
        // nine parts at this limit, so one digit after "00" is enough.
        for (int p = 1; disk.has("c:\\in\\parts.00" + std::to_string(p)); ++p)
            parts.push_back(disk.get("c:\\in\\parts.00" + std::to_string(p)));
        ASSERT_GT(parts.size(), 1u);
        disk.put("c:\\in\\joined.msg", join_partial(parts));
        std::filesystem::create_directories(disk.local("c:\\got\\"));
        const PeerResult peer = run_peer({ "munpack", "-q", "-C", disk.local("c:\\got\\").string(), disk.local("c:\\in\\joined.msg").string() },
            disk.temp.path());
        ASSERT_EQ(peer.exit_code, 0) << size;
        EXPECT_TRUE(disk.get("c:\\got\\parts.bin") == data) << size;
    }
}

TEST(Base64Peers, UudeviewDecodesTheEngineMessage)
{
    NEED("uudeview");
    const std::string data = sample(40000, 31);
    DosDisk disk;
    mime_encode(disk, "uud.bin", data);
    std::filesystem::create_directories(disk.local("c:\\got\\"));
    // The options keep uudeview from asking questions, make it quiet, let it overwrite and set the
    // output directory. The test judges it by the decoded file and does not compare the exit code.
    const PeerResult peer = run_peer({ "uudeview", "-i", "-q", "-o", "-p", disk.local("c:\\got\\").string(), disk.local("c:\\in\\uud.b64").string() },
        disk.temp.path());
    ASSERT_TRUE(peer.started);
    EXPECT_TRUE(disk.get("c:\\got\\uud.bin") == data);
}

TEST(Base64Peers, PeersReadMultipartAndPartialOutput)
{
    NEED("munpack");
    NEED("uudeview");
    // A multipart message with a descriptive text part.
    {
        DosDisk disk;
        Encoder enc(disk);
        enc.settings.headers = true;
        enc.settings.header_type = 1;
        enc.settings.file_type = 0;
        // The switch and the text from the host belong together: with both, the message becomes a
        // multipart one with the text ahead of the file, and munpack must still extract the file
        // unchanged.
        enc.settings.description = true;
        enc.host.description = std::vector<std::string> { "A file for you." };
        const std::string data = sample(9000, 41);
        ASSERT_EQ(enc.encode(disk.put("c:\\in\\desc.bin", data)), 0u);
        std::filesystem::create_directories(disk.local("c:\\got\\"));
        const PeerResult peer = run_peer({ "munpack", "-q", "-C", disk.local("c:\\got\\").string(), disk.local("c:\\in\\desc.b64").string() },
            disk.temp.path());
        ASSERT_EQ(peer.exit_code, 0);
        EXPECT_TRUE(disk.get("c:\\got\\desc.bin") == data);
    }
    // message/partial parts handed to uudeview as they are.
    {
        DosDisk disk;
        const std::string data = sample(90000, 43);
        mime_encode(disk, "split.bin", data, 30000);
        std::vector<std::string> argv { "uudeview", "-i", "-q", "-o", "-p", disk.local("c:\\got\\").string() };
        for (int p = 1; disk.has("c:\\in\\split.00" + std::to_string(p)); ++p)
            argv.push_back(disk.local("c:\\in\\split.00" + std::to_string(p)).string());
        // Six entries are the program and its options, so more than seven means that at least two
        // parts were passed.
        ASSERT_GT(argv.size(), 7u);
        std::filesystem::create_directories(disk.local("c:\\got\\"));
        // uudeview gets the parts as separate files and must put them in order from their own
        // headers, without the joining done for munpack.
        ASSERT_TRUE(run_peer(argv, disk.temp.path()).started);
        EXPECT_TRUE(disk.get("c:\\got\\split.bin") == data);
    }
}
