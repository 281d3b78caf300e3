/*
 * Builds and reads the memory blocks that DDE messages carry, and posts those messages between
 * windows. The make_ functions return a block that the caller owns; the read_ functions copy the
 * contents out and leave the block as it is. Posting hands the block or atom to the receiving
 * window, and when the post fails it is freed here, so after a post_ call the sender must not use
 * either again. Values travel behind a small header of flags and format, commands as plain
 * terminated text.
 */
#include <win/dde.h>

#include <win/atom.h>
#include <win/gmem.h>
#include <win/messages.h>
#include <win/user.h>

#include <cstring>

namespace dde {

namespace {

// A locked view of a block, unlocked again at the end of the scope.
class Locked {
public:
    explicit Locked(HGLOBAL block)
        : m_block(block)
        , m_bytes(static_cast<const char*>(GlobalLock(block)))
    {
    }
    // GlobalUnlock must match a successful GlobalLock, so a block that could not be locked is left
    // alone.
    ~Locked()
    {
        if (m_bytes)
            GlobalUnlock(m_block);
    }
    // A copy would unlock the same block twice.
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

    const char* bytes() const { return m_bytes; }
    DWORD size() const { return m_bytes ? GlobalSize(m_block) : 0; }

private:
    HGLOBAL m_block;
    const char* m_bytes;
};

// The zero fill matters: the text writers below copy only the characters and leave the last byte
// as the terminator.
HGLOBAL shared_block(DWORD bytes) { return GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE | GMEM_ZEROINIT, bytes); }

} // namespace

HGLOBAL make_data(WORD flags, UINT format, std::string_view value)
{
    const DWORD terminator = format == CF_TEXT ? 1 : 0;
    // Only text gets an extra byte for the terminator; other formats have to tell their length by
    // themselves.
    const HGLOBAL block = shared_block(DDE_DATA_HEADER + static_cast<DWORD>(value.size()) + terminator);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    if (!bytes) {
        if (block)
            GlobalFree(block);
        return 0;
    }
    // Both header words are stored low byte first, so CF_TEXT, which is 1, becomes the bytes 1 and
    // 0. read_data puts them together in the same order.
    bytes[0] = static_cast<unsigned char>(flags & 0xFF);
    bytes[1] = static_cast<unsigned char>(flags >> 8);
    bytes[2] = static_cast<unsigned char>(format & 0xFF);
    bytes[3] = static_cast<unsigned char>(format >> 8);
    std::memcpy(bytes + DDE_DATA_HEADER, value.data(), value.size());
    GlobalUnlock(block);
    return block;
}

std::optional<Data> read_data(HGLOBAL block)
{
    const Locked view(block);
    // A block too small for the header is refused before any field is read.
    if (!view.bytes() || view.size() < DDE_DATA_HEADER)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const unsigned char*>(view.bytes());
    Data data;
    data.flags = static_cast<WORD>(bytes[0] | (bytes[1] << 8));
    data.format = static_cast<UINT>(bytes[2] | (bytes[3] << 8));
    std::string_view value(view.bytes() + DDE_DATA_HEADER, view.size() - DDE_DATA_HEADER);
    // A block can be larger than what was asked for, so text ends at its first zero byte. Other
    // formats keep all bytes up to the block's size, padding included.
    if (data.format == CF_TEXT)
        value = value.substr(0, value.find('\0'));
    data.value.assign(value);
    return data;
}

HGLOBAL make_commands(std::string_view commands)
{
    const HGLOBAL block = shared_block(static_cast<DWORD>(commands.size()) + 1);
    auto* bytes = static_cast<char*>(GlobalLock(block));
    if (!bytes) {
        if (block)
            GlobalFree(block);
        return 0;
    }
    std::memcpy(bytes, commands.data(), commands.size());
    GlobalUnlock(block);
    return block;
}

std::optional<std::string> read_commands(HGLOBAL block)
{
    const Locked view(block);
    if (!view.bytes())
        return std::nullopt;
    const std::string_view all(view.bytes(), view.size());
    const auto end = all.find('\0');
    // Commands without a terminator inside the block are refused, not read to its end.
    if (end == std::string_view::npos)
        return std::nullopt;
    return std::string(all.substr(0, end));
}

std::string atom_name(ATOM atom)
{
    char name[256] = {};
    // Atom 0 and an atom without a name both give an empty string.
    if (atom == 0 || GlobalGetAtomName(atom, name, sizeof name) == 0)
        return {};
    return name;
}

BOOL post_request(HWND to, HWND from, UINT format, std::string_view item)
{
    // The view need not end in a zero byte, which the atom call needs, so the item is copied
    // first.
    const std::string name(item);
    const ATOM atom = GlobalAddAtom(name.c_str());
    if (!atom)
        return FALSE_;
    if (PostMessage(to, WM_DDE_REQUEST, from, MAKELPARAM(format, atom)))
        return TRUE_;
    // The receiver would have deleted the atom; as the message never left, its reference is given
    // back here.
    GlobalDeleteAtom(atom);
    return FALSE_;
}

// Takes over both the block and the atom, whether or not the post succeeds. An item of 0 means
// there is no atom to delete.
BOOL post_data(HWND to, HWND from, HGLOBAL data, ATOM item)
{
    if (PostMessage(to, WM_DDE_DATA, from, MAKELPARAM(data, item)))
        return TRUE_;
    GlobalFree(data);
    if (item)
        GlobalDeleteAtom(item);
    return FALSE_;
}

BOOL post_execute(HWND to, HWND from, HGLOBAL commands)
{
    if (PostMessage(to, WM_DDE_EXECUTE, from, MAKELPARAM(0, commands)))
        return TRUE_;
    GlobalFree(commands);
    return FALSE_;
}

BOOL post_ack(HWND to, HWND from, WORD status, ATOM item)
{
    if (PostMessage(to, WM_DDE_ACK, from, MAKELPARAM(status, item)))
        return TRUE_;
    if (item)
        GlobalDeleteAtom(item);
    return FALSE_;
}

// The answer to WM_DDE_EXECUTE carries the command block back in place of an atom, so a failed
// post frees a block here where post_ack deletes an atom.
BOOL post_execute_ack(HWND to, HWND from, WORD status, HGLOBAL commands)
{
    if (PostMessage(to, WM_DDE_ACK, from, MAKELPARAM(status, commands)))
        return TRUE_;
    GlobalFree(commands);
    return FALSE_;
}

BOOL post_terminate(HWND to, HWND from)
{
    // The other side may already be gone when a conversation ends; that gives FALSE_ and there is
    // nothing to free.
    return IsWindow(to) && PostMessage(to, WM_DDE_TERMINATE, from, 0) ? TRUE_ : FALSE_;
}

} // namespace dde
