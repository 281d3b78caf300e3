// The dynamic section and symbols of an ELF file: the libraries it needs
// and the symbols it defines for the dynamic loader.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace linkage {

enum class Binding {
    Global, // one definition meant
    Weak,   // vague linkage (inline functions, templates, header-only classes' tables): the loader picks one
    Unique, // one object a process, whichever objects define it
};

struct DynamicSymbol {
    std::string name;
    bool function { false };
    Binding binding { Binding::Global };
};

struct ElfDynamic {
    std::vector<std::string> needed;    // DT_NEEDED, in order
    std::vector<DynamicSymbol> defined; // functions and data objects it defines
};

// Nothing when the file is no 64-bit ELF file or its tables do not fit in it.
std::optional<ElfDynamic> read_elf_dynamic(const std::filesystem::path& file);

} // namespace linkage
