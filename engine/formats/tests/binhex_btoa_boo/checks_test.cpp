// The checks at the start of every pass (free memory for the output buffer)
// and the name check of a repair, each format with its own message number.
#include "support.h"

#include <gtest/gtest.h>

namespace {

using namespace mac_test;

// One row per format: the code type number given to the encode and decode helpers, the extension
// of the encoded file, and the message numbers that the three tests below expect.
struct Format {
    const char* label;
    int type;
    const char* extension;
    int encode_memory_error;
    int decode_memory_error;
    int repair_name_error;
};

constexpr Format kFormats[] = {
    { "binhex", 4, ".hqx", 805, 303, 302 },
    { "btoa", 5, ".b2a", 2005, 1802, 1801 },
    { "boo", 6, ".boo", 2105, 1903, 1900 },
};

// Pads a message number to the four digits the messages print, so 805 becomes "0805". Codes must
// stay below 10000, because the count of zeros is unsigned and would wrap.
std::string number(int code)
{
    std::string text = std::to_string(code);
    return std::string(4 - text.size(), '0') + text;
}

// Replaces the memory figure alone. The other needs keep their defaults, so btoa still encodes as
// version 5.2.
std::shared_ptr<vme::EncodePassNeeds> with_free_memory(std::uint64_t bytes)
{
    auto context = std::make_shared<vme::EncodePassNeeds>();
    context->free_memory = [bytes] { return bytes; };
    return context;
}

class Checks : public testing::TestWithParam<Format> {
protected:
    // Encodes c:\in\<name> and answers the encoded text's path.
    std::string encoded(const std::string& name, const std::string& data)
    {
        // The output path is built from the name up to its first dot: "other.bin" gives
        // c:\in\other.b2a for btoa. A failed encode is recorded but does not stop the test, so the
        // path is answered in either case.
        disk.put("c:\\in\\" + name, data);
        EncodeHost host(disk);
        EXPECT_EQ(run_encode(host, plain_settings(GetParam().type), "c:\\in\\" + name).result, 0u);
        return "c:\\in\\" + name.substr(0, name.find('.')) + GetParam().extension;
    }

    Disk disk;
};

TEST_P(Checks, EncoderNeedsItsBufferOfFreeMemory)
{
    const Format& f = GetParam();
    struct Case {
        std::uint64_t free;
        std::uint32_t result;
    };
    // The two cases lie one byte apart: 16383 bytes must be refused and 16384 must be enough.
    for (const Case c : { Case { 16383, static_cast<std::uint32_t>(f.encode_memory_error) }, Case { 16384, 0 } }) {
        // A new disk for each case, so an encoded file found below cannot come from the other
        // case.
        Disk fresh;
        fresh.put("c:\\in\\data.bin", sample(3000));
        EncodeHost host(fresh);
        const EncodeRun run = run_encode(host, plain_settings(f.type), "c:\\in\\data.bin", with_free_memory(c.free));
        EXPECT_EQ(run.result, c.result) << c.free;
        const std::string text = "ERROR VME" + number(f.encode_memory_error) + ": Memory Allocation Fault...operation cancelled.";
        EXPECT_EQ(host.messages.any(text), c.result != 0) << c.free;
        EXPECT_EQ(fresh.has(std::string("c:\\in\\data") + f.extension), c.result == 0) << c.free;
    }
}

TEST_P(Checks, DecoderNeedsItsBufferOfFreeMemory)
{
    const Format& f = GetParam();
    // Encoded before the limit is set, so c.free acts on the decoder alone.
    const std::string input = encoded("data.bin", sample(3000));
    struct Case {
        std::uint64_t free;
        bool decoded;
    };
    for (const Case c : { Case { 16383, false }, Case { 16384, true } }) {
        // Takes away what an earlier case may have written, since the check below looks for this
        // very file.
        disk.files.erase(Disk::key("c:\\out\\data.bin"));
        DecodeRig rig(disk, f.type, with_free_memory(c.free));
        const std::uint32_t result = rig.decode(input);
        EXPECT_EQ(error_of(result), c.decoded ? 0 : f.decode_memory_error) << c.free;
        EXPECT_EQ(disk.has("c:\\out\\data.bin"), c.decoded) << c.free;
        EXPECT_EQ(rig.engine.done_text(), c.decoded ? "File(s) decoded ok..." : "File(s) may not have decoded correctly!");
        if (!c.decoded) {
            // A fatal box, shown at every interaction level.
            ASSERT_EQ(rig.host.messages.shown.size(), 1u);
            EXPECT_EQ(rig.host.messages.shown[0], "ERROR VME" + number(f.decode_memory_error) + ": Memory Allocation Fault.");
            EXPECT_EQ(rig.host.messages.captions[0], "Velmora Fatal Error");
        }
    }
}

TEST_P(Checks, RepairAsksWithTheFormatsNumberWhenTheNamesDiffer)
{
    const Format& f = GetParam();
    const std::string data = sample(2000, 5);
    // The same text is the key for the prepared answer and the message looked for afterwards, so a
    // change of wording makes both fail.
    const std::string question = "ERROR VME" + number(f.repair_name_error) + ": Script internal filenames do not match. Abort Script?";
    struct Case {
        const char* encoded_name;
        int answer;
        bool asked;
        bool written;
        int error;
    };
    const Case cases[] = {
        { "other.bin", 6, true, false, f.repair_name_error }, // Yes: the script ends
        { "other.bin", 7, true, true, 0 },                    // No: the repair goes on
        { "data.bin", 6, false, true, 0 },                    // same name: nothing asked
    };
    for (const Case& c : cases) {
        const std::string input = encoded(c.encoded_name, data);
        // The file to repair starts empty, so data found in it at the end was written by this
        // case.
        disk.put("c:\\out\\data.bin", "");
        DecodeRig rig(disk, f.type);
        rig.engine.settings().interaction_level = 1;
        rig.host.messages.answers[question] = c.answer;
        rig.engine.begin_repair(rig.host.files().create("c:\\out\\data.bin"), "c:\\out\\data.bin", "data.bin");
        const std::uint32_t result = rig.decode(input);
        rig.engine.end_repair();
        EXPECT_EQ(rig.host.messages.any(question), c.asked) << c.encoded_name << " " << c.answer;
        EXPECT_EQ(error_of(result), c.error) << c.encoded_name << " " << c.answer;
        const std::string& repaired = disk.data("c:\\out\\data.bin");
        // Compares just the first 2000 bytes, so whatever follows the data does not matter. Where
        // the script ends, the prefix has to differ from the data, as that of a still empty file
        // does.
        EXPECT_EQ(repaired.substr(0, data.size()) == data, c.written) << c.encoded_name << " " << c.answer;
    }
}

// The labels become part of the test names, so they must be unique and hold letters, digits and
// underscores alone.
INSTANTIATE_TEST_SUITE_P(Formats, Checks, testing::ValuesIn(kFormats), [](const auto& param_info) { return std::string(param_info.param.label); });

} // namespace
