/*
 * Checks the table that add_encode_passes fills: seven usable encoders, listed in ascending code
 * order.
 */
#include <formats/pass_table.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using vme::CodeType;

TEST(EncodePasses, EveryFormatHasOneInCodeOrderAndDetectionModesNone)
{
    vme::PassTable table;
    vme::add_encode_passes(table, {});
    std::vector<int> types;
    for (const auto& [type, pass] : table.encode_passes()) {
        types.push_back(type);
        EXPECT_TRUE(static_cast<bool>(pass)) << type;
    }
    EXPECT_EQ(types, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6 }));
    for (CodeType mode : { CodeType::Auto1, CodeType::Auto2 }) {
        // Setting a pass for a detection mode must have no effect: its lookup stays empty and the
        // count stays at seven.
        table.set_encode_pass(mode, [](vme::encode::EncodeJob&) {});
        EXPECT_FALSE(static_cast<bool>(table.encode_pass(mode)));
    }
    EXPECT_EQ(table.encode_passes().size(), 7u);
}

} // namespace
