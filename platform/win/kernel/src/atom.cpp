/*
 * Maps names to 16-bit numbers, each with a reference count, in one table for the desktop and one
 * for each task. The exported calls only pick a table, through desktop_state or task_state, and
 * pass it to a shared helper. The helpers deal with integer atoms and length limits first, so
 * AtomTable is handed only names of 1 to 255 characters. A string atom stays in its table until it
 * has been deleted as often as it was added.
 */
#include <win/atom.h>

#include "ansi_case.h"
#include "kernel_state.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace {

constexpr ATOM kFirstStringAtom = 0xC000;
constexpr std::size_t kMaxName = 255;

class AtomTable {
public:
    ATOM add(const std::string& name)
    {
        // A name that differs only in case is the same atom: adding "Edit" and then "EDIT" gives
        // one number with two references, and the first spelling is kept.
        if (auto existing = find(name)) {
            ++m_atoms[*existing].references;
            return *existing;
        }
        // String atoms fill 0xC000 to 0xFFFF, which is 0x4000 numbers. Refusing a full table here
        // also guarantees that the loop below finds a free number and ends.
        if (m_atoms.size() >= 0x4000)
            return 0;
        // Walk forward through the atom space so a deleted atom is not
        // handed out again soon.
        for (;;) {
            m_next = static_cast<ATOM>(m_next == 0xFFFF ? kFirstStringAtom : m_next + 1);
            if (!m_atoms.count(m_next))
                break;
        }
        m_atoms[m_next] = Entry { name, 1 };
        return m_next;
    }

    std::optional<ATOM> find(const std::string& name) const
    {
        for (const auto& [atom, entry] : m_atoms)
            if (kernel::detail::ansi_equal(entry.name, name))
                return atom;
        return std::nullopt;
    }

    bool remove(ATOM atom)
    {
        auto it = m_atoms.find(atom);
        if (it == m_atoms.end())
            return false;
        if (--it->second.references == 0)
            m_atoms.erase(it);
        return true;
    }

    // The pointer leads into the table and is good only until the atom's entry is erased.
    const std::string* name(ATOM atom) const
    {
        auto it = m_atoms.find(atom);
        return it == m_atoms.end() ? nullptr : &it->second.name;
    }

private:
    struct Entry {
        std::string name;
        unsigned references { 0 };
    };
    std::map<ATOM, Entry> m_atoms;
    // One below the first string atom, so that the first add steps to 0xC000.
    ATOM m_next { kFirstStringAtom - 1 };
};

struct GlobalAtoms {
    AtomTable table;
};
struct LocalAtoms {
    AtomTable table;
};

// An integer atom: MAKEINTATOM(n) or the text "#n", n from 1 to 0xBFFF.
// Answers 0 for a name that is a string, -1 for an integer out of range.
long integer_atom(LPCSTR name)
{
    const auto value = reinterpret_cast<std::uintptr_t>(name);
    // A pointer value below 0x10000 is taken as the number itself and never dereferenced.
    if (value < 0x10000)
        return (value >= 1 && value < kFirstStringAtom) ? static_cast<long>(value) : -1;
    if (name[0] != '#' || name[1] == '\0')
        return 0;
    long n = 0;
    for (const char* p = name + 1; *p; ++p) {
        if (*p < '0' || *p > '9')
            return 0;
        n = n * 10 + (*p - '0');
        // Tested at each digit, so n cannot overflow on a long run of digits. "#49151" gives
        // 0xBFFF, "#49152" gives -1, and "#12a" is an ordinary string.
        if (n >= kFirstStringAtom)
            return -1;
    }
    return n == 0 ? -1 : n;
}

ATOM add_atom(AtomTable& table, LPCSTR name)
{
    if (!name)
        return 0;
    const long integer = integer_atom(name);
    if (integer != 0)
        return integer > 0 ? static_cast<ATOM>(integer) : 0;
    const std::size_t len = std::strlen(name);
    if (len == 0 || len > kMaxName)
        return 0;
    return table.add(name);
}

ATOM find_atom(const AtomTable& table, LPCSTR name)
{
    if (!name)
        return 0;
    const long integer = integer_atom(name);
    if (integer != 0)
        return integer > 0 ? static_cast<ATOM>(integer) : 0;
    const std::size_t len = std::strlen(name);
    if (len == 0 || len > kMaxName)
        return 0;
    return table.find(name).value_or(0);
}

// Answers 0 on success and the atom itself when it is unknown. Integer atoms are not counted, so
// deleting one does nothing and succeeds.
ATOM delete_atom(AtomTable& table, ATOM atom)
{
    if (atom >= 1 && atom < kFirstStringAtom)
        return 0;
    return table.remove(atom) ? 0 : atom;
}

UINT atom_name(const AtomTable& table, ATOM atom, LPSTR buffer, int size)
{
    if (!buffer || size <= 0 || atom == 0)
        return 0;
    std::string text;
    if (atom < kFirstStringAtom) {
        text = "#" + std::to_string(atom);
    } else if (const std::string* name = table.name(atom)) {
        text = *name;
    } else {
        buffer[0] = '\0';
        return 0;
    }
    // One byte is kept for the NUL: "Window" with a size of 4 gives "Win" and the answer 3.
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<UINT>(n);
}

AtomTable& global_atoms() { return kernel::detail::desktop_state<GlobalAtoms>().table; }
AtomTable& local_atoms() { return kernel::detail::task_state<LocalAtoms>().table; }

} // namespace

ATOM GlobalAddAtom(LPCSTR name) { return add_atom(global_atoms(), name); }
ATOM GlobalFindAtom(LPCSTR name) { return find_atom(global_atoms(), name); }
ATOM GlobalDeleteAtom(ATOM atom) { return delete_atom(global_atoms(), atom); }
UINT GlobalGetAtomName(ATOM atom, LPSTR buffer, int size) { return atom_name(global_atoms(), atom, buffer, size); }

ATOM AddAtom(LPCSTR name) { return add_atom(local_atoms(), name); }
ATOM FindAtom(LPCSTR name) { return find_atom(local_atoms(), name); }
ATOM DeleteAtom(ATOM atom) { return delete_atom(local_atoms(), atom); }
UINT GetAtomName(ATOM atom, LPSTR buffer, int size) { return atom_name(local_atoms(), atom, buffer, size); }
