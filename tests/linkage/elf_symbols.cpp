/*
 * Reads from a 64-bit ELF file the libraries it needs and the functions and data objects it
 * defines. The file header leads to the section table, and each dynamic or symbol section leads
 * through its link to the string table that holds its names. All reads pass through one
 * bounds-checked table reader, so offsets and counts from a damaged file end in an empty result
 * rather than a read outside the file. One bad table or name in those sections rejects the whole
 * file.
 */
#include "elf_symbols.h"

#include <elf.h>

#include <cstring>
#include <fstream>

namespace linkage {

namespace {

// Reads the parts of an ELF file the dynamic tables need, not the whole file.
class ElfFile {
public:
    // A file that cannot be opened gets size 0, so the first read of the header already returns
    // nothing.
    explicit ElfFile(const std::filesystem::path& file)
        : m_in(file, std::ios::binary)
    {
        m_in.seekg(0, std::ios::end);
        m_size = m_in ? static_cast<std::uint64_t>(m_in.tellg()) : 0;
    }

    // `count` T at `offset`, or nothing when they do not lie in the file.
    template <class T>
    std::optional<std::vector<T>> table(std::uint64_t offset, std::uint64_t count)
    {
        // The offset is tested first so that the subtraction cannot wrap, and dividing avoids an
        // overflow of count * sizeof(T). With 100 bytes, offset 60 and entries of 24 bytes, 40 /
        // 24 allows one entry.
        if (offset > m_size || count > (m_size - offset) / sizeof(T))
            return std::nullopt;
        std::vector<T> entries(count);
        m_in.seekg(static_cast<std::streamoff>(offset));
        m_in.read(reinterpret_cast<char*>(entries.data()), static_cast<std::streamsize>(count * sizeof(T)));
        if (!m_in)
            return std::nullopt;
        return entries;
    }

private:
    std::ifstream m_in;
    std::uint64_t m_size { 0 };
};

// The NUL-terminated string at `index` of a string table.
std::optional<std::string> string_at(const std::vector<char>& strings, std::uint64_t index)
{
    if (index >= strings.size())
        return std::nullopt;
    // The search stops at the end of the table, so a last string without its NUL is refused.
    const void* end = std::memchr(strings.data() + index, '\0', strings.size() - index);
    if (!end)
        return std::nullopt;
    return std::string(strings.data() + index, static_cast<const char*>(end));
}

// Local symbols, and other bindings not listed, give nothing, and the caller skips them.
std::optional<Binding> binding_of(const Elf64_Sym& symbol)
{
    switch (ELF64_ST_BIND(symbol.st_info)) {
    case STB_GLOBAL:
        return Binding::Global;
    case STB_WEAK:
        return Binding::Weak;
    case STB_GNU_UNIQUE:
        return Binding::Unique;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<ElfLinkage> read_elf_linkage(const std::filesystem::path& path)
{
    ElfFile file(path);
    const auto header = file.table<Elf64_Ehdr>(0, 1);
    if (!header)
        return std::nullopt;
    const Elf64_Ehdr& h = header->front();
    // The entry size must match because the sections are read as a plain array of Elf64_Shdr.
    if (std::memcmp(h.e_ident, ELFMAG, SELFMAG) != 0 || h.e_ident[EI_CLASS] != ELFCLASS64 || h.e_shentsize != sizeof(Elf64_Shdr))
        return std::nullopt;
    const auto sections = file.table<Elf64_Shdr>(h.e_shoff, h.e_shnum);
    if (!sections)
        return std::nullopt;

    ElfLinkage result;
    std::vector<Symbol> full_table;
    std::vector<Symbol> dynamic_table;
    for (const Elf64_Shdr& section : *sections) {
        if (section.sh_type != SHT_DYNAMIC && section.sh_type != SHT_DYNSYM && section.sh_type != SHT_SYMTAB)
            continue;
        if (section.sh_link >= sections->size())
            return std::nullopt;
        const Elf64_Shdr& linked = (*sections)[section.sh_link];
        const auto strings = file.table<char>(linked.sh_offset, linked.sh_size);
        if (!strings)
            return std::nullopt;
        if (section.sh_type == SHT_DYNAMIC) {
            const auto entries = file.table<Elf64_Dyn>(section.sh_offset, section.sh_size / sizeof(Elf64_Dyn));
            if (!entries)
                return std::nullopt;
            for (const Elf64_Dyn& entry : *entries) {
                // DT_NULL ends the dynamic array; what follows it in the section is not an entry.
                if (entry.d_tag == DT_NULL)
                    break;
                if (entry.d_tag != DT_NEEDED)
                    continue;
                auto name = string_at(*strings, entry.d_un.d_val);
                if (!name)
                    return std::nullopt;
                result.needed.push_back(std::move(*name));
            }
            continue;
        }
        const auto symbols = file.table<Elf64_Sym>(section.sh_offset, section.sh_size / sizeof(Elf64_Sym));
        if (!symbols)
            return std::nullopt;
        // The two tables are collected apart because the sections may come in either order.
        auto& defined = section.sh_type == SHT_SYMTAB ? full_table : dynamic_table;
        for (const Elf64_Sym& symbol : *symbols) {
            const int type = ELF64_ST_TYPE(symbol.st_info);
            const auto binding = binding_of(symbol);
            // Undefined symbols are what the file imports from elsewhere, not what it defines.
            if (symbol.st_shndx == SHN_UNDEF || (type != STT_FUNC && type != STT_OBJECT) || !binding)
                continue;
            auto name = string_at(*strings, symbol.st_name);
            if (!name)
                return std::nullopt;
            defined.push_back({ std::move(*name), type == STT_FUNC, *binding });
        }
    }
    // The full table is preferred as it also names symbols that are not exported; a stripped file
    // has just the dynamic one. Joining them would list exported symbols twice.
    result.defined = std::move(full_table.empty() ? dynamic_table : full_table);
    return result;
}

} // namespace linkage
