// The common units' engine services as the program hands them over: the
// engine's own directory normalisation and name split.
#include <velmora/engine_services.h>

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(EngineServices, DirectoriesAndNamesAsTheEngineSpellsThem)
{
    // The engine keeps the backslash of a bare root even when asked to drop it, because "c:" alone
    // would mean the current directory of that drive.
    const common::EngineServices services = VmengineServices();
    const struct {
        const char* dir;
        bool add_slash;
        const char* expected;
    } dirs[] = {
        { "c:\\velmora", true, "c:\\velmora\\" },
        { "c:\\velmora\\", false, "c:\\velmora" },
        { "c:\\", false, "c:\\" },
    };
    for (const auto& c : dirs)
        EXPECT_EQ(services.normalize_directory(c.dir, c.add_slash), c.expected) << c.dir;

    // The name part loses directory and extension but keeps its case; a path that ends in a
    // backslash has no name to give.
    const struct {
        const char* path;
        const char* name;
    } names[] = {
        { "C:\\TOOLS\\MAIL.EXE", "MAIL" },
        { "MAIL", "MAIL" },
        { "c:\\dir\\", "" },
    };
    for (const auto& c : names)
        EXPECT_EQ(services.name_part(c.path), c.name) << c.path;
}

TEST(EngineServices, NormalizeDirStrUsesTheEngineOnceHandedOver)
{
    // The context is shared by the whole program, so the engine set here must be cleared at the
    // end or later tests would run with it.
    auto& ctx = common::program_context();
    ctx.engine = VmengineServices();
    EXPECT_EQ(common::NormalizeDirStr("", 1), "");
    EXPECT_EQ(common::NormalizeDirStr("c:\\velmora", 1), "c:\\velmora\\");
    ctx.engine = {};
}

} // namespace
} // namespace velmora
