// What an ELF file needs and defines: the libraries named in its dynamic
// section and the functions and data objects of its symbol table.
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

struct Symbol {
    std::string name;
    bool function { false };
    Binding binding { Binding::Global };
};

struct ElfLinkage {
    std::vector<std::string> needed; // DT_NEEDED, in order
    // The functions and data objects it defines: from the full symbol table
    // when the file keeps one (so a copy that is not exported shows too),
    // else from the dynamic one.
    std::vector<Symbol> defined;
};

// Nothing when the file is no 64-bit ELF file or its tables do not fit in it.
std::optional<ElfLinkage> read_elf_linkage(const std::filesystem::path& file);

} // namespace linkage
