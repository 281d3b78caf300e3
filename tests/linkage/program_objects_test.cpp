// Each of the suite's programs with the libraries it needs from the build:
// every function and object of the common units is defined in one of them
// only, the common library, so a value the program sets there is the one
// the engine and the integration libraries see, however each binds its
// own calls.
#include "elf_symbols.h"

#include <test_support/files.h>
#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The mangled names of the namespace `common`: its functions, const member
// functions, virtual tables and type information.
bool in_common(std::string_view symbol)
{
    for (std::string_view prefix : { "_ZN6common", "_ZNK6common", "_ZTVN6common", "_ZTIN6common", "_ZTSN6common" })
        if (symbol.starts_with(prefix))
            return true;
    return false;
}

struct Objects {
    std::vector<std::string> names; // the program, then what it needs from the build
    std::map<std::string, std::set<std::string>> common_definitions; // symbol -> objects with a global definition
};

// The program and, transitively, the libraries it needs that the build made.
Objects objects_of(const fs::path& program)
{
    Objects found;
    std::deque<fs::path> pending { program };
    std::set<std::string> seen;
    while (!pending.empty()) {
        const fs::path file = pending.front();
        pending.pop_front();
        if (!seen.insert(file.filename().string()).second)
            continue;
        const auto elf = linkage::read_elf_linkage(file);
        EXPECT_TRUE(elf) << file << " is no readable ELF file";
        if (!elf)
            continue;
        found.names.push_back(file.filename().string());
        // A weak or unique definition in several objects is one at run
        // time (the loader picks one); a global one in two is two copies.
        for (const auto& symbol : elf->defined)
            if (symbol.binding == linkage::Binding::Global && in_common(symbol.name))
                found.common_definitions[symbol.name].insert(file.filename().string());
        for (const auto& needed : elf->needed)
            if (fs::exists(fs::path(LIBRARY_DIR) / needed))
                pending.push_back(fs::path(LIBRARY_DIR) / needed);
    }
    return found;
}

TEST(ProgramObjects, TheCommonUnitsAreDefinedOnceAmongTheObjectsAProgramMaps)
{
    for (const char* program : { VELMORA_EXE, VMESOCK_EXE, TANDREL_EXE, SCWLINK_EXE, INSTALL_EXE }) {
        SCOPED_TRACE(program);
        const Objects objects = objects_of(program);
        ASSERT_FALSE(objects.names.empty());
        // The program context is the common units' state: found, and in
        // their library, so the check below looks at real definitions.
        const auto context = objects.common_definitions.find("_ZN6common15program_contextEv");
        ASSERT_NE(context, objects.common_definitions.end());
        EXPECT_EQ(context->second, std::set<std::string> { "libvelmora_common.so" });
        for (const auto& [symbol, definers] : objects.common_definitions) {
            if (definers.size() == 1)
                continue;
            std::string list;
            for (const auto& d : definers)
                list += " " + d;
            ADD_FAILURE() << symbol << " is defined in" << list;
        }
    }
}

TEST(ProgramObjects, ReadsWhatAnElfFileNeedsAndDefinesAndRefusesOtherFiles)
{
    const auto library = linkage::read_elf_linkage(fs::path(LIBRARY_DIR) / "libvelmora_common.so");
    ASSERT_TRUE(library);
    bool context_found = false;
    for (const auto& symbol : library->defined)
        context_found |= symbol.name == "_ZN6common15program_contextEv" && symbol.function
            && symbol.binding == linkage::Binding::Global;
    EXPECT_TRUE(context_found);
    EXPECT_NE(std::find(library->needed.begin(), library->needed.end(), "libvelmora_platform.so"), library->needed.end());

    // Its tables lie behind the start: a cut copy has none that fit.
    const test_support::TempDir dir;
    const std::string whole = test_support::read_file(fs::path(LIBRARY_DIR) / "libvelmora_common.so");
    EXPECT_FALSE(linkage::read_elf_linkage(dir.write("cut.so", std::string_view(whole).substr(0, 4096))));
    EXPECT_FALSE(linkage::read_elf_linkage(__FILE__)) << "a source file";
    EXPECT_FALSE(linkage::read_elf_linkage(dir.path() / "no-such-library.so"));
}

} // namespace
