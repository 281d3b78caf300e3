// Each of the suite's programs with the libraries it needs from the build:
// every function and object of the common units is defined in the common
// library only, so a value the program sets there is the one the engine
// and the integration libraries see, however each binds its own calls;
// and nothing else is defined in two of these objects either.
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
    std::map<std::string, std::set<std::string>> definitions; // symbol -> objects with a global definition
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
            if (symbol.binding == linkage::Binding::Global)
                found.definitions[symbol.name].insert(file.filename().string());
        for (const auto& needed : elf->needed)
            if (fs::exists(fs::path(LIBRARY_DIR) / needed))
                pending.push_back(fs::path(LIBRARY_DIR) / needed);
    }
    return found;
}

const char* const kPrograms[] = { VELMORA_EXE, VMESOCK_EXE, TANDREL_EXE, SCWLINK_EXE, INSTALL_EXE };

std::string listed(const std::set<std::string>& objects)
{
    std::string list;
    for (const auto& o : objects)
        list += " " + o;
    return list;
}

TEST(ProgramObjects, TheCommonUnitsAreDefinedInTheCommonLibraryOnly)
{
    const std::set<std::string> library { "libvelmora_common.so" };
    for (const char* program : kPrograms) {
        SCOPED_TRACE(program);
        const Objects objects = objects_of(program);
        ASSERT_FALSE(objects.names.empty());
        // The program context is the common units' state: found, so the
        // check below looks at real definitions.
        ASSERT_TRUE(objects.definitions.contains("_ZN6common15program_contextEv"));
        for (const auto& [symbol, definers] : objects.definitions) {
            if (!in_common(symbol))
                continue;
            EXPECT_EQ(definers, library) << symbol << " is defined in" << listed(definers);
        }
    }
}

// A shared library of the suite binds calls of its own functions to its
// own definitions: sound while none of them has a second one elsewhere.
TEST(ProgramObjects, NoFunctionOrObjectIsDefinedInTwoObjectsAProgramMaps)
{
    for (const char* program : kPrograms) {
        SCOPED_TRACE(program);
        for (const auto& [symbol, definers] : objects_of(program).definitions) {
            // Each library's export table (and the sanitizer's marker of
            // it), found by name in that library alone.
            if (symbol.ends_with("velmora_exports"))
                continue;
            EXPECT_EQ(definers.size(), 1u) << symbol << " is defined in" << listed(definers);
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
