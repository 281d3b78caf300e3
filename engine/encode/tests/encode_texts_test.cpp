/*
 * Checks the wording of the encoder's error texts, one table row to a call. The loop compares each
 * returned text with a complete literal, so punctuation and quoting count too.
 */
#include "encode/encode_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vme::encode;

namespace {

TEST(EncodeTexts, FamilyMessagesCarryTheirFamilysNumbers)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    // The family number fills the first two digits of the code, padded with a zero: 10 gives
    // VME1000, 7 gives VME0701. The last two digits tell the faults of a family apart.
    const std::vector<Case> cases = {
        { texts::family_input_access_fault(10, "c:\\in\\a.bin"), "ERROR VME1000: Can't access encode input file: \"c:\\in\\a.bin\"" },
        { texts::family_input_empty(7, "a.bin"), "ERROR VME0701: Encode input file \"a.bin\" is empty!" },
        { texts::family_input_too_large(8),
            "ERROR VME0802: Input file exceeds Velmora's 16MB memory limit! Try using the \"Memory Swapping\" option for this file..." },
        { texts::family_memory_fault(5), "ERROR VME0505: Memory Allocation Fault...operation cancelled." },
        { texts::input_access_fault("b.dat"), "ERROR VME0903: Can't access encode input file: \"b.dat\"" },
        { texts::too_many_reports('D'), "ERROR VME1700: Too many RPT files...overwriting file VM_D_999.RPT..." },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, c.expected);
}

} // namespace
