// The clipboard unit over the user layer's clipboard and global memory.
#include <clipboard/clipboard.h>

#include "clipboard_messages.h"

#include "frame/engine.h"
#include "services/tell_user.h"

#include <decode/decode_services.h>
#include <encode/encode_job.h>
#include <encode/engine_services.h>

#include <win/gmem.h>
#include <win/messages.h>
#include <win/user.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace vme::encode {
EncodeState& engine_encode_state();
} // namespace vme::encode

namespace vme::clipboard {

namespace {

    // Shared by input and output, so starting one forgets the other's block. While reading,
    // position counts the bytes handed out, the final NUL included; while writing, it counts the
    // bytes stored, without a NUL.
    struct ClipboardState {
        HGLOBAL block { 0 };
        std::uint32_t position { 0 };
        std::size_t text_length { 0 }; // input: the text's bytes in block
        bool clipboard_open { false };
    };

    ClipboardState& state() { return engine().unit<ClipboardState>(); }

    enum class Side { Input, Output };

    // Returns false in every case, so a caller can report and leave with one return statement. The
    // side decides which job gets the code: the decode engine's result word or the encode state.
    bool fail(int code, Side side)
    {
        Engine& e = engine();
        TellUserAndReport(e.frame.owner, messages::error_text(code), kProductName, MB_ICONSTOP, MB_ICONSTOP, 7, 0, 0, side == Side::Output ? 1 : 2, 1);
        SetLastEngineError(code);
        if (side == Side::Input)
            decode::library_decode_engine().result_word().record(code);
        else
            encode::engine_encode_state().set_last_error(code);
        return false;
    }

    // Keeps the block locked for the scope.
    class Locked {
    public:
        // A zero handle or a failed lock leaves the data pointer null. Callers test for that
        // before they touch the bytes, and the destructor then has nothing to unlock.
        explicit Locked(HGLOBAL block)
            : m_block(block)
            , m_data(block ? static_cast<unsigned char*>(GlobalLock(block)) : nullptr)
        {
        }
        ~Locked()
        {
            if (m_data)
                GlobalUnlock(m_block);
        }
        // A copy would unlock the same block a second time.
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;
        unsigned char* data() const { return m_data; }
        explicit operator bool() const { return m_data != nullptr; }

    private:
        HGLOBAL m_block { 0 };
        unsigned char* m_data { nullptr };
    };

    // The output sink of an encode job.
    class ClipboardSink final : public encode::OutputSink {
    public:
        bool write(std::span<const char> bytes) override { return AppendClipboardOutput(bytes); }
    };

} // namespace

// Forgets the block without freeing it and leaves clipboard_open alone. Whoever owns a block must
// free it or hand it over first, or keep its handle as FinishClipboardOutput does.
void ResetClipboardState()
{
    ClipboardState& s = state();
    s.block = 0;
    s.position = 0;
    s.text_length = 0;
}

namespace {

    // Opens the clipboard's text for reading; the failure's code, or 0.
    int open_input()
    {
        ResetClipboardState();
        ClipboardState& s = state();
        // Asked before the clipboard is opened, so content without text gives 2300 and leaves
        // nothing to close.
        if (!IsClipboardFormatAvailable(CF_TEXT))
            return 2300;
        if (!OpenClipboard(engine().frame.owner))
            return 2301;
        s.block = GetClipboardData(CF_TEXT);
        {
            Locked text(s.block);
            if (!text) {
                // clipboard_open is not set yet, so CloseClipboardInput would not close this
                // session; it has to be closed here.
                CloseClipboard();
                s.block = 0;
                return 2301;
            }
            // The block can be larger than its text, so the length stops at the first NUL. The
            // block itself belongs to the clipboard and is not freed by the input side.
            s.text_length = TextLength(text.data(), GlobalSize(s.block));
        }
        s.clipboard_open = true;
        return 0;
    }

    // The blocks of an open input joined, without the final NUL; nothing
    // when a block cannot be locked. The clipboard is closed afterwards.
    std::optional<std::string> read_all()
    {
        std::string text;
        auto block = std::make_unique<unsigned char[]>(kBlockSize);
        for (;;) {
            std::uint16_t count = 0;
            if (!ReadClipboardBlock(block.get(), count)) {
                CloseClipboardInput();
                return std::nullopt;
            }
            if (count == 0)
                break;
            text.append(reinterpret_cast<const char*>(block.get()), count);
        }
        CloseClipboardInput();
        // CopyBlock ends the stream with one NUL, and TextLength stopped at the first one in the
        // block, so this removes the terminator and no character of the text.
        if (!text.empty() && text.back() == '\0')
            text.pop_back();
        return text;
    }

} // namespace

bool OpenClipboardInput()
{
    const int code = open_input();
    return code == 0 || fail(code, Side::Input);
}

// Locks the block for this one copy and moves position on by what was copied. For 40000 characters
// position goes 16384, 32768, 40001, and the next call gives count 0.
bool ReadClipboardBlock(unsigned char* dest, std::uint16_t& count)
{
    ClipboardState& s = state();
    count = 0;
    Locked text(s.block);
    if (!text)
        return false;
    // The block's size bounds the read as well as the text found at the open.
    const std::size_t length = std::min<std::size_t>(s.text_length, GlobalSize(s.block));
    const std::string_view view(reinterpret_cast<const char*>(text.data()), length);
    const std::size_t n = CopyBlock(view, s.position, dest);
    s.position += static_cast<std::uint32_t>(n);
    // Fits in 16 bits because CopyBlock returns at most 16384.
    count = static_cast<std::uint16_t>(n);
    return true;
}

// May be called again: the flag stops a second close, and position keeps its value until the next
// reset.
std::uint32_t CloseClipboardInput()
{
    ClipboardState& s = state();
    if (s.clipboard_open)
        CloseClipboard();
    s.clipboard_open = false;
    return s.position;
}

std::optional<std::string> ReadClipboardText()
{
    if (!OpenClipboardInput())
        return std::nullopt;
    std::optional<std::string> text = read_all();
    // A failed open has already shown its message and returned above, so this reports just a block
    // that could not be locked during the read.
    if (!text)
        fail(2301, Side::Input);
    return text;
}

std::optional<std::string> PeekClipboardText()
{
    if (open_input() != 0)
        return std::nullopt;
    return read_all();
}

bool CreateClipboardOutput(std::uint32_t size)
{
    ResetClipboardState();
    ClipboardState& s = state();
    // At least one byte, since a movable block of size 0 has no memory to lock and the final NUL
    // needs a place.
    s.block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, std::max<std::uint32_t>(size, 1));
    if (!s.block)
        return fail(2303, Side::Output);
    // The temporary lock tries the block and is released again before the body runs, so GlobalFree
    // gets an unlocked block.
    if (!Locked(s.block)) {
        GlobalFree(s.block);
        s.block = 0;
        return fail(2302, Side::Output);
    }
    s.clipboard_open = true;
    return true;
}

bool AppendClipboardOutput(std::span<const char> bytes)
{
    ClipboardState& s = state();
    if (!s.block)
        return fail(2304, Side::Output);
    // Room for the bytes and the final NUL; a block too small grows.
    const std::uint64_t needed = std::uint64_t { s.position } + bytes.size() + 1;
    const DWORD size = GlobalSize(s.block);
    if (needed > size) {
        // Doubling keeps the number of reallocations low over many small appends. With 6001 bytes
        // stored in a 6002-byte block, 3002 more need 9004, so the block grows to 12004.
        const std::uint64_t grown = std::max<std::uint64_t>(needed, std::uint64_t { size } * 2);
        // If the doubled size is over the limit or cannot be had, the exact need is tried before
        // the append fails.
        if (grown > GMEM_MAX_BLOCK || !GlobalReAlloc(s.block, static_cast<DWORD>(std::min<std::uint64_t>(grown, GMEM_MAX_BLOCK)), GMEM_MOVEABLE))
            if (needed > GMEM_MAX_BLOCK || !GlobalReAlloc(s.block, static_cast<DWORD>(needed), GMEM_MOVEABLE))
                return fail(2304, Side::Output);
    }
    // Locked after any growth, because reallocation may move the memory and make an earlier
    // pointer stale.
    Locked out(s.block);
    if (!out)
        return fail(2304, Side::Output);
    if (!bytes.empty())
        std::memcpy(out.data() + s.position, bytes.data(), bytes.size());
    s.position += static_cast<std::uint32_t>(bytes.size());
    return true;
}

bool AppendClipboardOutput(const void* source, std::uint16_t count)
{
    return AppendClipboardOutput(std::span<const char>(static_cast<const char*>(source), count));
}

bool FinishClipboardOutput()
{
    ClipboardState& s = state();
    {
        Locked out(s.block);
        if (!out)
            return fail(2306, Side::Output);
        // The NUL needs one byte past the text. Appends reserve it, and an output without appends
        // has position 0 in a block of at least one byte.
        if (s.position >= GlobalSize(s.block))
            return fail(2305, Side::Output);
        out.data()[s.position] = 0;
    }
    // Cuts off the spare room once the scope above has released its lock, so readers of the
    // block's size see the text and its NUL.
    GlobalReAlloc(s.block, s.position + 1, GMEM_MOVEABLE);
    const HGLOBAL block = s.block;
    s.clipboard_open = false;
    // The state lets go of the block before it is handed over; otherwise a later discard would
    // free memory that the clipboard owns. From here on the local handle is the one to free on
    // failure.
    ResetClipboardState();
    if (!OpenClipboard(engine().frame.owner)) {
        GlobalFree(block);
        return fail(2307, Side::Output);
    }
    // Comes after the open succeeded, so a clipboard held by someone else keeps its old content.
    EmptyClipboard();
    // On success the system owns the block and it must not be freed here; on failure it is still
    // ours.
    if (!SetClipboardData(CF_TEXT, block)) {
        GlobalFree(block);
        CloseClipboard();
        return fail(2308, Side::Output);
    }
    CloseClipboard();
    return true;
}

void DiscardClipboardOutput()
{
    ClipboardState& s = state();
    // The lock made for this test ends with the condition, so the block is unlocked when it is
    // freed.
    if (s.block && Locked(s.block))
        GlobalFree(s.block);
    // Only the output's own clipboard session is closed; output never keeps it open.
    s.clipboard_open = false;
    ResetClipboardState();
}

// Works on a block of its own and leaves the unit's state alone, so a job's block and position are
// unchanged. Failures come back as false without a message.
bool PutClipboardText(std::string_view text)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(text.size() + 1));
    if (!block)
        return false;
    {
        Locked out(block);
        if (!out) {
            GlobalFree(block);
            return false;
        }
        std::memcpy(out.data(), text.data(), text.size());
        out.data()[text.size()] = 0;
    }
    if (!OpenClipboard(engine().frame.owner)) {
        GlobalFree(block);
        return false;
    }
    EmptyClipboard();
    const bool set = SetClipboardData(CF_TEXT, block) != 0;
    if (!set)
        GlobalFree(block);
    CloseClipboard();
    return set;
}

void BindClipboard()
{
    decode::DecodeServices& d = decode::decode_services();
    // Each service is filled in only when empty, so one bound earlier stays and a second call
    // changes nothing.
    if (!d.clipboard_text)
        d.clipboard_text = [] { return ReadClipboardText(); };
    if (!d.peek_clipboard_text)
        d.peek_clipboard_text = [] { return PeekClipboardText(); };
    if (!d.put_on_clipboard)
        d.put_on_clipboard = [](const std::string& text) { PutClipboardText(text); };
    encode::EncodeServices& e = encode::encode_services();
    if (!e.open_clipboard_output)
        e.open_clipboard_output = [](std::uint32_t size) -> std::unique_ptr<encode::OutputSink> {
            // The failure has been shown and recorded by then; the null sink just tells the job
            // that there is no output.
            if (!CreateClipboardOutput(size))
                return nullptr;
            return std::make_unique<ClipboardSink>();
        };
    if (!e.finish_clipboard_output)
        e.finish_clipboard_output = [] { return FinishClipboardOutput(); };
    if (!e.discard_clipboard_output)
        e.discard_clipboard_output = [] { DiscardClipboardOutput(); };
}

} // namespace vme::clipboard
