// The data-buffer protocol between the engine and an outside owner.
#include "frame/data_buffer.h"
#include "tests/engine_fixture.h"

#include <array>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace vme::testing {
namespace {

using VmengineDataBuffer = EngineTest;

TEST_F(VmengineDataBuffer, OwnerTakesAPartBlockOfOneHundredBytes)
{
    ASSERT_EQ(code_of(init()), VME_INIT_OK);
    DataBuffer& buffer = engine().buffer;
    // Message number 0 is outside the accepted range, so the default 1074 is posted, as checked
    // below.
    buffer.begin_encode_job(0);
    std::array<unsigned char, kDataBlockSize> block {};
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<unsigned char>(i);

    std::array<unsigned char, kDataBlockSize> taken;
    // The fill makes the zeros after the valid bytes provable: a tail left unwritten would still
    // read 0xEE.
    taken.fill(0xEE);
    uint16_t count = 0;
    // The offer waits by pumping, so the owner's answer is given from inside the pump, before
    // offer_encode_block returns.
    port().on_pump = [&] { VMEGETENCODEBUF(taken.data(), &count); };
    // The engine's buffer holds only the 100 valid bytes: the sanitizer
    // catches a read beyond them.
    std::vector<unsigned char> part(block.begin(), block.begin() + 100);
    EXPECT_EQ(buffer.offer_encode_block(part.data(), 100), BufferWait::Answered);
    EXPECT_EQ(count, 100);
    // All 16384 bytes of the owner's block are written: the valid ones, then zeros.
    EXPECT_TRUE(std::equal(part.begin(), part.end(), taken.begin()));
    EXPECT_TRUE(std::all_of(taken.begin() + 100, taken.end(), [](unsigned char b) { return b == 0; }));
    ASSERT_EQ(port().posted.size(), 1u);
    EXPECT_EQ(port().posted[0].message, 1074);
    EXPECT_FALSE(buffer.handshake());

    // An empty buffer is not offered.
    EXPECT_EQ(buffer.offer_encode_block(block.data(), 0), BufferWait::Answered);
    // The count is still 1 from the first offer, so the empty one posted nothing.
    EXPECT_EQ(port().posted.size(), 1u);
}

TEST_F(VmengineDataBuffer, AnAnswerBeforeTheOfferDoesNotCount)
{
    ASSERT_EQ(code_of(init()), VME_INIT_OK);
    DataBuffer& buffer = engine().buffer;
    // 1200 lies within the accepted range and is therefore posted unchanged.
    buffer.begin_encode_job(1200);
    // Starting at 99 shows that the export writes 0 itself when nothing is on offer.
    uint16_t count = 99;
    std::array<unsigned char, kDataBlockSize> dest {};
    VMEGETENCODEBUF(dest.data(), &count); // nothing on offer
    EXPECT_EQ(count, 0);

    std::array<unsigned char, kDataBlockSize> block {};
    // Two pumps pass without an answer and the third gives it. Exactly 3 pumps show that the early
    // call was not remembered and that the wait ends with the answer.
    int pumps_until_answer = 3;
    port().on_pump = [&] {
        if (--pumps_until_answer == 0)
            VMEGETENCODEBUF(dest.data(), &count);
    };
    EXPECT_EQ(buffer.offer_encode_block(block.data(), 5), BufferWait::Answered);
    EXPECT_EQ(port().pumps, 3);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(port().posted[0].message, 1200);
}

TEST_F(VmengineDataBuffer, WaitsEndOnStopOrWhenTheOwnerIsGone)
{
    ASSERT_EQ(code_of(init()), VME_INIT_OK);
    DataBuffer& buffer = engine().buffer;
    std::array<unsigned char, kDataBlockSize> block {};

    buffer.begin_encode_job(0);
    port().on_pump = [] { VMESTOPENCODE(); };
    EXPECT_EQ(buffer.offer_encode_block(block.data(), 10), BufferWait::Stopped);

    // Clears the stop request of the step before, so that the next wait can end for another
    // reason.
    engine().job.stop_encode = false;
    // The window disappears during the pump, so the wait itself has to notice the loss.
    port().on_pump = [this] { port().windows.erase(kMainWindow); };
    EXPECT_EQ(buffer.offer_encode_block(block.data(), 10), BufferWait::OwnerGone);
    EXPECT_EQ(buffer.offer_encode_block(block.data(), 10), BufferWait::OwnerGone); // not even posted

    // The decode wait needs a living owner again, otherwise it could not show the quit request as
    // its reason.
    port().windows.insert(kMainWindow);
    buffer.begin_decode_job(0);
    std::array<unsigned char, kDataBlockSize> input {};
    // The 7 must be overwritten: a stopped request reports no valid bytes.
    uint16_t valid = 7;
    port().on_pump = [] { engine().job.quit_decode = true; };
    EXPECT_EQ(buffer.request_decode_block(input.data(), valid), BufferWait::Stopped);
    EXPECT_EQ(valid, 0);
}

TEST_F(VmengineDataBuffer, DeliveredCountIsClampedAndOnlyThatManyBytesCopied)
{
    ASSERT_EQ(code_of(init()), VME_INIT_OK);
    DataBuffer& buffer = engine().buffer;
    // 40000 is above the accepted range, so the requests are posted as 1075, checked after the
    // loop.
    buffer.begin_decode_job(40000);

    struct Case {
        int16_t count;
        uint16_t valid;
    };
    // Negative counts become 0 and counts above the block size become 16384, so 20000 delivers
    // 16384 bytes.
    const Case cases[] = { { 100, 100 }, { 0, 0 }, { -5, 0 }, { 16384, 16384 }, { 20000, 16384 }, { 32767, 16384 } };
    for (const Case& c : cases) {
        // The owner's source holds exactly `count` bytes (at most 16384);
        // the sanitizer catches any read beyond it.
        const std::size_t source_size = static_cast<std::size_t>(std::max<int>(1, std::min<int>(c.count, 16384)));
        // At least one byte is allocated, so the counts 0 and -5 still hand over a real pointer.
        std::vector<unsigned char> source(source_size, 0xAB);
        std::array<unsigned char, kDataBlockSize> input;
        input.fill(0x11);
        uint16_t valid = 999;
        port().on_pump = [&] { VMESENDDECODEBUF(source.data(), c.count); };
        EXPECT_EQ(buffer.request_decode_block(input.data(), valid), BufferWait::Answered) << c.count;
        EXPECT_EQ(valid, c.valid) << c.count;
        EXPECT_EQ(input[0], c.valid > 0 ? 0xAB : 0x11);
        // A full block has no byte after it, and index 16384 would lie outside the array.
        if (c.valid < kDataBlockSize) {
            EXPECT_EQ(input[c.valid], 0x11) << "bytes beyond the count stay untouched";
        }
    }
    EXPECT_EQ(port().posted.back().message, 1075);
}

TEST_F(VmengineDataBuffer, DeliveryWithoutARequestIsIgnored)
{
    ASSERT_EQ(code_of(init()), VME_INIT_OK);
    unsigned char source[10] = {};
    VMESENDDECODEBUF(source, 10);
    // With no request pending the delivery must not raise the handshake, which a later request
    // could take for its answer.
    EXPECT_FALSE(engine().buffer.handshake());
}

TEST_F(VmengineDataBuffer, EncodeToBufferRunsTheEncodeJobInBufferMode)
{
    ASSERT_EQ(code_of(init()), VME_INIT_OK);
    bool mode_during_job = false;
    uint16_t message = 0;
    // The hook stands in for the encode job and records the buffer state that is visible while the
    // job runs.
    engine().hooks.encode_file = [&](int16_t to_clipboard, const char* input) {
        mode_during_job = engine().buffer.mode() && to_clipboard == 0 && std::string(input) == "C:\\DATA\\A.BIN";
        message = engine().buffer.encode_ready_message();
        // The error sits in the low word of the job result, so without a warning the value is 905
        // itself.
        SetLastEngineError(905);
        return static_cast<int32_t>(engine().job.result.value());
    };
    EXPECT_EQ(VMEENCODETOBUF("C:\\DATA\\A.BIN", 2000), 905);
    EXPECT_TRUE(mode_during_job);
    EXPECT_EQ(message, 2000);
    EXPECT_FALSE(engine().buffer.mode());
    // The hook refers to locals of this test and must be gone before they are.
    engine().hooks = {};
}

} // namespace
} // namespace vme::testing
