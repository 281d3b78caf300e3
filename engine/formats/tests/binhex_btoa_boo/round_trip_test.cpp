// Whole jobs both ways: a file encoded by the encode job with a pass plugged
// in decodes through the decode job to the same bytes.
#include "support.h"

#include <gtest/gtest.h>

namespace {

using namespace mac_test;

// One coding and what its job should do. btoa_version is handed to each job but tells rows apart
// only for code type 5, which appears with both 0 and 1.
struct Format {
    const char* label;
    int code_type;
    int btoa_version;
    const char* extension;
    std::uint16_t empty_error;
    const char* empty_message;
};

constexpr Format kFormats[] = {
    { "binhex", 4, 1, ".hqx", 801, "ERROR VME0801" },
    { "btoa40", 5, 0, ".b2a", 2001, "ERROR VME2001" },
    { "btoa52", 5, 1, ".b2a", 2001, "ERROR VME2001" },
    { "boo", 6, 1, ".boo", 2101, "ERROR VME2101" },
};

// Besides the empty file, the sizes straddle group ends. In groups of three, 44, 45 and 46 leave
// 2, 0 and 1 bytes over, and 16383, 16384 and 16385 leave 0, 1 and 2; in groups of four, 44 and
// 16384 come out even.
constexpr std::size_t kSizes[] = { 0, 1, 2, 44, 45, 46, 16383, 16384, 16385 };

struct Trip {
    Format format;
    std::size_t size;
    bool swapping;
};

// Gives ten trips for each format: nine sizes without swapping and one large swapped file, 40 in
// all.
std::vector<Trip> trips()
{
    std::vector<Trip> all;
    for (const Format& format : kFormats) {
        for (std::size_t size : kSizes)
            all.push_back({ format, size, false });
        // 700000 bytes fill the 65536-byte window more than ten times, so data must cross window
        // edges again and again.
        all.push_back({ format, 700000, true });
    }
    return all;
}

class RoundTrip : public testing::TestWithParam<Trip> { };

TEST_P(RoundTrip, DecodesToTheOriginal)
{
    const Trip& t = GetParam();
    Disk disk;
    EncodeHost encoder(disk);
    // The seed depends on the size, so a longer file is not just a shorter one with bytes added.
    const std::string data = sample(t.size, static_cast<unsigned>(t.size) + 3);
    disk.put("c:\\in\\trip.dat", data);
    auto settings = plain_settings(t.format.code_type);
    settings.swapping = t.swapping;
    settings.swap_window = 65536;
    auto context = std::make_shared<vme::EncodePassNeeds>();
    const int version = t.format.btoa_version;
    // The pass asks for the version through a callback; the number is captured by value and needs
    // nothing from this scope.
    context->btoa_version = [version] { return version; };
    const auto encoded = run_encode(encoder, settings, "c:\\in\\trip.dat", context);
    const std::string coded = "c:\\in\\trip" + std::string(t.format.extension);

    if (t.size == 0) {
        // An empty file is refused with the family's error, and nothing is written.
        EXPECT_EQ(error_of(encoded.result), t.format.empty_error);
        EXPECT_TRUE(encoder.messages.any(t.format.empty_message));
        EXPECT_FALSE(disk.has(coded));
        EXPECT_EQ(encoded.state.done_text, "File encode unsuccessful...");
        return;
    }
    ASSERT_EQ(error_of(encoded.result), 0) << encoded.result;
    ASSERT_TRUE(disk.has(coded));

    DecodeRig rig(disk, t.format.code_type);
    // The decoder has settings of its own, so swapping must be switched on again here with the
    // same window size.
    if (t.swapping) {
        rig.engine.settings().memory_mode = 1;
        rig.engine.settings().swap_window_bytes = 65536;
    }
    const auto result = rig.decode(coded);
    ASSERT_EQ(result, 0u) << result;
    // Exactly one file may come out; its name is read from the disk because not each format is
    // expected to give the original name back.
    ASSERT_EQ(disk.names_in("c:\\out\\").size(), 1u);
    const std::string name = disk.names_in("c:\\out\\").front();
    const std::string decoded = disk.data("c:\\out\\" + name);
    if (t.format.code_type == 6) {
        // BOO has no length: the last group may bring up to two zero bytes more.
        ASSERT_GE(decoded.size(), data.size());
        ASSERT_LE(decoded.size(), data.size() + 2);
        EXPECT_EQ(decoded.substr(0, data.size()), data);
        // Starts looking where the original ends, so it proves that the extra bytes, if there are
        // some, are all zero.
        EXPECT_EQ(decoded.find_first_not_of('\0', data.size()), std::string::npos);
        EXPECT_EQ(name, "trip.dat");
    } else {
        EXPECT_EQ(decoded.size(), data.size());
        // Compared inside EXPECT_TRUE so that a failure does not print up to 700000 bytes.
        EXPECT_TRUE(decoded == data);
        EXPECT_TRUE(rig.host.reported("File CRC ok."));
    }
    // Btoa with version 0 is left out: its output name is not checked.
    if (t.format.code_type == 4 || (t.format.code_type == 5 && version == 1)) {
        EXPECT_EQ(name, "trip.dat");
    }
    EXPECT_TRUE(rig.host.reported("File(s) decoded ok..."));
}

INSTANTIATE_TEST_SUITE_P(Sizes, RoundTrip, testing::ValuesIn(trips()), [](const auto& param_info) {
    return std::string(param_info.param.format.label) + "_" + std::to_string(param_info.param.size) + (param_info.param.swapping ? "_swapped" : "");
});

// A stop request during the job ends it: no half-written output stays.
class StoppedEncode : public testing::TestWithParam<Format> { };

TEST_P(StoppedEncode, LeavesNoOutput)
{
    Disk disk;
    EncodeHost encoder(disk);
    disk.put("c:\\in\\big.dat", sample(100000));
    vme::encode::EncodeState state;
    // The stop is raised from inside the running job, at its first pump. The test calls
    // encode_file itself because run_encode creates its own state and hands it back only after the
    // job has ended.
    encoder.on_pump = [&state] { state.stop = true; };
    const auto result = vme::encode::encode_file(plain_settings(GetParam().code_type), state, encoder, false, "c:\\in\\big.dat",
        mac_test::encode_passes(nullptr));
    EXPECT_EQ(error_of(result), 909);
    EXPECT_FALSE(disk.has("c:\\in\\big" + std::string(GetParam().extension)));
}

// kFormats[1] is left out because no btoa version is passed here: it would run the same job as
// kFormats[2].
INSTANTIATE_TEST_SUITE_P(Formats, StoppedEncode, testing::Values(kFormats[0], kFormats[2], kFormats[3]),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// A stop request during the decode ends the file with 426; a quit ends the job with 427.
struct Interruption {
    Format format;
    bool quit;
};

class InterruptedDecode : public testing::TestWithParam<Interruption> { };

TEST_P(InterruptedDecode, EndsWithTheInterruptsNumber)
{
    const Interruption& c = GetParam();
    Disk disk;
    EncodeHost encoder(disk);
    disk.put("c:\\in\\big.dat", sample(200000));
    auto context = std::make_shared<vme::EncodePassNeeds>();
    const int version = c.format.btoa_version;
    context->btoa_version = [version] { return version; };
    // The encode runs undisturbed and must succeed; the interrupt is set up afterwards, on the
    // decoder's host alone.
    ASSERT_EQ(run_encode(encoder, plain_settings(c.format.code_type), "c:\\in\\big.dat", context).result, 0u);
    DecodeRig rig(disk, c.format.code_type);
    // The hook keeps a reference to rig, while quit is copied. It may fire many times in one job,
    // so repeated requests must do no harm.
    rig.host.on_pump = [&rig, quit = c.quit] {
        if (quit)
            rig.engine.quit();
        else
            rig.engine.stop();
    };
    const auto result = rig.decode("c:\\in\\big" + std::string(c.format.extension));
    EXPECT_EQ(error_of(result), c.quit ? vme::decode::kJobQuit : vme::decode::kFileStopped);
    EXPECT_TRUE(rig.host.reported("Velmora Interrupt: "));
    // Only a quit is checked for its text as the job's final line; a stop ends just the file.
    if (c.quit) {
        EXPECT_EQ(rig.engine.done_text().rfind("Velmora Interrupt: ", 0), 0u) << rig.engine.done_text();
    }
}

// Pairs each format with a stop and a quit, eight cases in all.
std::vector<Interruption> interruptions()
{
    std::vector<Interruption> all;
    for (const Format& format : kFormats)
        for (bool quit : { false, true })
            all.push_back({ format, quit });
    return all;
}

INSTANTIATE_TEST_SUITE_P(Formats, InterruptedDecode, testing::ValuesIn(interruptions()), [](const auto& param_info) {
    return std::string(param_info.param.format.label) + (param_info.param.quit ? "_quit" : "_stop");
});

} // namespace
