// Whole encode jobs through the Base64 pass and back through the decoder,
// raw and MIME, in one part and in many, from memory and with swapping.
#include "base64_fixture.h"

#include <gtest/gtest.h>

using namespace mime_test;

namespace {

enum class Form { Raw, Sections, Mime };

struct Trip {
    std::size_t size;
    Form form;
    bool many;
};

// Mime leaves the switch and shares the return at the end, so every path returns a value.
std::string form_name(Form form)
{
    switch (form) {
    case Form::Raw:
        return "raw";
    case Form::Sections:
        return "sections";
    case Form::Mime:
        break;
    }
    return "mime";
}

} // namespace

TEST(Base64RoundTrip, SizesFormsAndParts)
{
    // Raw text has no headers to link its parts, so raw with many parts is left out. That leaves
    // five combinations for each of the eight sizes, 40 trips in all.
    std::vector<Trip> trips;
    for (std::size_t size : { 1u, 2u, 44u, 45u, 46u, 16383u, 16384u, 16385u })
        for (Form form : { Form::Raw, Form::Sections, Form::Mime })
            for (bool many : { false, true })
                if (!(form == Form::Raw && many))
                    trips.push_back({ size, form, many });
    for (const auto& t : trips) {
        SCOPED_TRACE(std::to_string(t.size) + " " + form_name(t.form) + (t.many ? " many" : " one"));
        DosDisk disk;
        std::filesystem::create_directories(disk.local("c:\\out\\"));
        const std::string data = sample(t.size, static_cast<unsigned>(t.size));
        Encoder enc(disk);
        // Varies the line ends without another loop: 45 and 16383 give 0, 1, 46 and 16384 give 1,
        // and 2, 44 and 16385 give 2, so small and large inputs both meet all three.
        enc.settings.file_type = static_cast<std::int16_t>(t.size % 3);
        enc.settings.headers = t.form != Form::Raw;
        enc.settings.header_type = t.form == Form::Mime ? 1 : 0;
        enc.settings.single_file = !t.many;
        enc.settings.bytes_per_file = 3000;
        ASSERT_EQ(enc.encode(disk.put("c:\\in\\data.bin", data)), 0u);
        // Asking for many parts is not enough to get them: inputs up to 46 bytes fit in one file
        // of 3000 and keep the plain name. The 2000 only separates those from the sizes above
        // 16000.
        const bool split = t.many && t.size > 2000;
        const std::string first = split ? "c:\\in\\data1.b64" : "c:\\in\\data.b64";
        ASSERT_TRUE(disk.has(first));
        if (split) {
            ASSERT_TRUE(disk.has("c:\\in\\data2.b64"));
        }

        // The second argument follows the form: 0 for MIME messages, 1 for raw text and section
        // headers.
        Decoder dec(disk, t.form == Form::Mime ? 0 : 1);
        dec.engine.settings().dir_option = 2;
        dec.engine.settings().set_directory = "c:\\out\\";
        const auto result = dec.decode(first);
        EXPECT_EQ(error_of(result), 0u);
        // Section and MIME headers carry the original name, so data.bin comes back; raw text has
        // none, so the decoder uses the input's name with .dat.
        const std::string out = t.form == Form::Raw ? "c:\\out\\data.dat" : "c:\\out\\data.bin";
        ASSERT_TRUE(disk.has(out));
        EXPECT_TRUE(disk.get(out) == data);
        EXPECT_EQ(dec.engine.done_text(), "File(s) decoded ok...");
    }
}

TEST(Base64RoundTrip, LargeFileWithSwapping)
{
    const std::string data = sample(700001, 9);
    for (Form form : { Form::Sections, Form::Mime }) {
        SCOPED_TRACE(form_name(form));
        DosDisk disk;
        std::filesystem::create_directories(disk.local("c:\\out\\"));
        Encoder enc(disk);
        enc.settings.headers = true;
        enc.settings.header_type = form == Form::Mime ? 1 : 0;
        enc.settings.file_type = 0;
        enc.settings.single_file = false;
        // 700001 bytes become 933336 characters on 12281 lines, 957898 bytes with CR LF, which
        // makes ten parts. With ten parts the numbers have two digits, so the first is big01.
        enc.settings.bytes_per_file = 100000;
        enc.settings.swapping = true;
        // Smaller than the input, so the encoder cannot hold it all in one window; the decoder's
        // 40000 below is likewise smaller than a single part.
        enc.settings.swap_window = 256000;
        ASSERT_EQ(enc.encode(disk.put("c:\\in\\big.bin", data)), 0u);
        ASSERT_TRUE(disk.has("c:\\in\\big10.b64"));
        ASSERT_FALSE(disk.has("c:\\in\\big11.b64"));

        Decoder dec(disk, form == Form::Mime ? 0 : 1);
        dec.engine.settings().dir_option = 2;
        dec.engine.settings().set_directory = "c:\\out\\";
        dec.engine.settings().memory_mode = 1;
        dec.engine.settings().swap_window_bytes = 40000;
        EXPECT_EQ(error_of(dec.decode("c:\\in\\big01.b64")), 0u);
        EXPECT_TRUE(disk.get("c:\\out\\big.bin") == data);
    }
}

TEST(Base64RoundTrip, WholeMessageInOneFileWithSwapping)
{
    // One big message decoded through a small swap window.
    const std::string data = sample(300000, 5);
    DosDisk disk;
    std::filesystem::create_directories(disk.local("c:\\out\\"));
    Encoder enc(disk);
    enc.settings.headers = true;
    enc.settings.header_type = 1;
    ASSERT_EQ(enc.encode(disk.put("c:\\in\\one.bin", data)), 0u);
    Decoder dec(disk, 0);
    dec.engine.settings().dir_option = 2;
    dec.engine.settings().set_directory = "c:\\out\\";
    dec.engine.settings().memory_mode = 1;
    // The encoded message is over 400000 bytes, so this window has to move many times within one
    // file, without any part boundary to help.
    dec.engine.settings().swap_window_bytes = 20000;
    EXPECT_EQ(error_of(dec.decode("c:\\in\\one.b64")), 0u);
    EXPECT_TRUE(disk.get("c:\\out\\one.bin") == data);
}

TEST(Base64RoundTrip, StopDuringDecodeEndsTheFile)
{
    const std::string data = sample(200000, 2);
    DosDisk disk;
    std::filesystem::create_directories(disk.local("c:\\out\\"));
    Encoder enc(disk);
    enc.settings.headers = true;
    enc.settings.header_type = 1;
    ASSERT_EQ(enc.encode(disk.put("c:\\in\\s.bin", data)), 0u);
    Decoder dec(disk, 0);
    dec.engine.settings().dir_option = 2;
    dec.engine.settings().set_directory = "c:\\out\\";
    int pumps = 0;
    // Counts pumps during the decode and stops at the third, so the stop arrives while the file is
    // still being written.
    dec.host.on_pump = [&] {
        if (++pumps == 3)
            dec.engine.stop();
    };
    EXPECT_EQ(error_of(dec.decode("c:\\in\\s.b64")), 426u);
    // What was decoded before the stop stays on disk as a shorter file, and the closing text must
    // not claim success.
    EXPECT_LT(disk.get("c:\\out\\s.bin").size(), data.size());
    EXPECT_EQ(dec.engine.done_text(), "File(s) may not have decoded correctly!");
}

TEST(Base64RoundTrip, AllInOneMessageWithDescription)
{
    // Two files and a descriptive text in one multipart message; each file keeps its own name.
    DosDisk disk;
    std::filesystem::create_directories(disk.local("c:\\out\\"));
    Encoder enc(disk);
    enc.settings.headers = true;
    enc.settings.header_type = 1;
    enc.settings.all_in_one = true;
    enc.settings.all_in_one_name = "both.b64";
    enc.settings.description = true;
    enc.host.description = std::vector<std::string> { "Two files follow." };
    const std::string a = sample(5000, 1), b = sample(7001, 2);
    ASSERT_EQ(enc.encode(disk.put("c:\\in\\first.bin", a)), 0u);
    // The same encoder goes on with the same all_in_one_name, so this job adds to both.b64. The
    // description is switched off so that the text is not asked for again with the second file.
    enc.settings.description = false;
    ASSERT_EQ(enc.encode(disk.put("c:\\in\\second.bin", b)), 0u);
    const auto lines = lines_of(disk.get("c:\\in\\both.b64"));
    ASSERT_FALSE(lines.empty());
    // A multipart message ends with its boundary between two pairs of hyphens. It must be the last
    // line after the second job too, or a reader would stop before the second file.
    EXPECT_EQ(lines.back().substr(0, 2), "--");
    EXPECT_EQ(lines.back().substr(lines.back().size() - 2), "--");

    Decoder dec(disk, 0);
    dec.engine.settings().dir_option = 2;
    dec.engine.settings().set_directory = "c:\\out\\";
    // Here the whole result must be 0, not just the number that error_of takes from it.
    EXPECT_EQ(dec.decode("c:\\in\\both.b64"), 0u);
    EXPECT_TRUE(disk.get("c:\\out\\first.bin") == a);
    EXPECT_TRUE(disk.get("c:\\out\\second.bin") == b);
}
